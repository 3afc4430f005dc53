#pragma once

#include <QColor>
#include <QGradient>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <optional>

class QPainter;

// A shadow drawn inside a rectangle; the offset is y-up, as the view's geometry.
struct MyStyledShadow {
    QColor color;
    QPointF offset;
    double blurRadius = 0;
};

// Caps of this value on both sides draw the background image whole, unstretched.
constexpr double MyStyledViewNoCapsMarker = 9223372036854775808.0;

// The style properties: type, getter, setter. A colour, gradient or image left unset
// (invalid, empty, null) draws nothing; the inactive ones default to their active values.
#define MY_STYLED_VIEW_PROPERTIES(X)                                                                     \
    X(QColor, backgroundColor, setBackgroundColor)                                                     \
    X(QColor, inactiveBackgroundColor, setInactiveBackgroundColor)                                     \
    X(QGradientStops, gradient, setGradient)                                                           \
    X(QGradientStops, inactiveGradient, setInactiveGradient)                                           \
    X(double, gradientAngle, setGradientAngle)                                                         \
    X(QImage, backgroundImage, setBackgroundImage)                                                     \
    X(QImage, inactiveBackgroundImage, setInactiveBackgroundImage)                                     \
    X(double, leftCapWidth, setLeftCapWidth)                                                           \
    X(double, topCapHeight, setTopCapHeight)                                                           \
    X(QColor, topEdgeColor, setTopEdgeColor)                                                           \
    X(QColor, topHighlightColor, setTopHighlightColor)                                                 \
    X(QColor, bottomHighlightColor, setBottomHighlightColor)                                           \
    X(QColor, bottomEdgeColor, setBottomEdgeColor)                                                     \
    X(QGradientStops, leftEdgeGradient, setLeftEdgeGradient)                                           \
    X(QGradientStops, rightEdgeGradient, setRightEdgeGradient)                                         \
    X(std::optional<MyStyledShadow>, innerShadow, setInnerShadow)                                      \
    X(std::optional<MyStyledShadow>, innerGlow, setInnerGlow)                                          \
    X(std::function<void(QPainter&, const QRectF&)>, styleBlock, setStyleBlock)

// A view whose whole look comes from its style properties. Its geometry is y-up.
// No setter redraws, except setShouldRasterize.
class MyStyledView : public QWidget {
    Q_OBJECT
public:
    explicit MyStyledView(QWidget* parent = nullptr);

#define MY_STYLED_VIEW_ACCESSORS(Type, name, setter)                                                     \
    const Type& name() const { return m_##name; }                                                      \
    void setter(const Type& value) { m_##name = value; }
    MY_STYLED_VIEW_PROPERTIES(MY_STYLED_VIEW_ACCESSORS)
#undef MY_STYLED_VIEW_ACCESSORS

    bool shouldRasterize() const { return m_shouldRasterize; }
    void setShouldRasterize(bool rasterize);
    void invalidateRasterization();
    const QImage& cacheImage() const { return m_cacheImage; }

    // The area inside the edge lines and side strips that are set.
    QRectF innerArea() const;
    void renderStyle(QPainter& painter) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Insets {
        int top = 0;
        int bottom = 0;
        int left = 0;
        int right = 0;
    };
    Insets insets() const;
    bool isActive() const;
    QRectF toQt(const QRectF& rect) const;
    void drawGradient(QPainter& painter, const QRectF& yUpRect, const QGradientStops& stops, double angle) const;
    void drawBackgroundImage(QPainter& painter, const QImage& image) const;
    void drawHorizontalLine(QPainter& painter, double y, const QColor& color, double lineWidth) const;
    void fillInnerShadow(QPainter& painter, const QRectF& yUpRect, const MyStyledShadow& shadow) const;

#define MY_STYLED_VIEW_MEMBER(Type, name, setter) Type m_##name{};
    MY_STYLED_VIEW_PROPERTIES(MY_STYLED_VIEW_MEMBER)
#undef MY_STYLED_VIEW_MEMBER

    bool m_shouldRasterize = false;
    QImage m_cacheImage;
};

/*
 * Paints a widget in layers from its style properties: fill, gradient, image, edge lines, side
 * strips, inner shadow and glow, then a caller's own painting. Rectangles are kept y-up and turned
 * into Qt's top-down coordinates just before drawing. A paint either runs renderStyle straight
 * onto the widget or copies from a cached image that renderStyle filled once. The property setters
 * neither repaint nor drop that cache, so after a change the caller has to call
 * invalidateRasterization for it to show.
 */
#include "DQUIKit/MyStyledView.h"

#include "DQUIKit/DQYUpGeometry.h"

#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QResizeEvent>
#include <qdrawutil.h>

#include <algorithm>
#include <cmath>

namespace {

// Angles of gradients and side strips run top to bottom in this unflipped view.
constexpr double kDownwards = -90;

// The inactive value wins only when the window is inactive and that value was set.
template <class T>
const T& pick(bool active, const T& activeValue, const T& inactiveValue, bool inactiveSet)
{
    return !active && inactiveSet ? inactiveValue : activeValue;
}

int capMargin(double value)
{
    // The no-caps marker is far beyond the range of int and gets here when only one of the two
    // caps has it; converting it unclamped would be undefined.
    return int(std::clamp(value, 0.0, 1e6));
}

} // namespace

MyStyledView::MyStyledView(QWidget* parent)
    : QWidget(parent)
{
}

void MyStyledView::setShouldRasterize(bool rasterize)
{
    m_shouldRasterize = rasterize;
    invalidateRasterization();
}

void MyStyledView::invalidateRasterization()
{
    m_cacheImage = QImage();
    update();
}

bool MyStyledView::isActive() const
{
    return window()->isActiveWindow();
}

QRectF MyStyledView::toQt(const QRectF& rect) const
{
    return DQYUpGeometry::toQt(rect, height());
}

MyStyledView::Insets MyStyledView::insets() const
{
    Insets in;
    in.top = int(m_topEdgeColor.isValid()) + int(m_topHighlightColor.isValid());
    in.bottom = int(m_bottomHighlightColor.isValid()) + int(m_bottomEdgeColor.isValid());
    in.left = int(!m_leftEdgeGradient.isEmpty());
    in.right = int(!m_rightEdgeGradient.isEmpty());
    return in;
}

QRectF MyStyledView::innerArea() const
{
    const Insets in = insets();
    // The origin uses the bottom inset because y grows upwards. A 100 by 40 view with insets top
    // 2, bottom 1 and left 1 gives (1, 1, 99, 37).
    return {double(in.left), double(in.bottom), double(width() - in.left - in.right), double(height() - in.top - in.bottom)};
}

void MyStyledView::drawGradient(QPainter& painter, const QRectF& yUpRect, const QGradientStops& stops, double angle) const
{
    const QRectF rect = toQt(yUpRect);
    const double radians = angle * M_PI / 180.0;
    // The sine is negated because Qt's y grows downwards: -90 degrees becomes (0, 1), so the first
    // stop lies at the top.
    const QPointF direction(std::cos(radians), -std::sin(radians));
    // Half the rectangle's length along the direction, so the end stops just reach its edges or
    // corners: 100 by 40 gives 20 at -90 degrees and about 49.5 at 45.
    const double extent = (std::abs(direction.x()) * rect.width() + std::abs(direction.y()) * rect.height()) * 0.5;
    QLinearGradient gradient(rect.center() - direction * extent, rect.center() + direction * extent);
    gradient.setStops(stops);
    painter.fillRect(rect, gradient);
}

void MyStyledView::drawBackgroundImage(QPainter& painter, const QImage& image) const
{
    const QRect target = rect();
    if (m_leftCapWidth == MyStyledViewNoCapsMarker && m_topCapHeight == MyStyledViewNoCapsMarker) {
        painter.drawImage(target, image);
        return;
    }
    // The middle column and row stretch; the caps keep their size.
    const int left = capMargin(m_leftCapWidth);
    const int top = capMargin(m_topCapHeight);
    // The far margins leave a middle of one pixel: an image 10 wide with a left cap of 4 gets a
    // right margin of 5.
    const QMargins margins(left, top, std::max(0, image.width() - left - 1), std::max(0, image.height() - top - 1));
    qDrawBorderPixmap(&painter, target, margins, QPixmap::fromImage(image));
}

void MyStyledView::drawHorizontalLine(QPainter& painter, double y, const QColor& color, double lineWidth) const
{
    const double qtY = DQYUpGeometry::toQtY(y, height());
    QPen pen(color, lineWidth);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    painter.drawLine(QPointF(0, qtY), QPointF(width(), qtY));
}

void MyStyledView::fillInnerShadow(QPainter& painter, const QRectF& yUpRect, const MyStyledShadow& shadow) const
{
    const QRectF area = toQt(yUpRect);
    if (area.isEmpty() || !shadow.color.isValid())
        return;
    // The shadow falls inside the area from its edges, fading over the blur radius.
    const QRectF caster = area.translated(shadow.offset.x(), -shadow.offset.y());
    const int steps = std::max(1, int(std::ceil(shadow.blurRadius)));
    painter.save();
    painter.setClipRect(area);
    // The path's default odd-even rule leaves out the overlap of the two rectangles, so the colour
    // fills the part of the area that the offset uncovers; the clip drops the rest.
    QPainterPath outside;
    outside.addRect(area.adjusted(-steps - 1, -steps - 1, steps + 1, steps + 1));
    outside.addRect(caster);
    painter.fillPath(outside, shadow.color);
    for (int i = 0; i < steps; ++i) {
        QColor c = shadow.color;
        // Rings step inwards with falling alpha: a blur radius of 3 gives 0.75, 0.5 and 0.25 of
        // the colour's own.
        c.setAlphaF(float(shadow.color.alphaF() * (1.0 - double(i + 1) / (steps + 1))));
        painter.setPen(QPen(c, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(caster.adjusted(i + 0.5, i + 0.5, -i - 0.5, -i - 0.5));
    }
    painter.restore();
}

void MyStyledView::renderStyle(QPainter& painter) const
{
    const bool active = isActive();
    const QRectF bounds(0, 0, width(), height());

    const QColor& fill = pick(active, m_backgroundColor, m_inactiveBackgroundColor, m_inactiveBackgroundColor.isValid());
    if (fill.isValid())
        painter.fillRect(bounds, fill);

    // An angle of 0 counts as not set and runs top to bottom; 360 gives left to right.
    const QGradientStops& stops = pick(active, m_gradient, m_inactiveGradient, !m_inactiveGradient.isEmpty());
    if (!stops.isEmpty())
        drawGradient(painter, bounds, stops, m_gradientAngle == 0 ? kDownwards : m_gradientAngle);

    const QImage& image = pick(active, m_backgroundImage, m_inactiveBackgroundImage, !m_inactiveBackgroundImage.isNull());
    if (!image.isNull())
        drawBackgroundImage(painter, image);

    // Half-pixel heights put a line in the middle of its pixel row. Pen width 0 is Qt's cosmetic
    // pen, one device pixel wide at whatever scale.
    const double maxY = bounds.height();
    if (m_topEdgeColor.isValid())
        drawHorizontalLine(painter, maxY - 0.5, m_topEdgeColor, 0);
    if (m_topHighlightColor.isValid())
        drawHorizontalLine(painter, maxY - 1.5, m_topHighlightColor, 0);
    if (m_bottomHighlightColor.isValid())
        drawHorizontalLine(painter, 1.5, m_bottomHighlightColor, 1);
    if (m_bottomEdgeColor.isValid())
        drawHorizontalLine(painter, 0.5, m_bottomEdgeColor, 1);

    const Insets in = insets();
    const double stripHeight = maxY - in.top - in.bottom;
    if (!m_leftEdgeGradient.isEmpty())
        drawGradient(painter, QRectF(0, in.bottom, 1, stripHeight), m_leftEdgeGradient, kDownwards);
    if (!m_rightEdgeGradient.isEmpty())
        drawGradient(painter, QRectF(bounds.width() - 1, in.bottom, 1, stripHeight), m_rightEdgeGradient, kDownwards);

    if (m_innerShadow)
        fillInnerShadow(painter, innerArea(), *m_innerShadow);
    if (m_innerGlow)
        fillInnerShadow(painter, innerArea(), *m_innerGlow);

    if (m_styleBlock)
        m_styleBlock(painter, bounds);
}

void MyStyledView::paintEvent(QPaintEvent* event)
{
    if (!isVisible())
        return;
    QPainter painter(this);
    if (!m_shouldRasterize) {
        renderStyle(painter);
        return;
    }
    const qreal ratio = devicePixelRatioF();
    if (m_cacheImage.isNull()) {
        // The cache is sized in device pixels, 200 by 80 for a 100 by 40 view at ratio 2; setting
        // the ratio lets renderStyle paint in view coordinates.
        m_cacheImage = QImage((QSizeF(size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        m_cacheImage.setDevicePixelRatio(ratio);
        // A new QImage holds uninitialised pixels, and the style need not cover them all.
        m_cacheImage.fill(Qt::transparent);
        QPainter cache(&m_cacheImage);
        renderStyle(cache);
    }
    const QRectF dirty = event->rect();
    painter.drawImage(dirty, m_cacheImage, QRectF(dirty.topLeft() * ratio, dirty.size() * ratio));
}

void MyStyledView::resizeEvent(QResizeEvent* event)
{
    if (event->size() != event->oldSize())
        invalidateRasterization();
    QWidget::resizeEvent(event);
}

void MyStyledView::changeEvent(QEvent* event)
{
    // The inactive style shows as soon as the window loses focus.
    if (event->type() == QEvent::ActivationChange)
        update();
    QWidget::changeEvent(event);
}

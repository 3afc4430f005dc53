#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLStyledView;

// Told when a styled view's frame changed.
class QLStyledViewDelegate {
public:
    virtual ~QLStyledViewDelegate() = default;
    virtual void styledViewDidLayoutSubViews(QLStyledView* view) { Q_UNUSED(view); }
};

// A panel background: a fill colour (black at 9 % without one) and thin black lines along its
// top and/or bottom edge. Clicks on it go no further.
class QLStyledView : public QWidget {
    Q_OBJECT
public:
    // borderType: 0 no line, 1 the top edge, 2 the bottom edge, any other value both.
    explicit QLStyledView(QWidget* parent = nullptr);

    const std::optional<QColor>& backGroundColor() const { return m_backGroundColor; }
    void setBackGroundColor(const std::optional<QColor>& color);
    qint32 borderType() const { return m_borderType; }
    void setBorderType(qint32 type);
    QLStyledViewDelegate* layoutDelegate() const { return m_layoutDelegate; }
    void setLayoutDelegate(QLStyledViewDelegate* delegate) { m_layoutDelegate = delegate; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::optional<QColor> m_backGroundColor;
    qint32 m_borderType = 2;
    QLStyledViewDelegate* m_layoutDelegate = nullptr;
};

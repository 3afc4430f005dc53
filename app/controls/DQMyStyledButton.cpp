/*
 * Draws a push button with one rounded corner: the outline serves once as the widget's mask and
 * again as a faint stroke over the normal painting.
 */
#include "app/controls/DQMyStyledButton.h"

#include <QPainter>
#include <QRegion>

namespace {

constexpr double kRadius = 10;

} // namespace

DQMyStyledButton::DQMyStyledButton(QWidget* parent)
    : QPushButton(parent)
    , m_maskPath(cornerPathWithBtn(QRectF(rect()), kRadius))
{
    setMask(QRegion(m_maskPath.toFillPolygon().toPolygon()));
}

QPainterPath DQMyStyledButton::cornerPathWithBtn(const QRectF& bounds, double radious)
{
    const double x = bounds.x();
    const double y = bounds.y();
    const double w = bounds.width();
    const double h = bounds.height();
    QPainterPath path;
    path.moveTo(x, y + h);
    path.lineTo(x, y + radious);
    // Both control points sit on the corner itself, which pulls the curve close to it. For radius
    // 10 at the origin it runs from (0, 10) to (10, 0).
    path.cubicTo(QPointF(x, y), QPointF(x, y), QPointF(x + radious, y));
    path.lineTo(x + w, y);
    path.lineTo(x + w, y + h);
    path.lineTo(x, y + h);
    return path;
}

void DQMyStyledButton::paintEvent(QPaintEvent* event)
{
    // The base class paints first, so the stroke ends up on top.
    QPushButton::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor stroke = palette().color(QPalette::WindowText);
    stroke.setAlphaF(0.1f);
    painter.setPen(QPen(stroke, 1.5));
    painter.drawPath(cornerPathWithBtn(QRectF(rect()), kRadius));
}

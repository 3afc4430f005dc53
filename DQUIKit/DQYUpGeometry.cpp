/*
 * Flips y within a view of the given height, leaving x and sizes alone.
 */
#include "DQUIKit/DQYUpGeometry.h"

qreal DQYUpGeometry::toQtY(qreal y, qreal viewHeight)
{
    return viewHeight - y;
}

QPointF DQYUpGeometry::toQt(const QPointF& point, qreal viewHeight)
{
    return {point.x(), toQtY(point.y(), viewHeight)};
}

QRectF DQYUpGeometry::toQt(const QRectF& rect, qreal viewHeight)
{
    // Qt wants the upper edge: in height 100, y 10 with height 20 becomes 70, and 70 maps back to
    // 10.
    return {rect.x(), toQtY(rect.y() + rect.height(), viewHeight), rect.width(), rect.height()};
}

QPolygonF DQYUpGeometry::toQt(const QPolygonF& polygon, qreal viewHeight)
{
    QPolygonF result;
    result.reserve(polygon.size());
    for (const QPointF& p : polygon)
        result << toQt(p, viewHeight);
    return result;
}

#pragma once

#include <QPointF>
#include <QPolygonF>
#include <QRectF>

// The controls describe their geometry with the origin at the bottom-left and y growing
// upwards; Qt paints from the top-left. Every conversion between the two goes through here.
// The mapping is its own inverse, so the same calls also take Qt geometry back to y-up.
class DQYUpGeometry {
public:
    static QPointF toQt(const QPointF& point, qreal viewHeight);
    static QRectF toQt(const QRectF& rect, qreal viewHeight);
    static QPolygonF toQt(const QPolygonF& polygon, qreal viewHeight);
    static qreal toQtY(qreal y, qreal viewHeight);
};

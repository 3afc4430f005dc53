#pragma once

#include "DQUIKit/BaseSliderView.h"

#include <QImage>

// A trim slider: a left and a right handle move the selection's ends, keeping the
// selection at least five value units long.
class SplitSliderView : public BaseSliderView {
    Q_OBJECT
public:
    explicit SplitSliderView(QWidget* parent = nullptr);

    const SliderSelectionItem& selectionItem() const { return itemSelection(); }
    bool canBeSplited() const;
    void splitAtCurPoint();
    void splitAtPoint(double point);

    bool shouldDrawKnob() const { return m_shouldDrawKnob; }
    void setShouldDrawKnob(bool draw);

    QRectF rcClipLeft() const;
    QRectF rcClipRight() const;
    bool isDraggingLeftClip() const { return m_bDraggingLeftClip; }
    bool isDraggingRightClip() const { return m_bDraggingRightClip; }

    // The tracking steps behind the mouse events, with y-up points.
    void pressAt(const QPointF& point);
    void dragTo(const QPointF& point);
    void releaseAt(const QPointF& point);

protected:
    void paintEvent(QPaintEvent* event) override;
    void drawKnob(QPainter& painter) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void draw2Clips(QPainter& painter);
    void moveLeftEnd(double pointerX);
    void moveRightEnd(double pointerX);

    QImage m_trimLeftImg;
    QImage m_trimRightImg;
    bool m_shouldDrawKnob = false;
    bool m_bDraggingLeftClip = false;
    bool m_bDraggingRightClip = false;
    double m_dDragXoffset = 0;
};

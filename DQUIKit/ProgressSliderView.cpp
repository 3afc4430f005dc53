/*
 * Keeps a selection that starts at 0 and whose length follows the current value, whether that
 * comes from a caller or from the mouse by way of the base class.
 */
#include "DQUIKit/ProgressSliderView.h"

#include <QMouseEvent>

ProgressSliderView::ProgressSliderView(QWidget* parent)
    : BaseSliderView(parent)
{
    selection() = SliderSelectionItem{0, 0};
}

void ProgressSliderView::setDCurValue(double value)
{
    selection().dLength = value;
    BaseSliderView::setDCurValue(value);
}

void ProgressSliderView::splitAtPoint(double)
{
    // The point is ignored: the selected length becomes the whole length, so 40 played of 100
    // leaves a bar of 40.
    setDLength(itemSelection().dLength);
    selection().dStart = 0;
    update();
}

void ProgressSliderView::followCurrentValue()
{
    selection().dLength = dCurValue();
    update();
}

void ProgressSliderView::mousePressEvent(QMouseEvent* event)
{
    mouseDownAt(yUpPoint(event));
    followCurrentValue();
    event->accept();
}

void ProgressSliderView::mouseMoveEvent(QMouseEvent* event)
{
    // Moves without the left button held change nothing.
    if (event->buttons() & Qt::LeftButton) {
        mouseDraggedTo(yUpPoint(event));
        followCurrentValue();
    }
    event->accept();
}

void ProgressSliderView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        mouseUpAt(yUpPoint(event));
    event->accept();
}

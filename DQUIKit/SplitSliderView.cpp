/*
 * Turns mouse input into edits of one selection range on a slider and paints a trim handle at each
 * end of it. Qt mouse events become y-up points for pressAt, dragTo and releaseAt, in that order.
 * The press decides which handle is held and how far from its edge it was grabbed, and later drags
 * rely on both. Handle drags change the selection and notify the delegate; other drags fall
 * through to the base slider's knob.
 */
#include "DQUIKit/SplitSliderView.h"

#include "DQUIKit/SliderViewDelegate.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
constexpr double kMinSelectionLength = 5;
constexpr double kSplitMargin = 2;
} // namespace

SplitSliderView::SplitSliderView(QWidget* parent)
    : BaseSliderView(parent)
    , m_trimLeftImg(QStringLiteral(":/DQUIKit/SliderTrimLeft.png"))
    , m_trimRightImg(QStringLiteral(":/DQUIKit/SliderTrimRight.png"))
{
    // The selection starts out covering the full length of the slider.
    selection().dLength = dLength();
}

bool SplitSliderView::canBeSplited() const
{
    // The current value must lie more than 2 units inside both ends: with start 10 and length 20,
    // a value of 12 is refused, 12.5 is accepted and 28 is refused.
    const auto& s = itemSelection();
    return s.dStart < dCurValue() - kSplitMargin && dCurValue() + kSplitMargin < s.dStart + s.dLength;
}

void SplitSliderView::splitAtCurPoint()
{
    const auto& s = itemSelection();
    if (s.dLength == 0 || !(s.dStart < dCurValue() && dCurValue() < s.dStart + s.dLength))
        return;
    // Measured before the slider is changed, because s refers to live state. Start 10 and current
    // value 18 give a length of 8.
    const double length = dCurValue() - s.dStart;
    setDLength(length);
    selection().dLength = length;
    BaseSliderView::setDCurValue(0);
}

void SplitSliderView::splitAtPoint(double)
{
    // A selection of start 10 and length 20 makes the slider 20 long, with the selection starting
    // at 0.
    setDLength(itemSelection().dLength);
    selection().dStart = 0;
    update();
}

void SplitSliderView::setShouldDrawKnob(bool draw)
{
    m_shouldDrawKnob = draw;
    update();
}

QRectF SplitSliderView::rcClipLeft() const
{
    const QRectF track = rcSlider();
    const QSizeF size = m_trimLeftImg.size();
    // The handle hangs outside the selection, its right edge on the start. In y-up coordinates y
    // plus height is the track's top, so the handle sits above it.
    const double startX = curXValueWithProgress(itemSelection().dStart);
    return {startX - size.width(), track.y() + track.height(), size.width(), size.height()};
}

QRectF SplitSliderView::rcClipRight() const
{
    const QRectF track = rcSlider();
    const QSizeF size = m_trimLeftImg.size();
    const double endX = curXValueWithProgress(itemSelection().dStart + itemSelection().dLength);
    return {endX, track.y() + track.height(), size.width(), size.height()};
}

void SplitSliderView::moveLeftEnd(double pointerX)
{
    auto& s = selection();
    // Adding the grab offset turns the pointer position back into the handle's inner edge. The
    // selection's end stays fixed: from start 10 and length 20, value 14 gives start 14 and length
    // 16, while value 27 would leave 3, so the start stops at 25 with length 5.
    const double delta = curProgressWithXValue(pointerX + m_dDragXoffset) - s.dStart;
    if (s.dLength - delta < kMinSelectionLength) {
        s.dStart = s.dStart + s.dLength - kMinSelectionLength;
        s.dLength = kMinSelectionLength;
    } else {
        s.dStart += delta;
        s.dLength -= delta;
    }
}

void SplitSliderView::moveRightEnd(double pointerX)
{
    auto& s = selection();
    // The start stays put and the length is held at 5 or more: with start 10, a pointer at value
    // 12 still gives length 5.
    s.dLength = std::max(kMinSelectionLength, curProgressWithXValue(pointerX - m_dDragXoffset) - s.dStart);
}

void SplitSliderView::pressAt(const QPointF& point)
{
    if (!isEnabled())
        return;
    // The base slider sees the press first, even when it lands on a handle.
    mouseDownAt(point);
    m_bDraggingLeftClip = false;
    m_bDraggingRightClip = false;
    const QRectF left = rcClipLeft();
    const QRectF right = rcClipRight();
    if (left.contains(point)) {
        m_bDraggingLeftClip = true;
        // Remembering the distance to the inner edge keeps the selection from jumping to the
        // pointer when a handle is grabbed off its edge.
        m_dDragXoffset = std::abs(left.x() + left.width() - point.x());
        moveLeftEnd(point.x());
        if (delegate())
            delegate()->splitSliderViewBeginDragClipBLeftClip(this, true);
    } else if (right.contains(point)) {
        m_bDraggingRightClip = true;
        m_dDragXoffset = std::abs(point.x() - right.x());
        moveRightEnd(point.x());
        if (delegate())
            delegate()->splitSliderViewBeginDragClipBLeftClip(this, false);
    }
    update();
}

void SplitSliderView::dragTo(const QPointF& point)
{
    if (!isEnabled())
        return;
    // A held handle takes precedence over the knob, so one drag never moves both.
    if (m_bDraggingLeftClip) {
        moveLeftEnd(point.x());
        if (delegate())
            delegate()->splitSliderViewDragClipToBLeftClip(this, true);
    } else if (m_bDraggingRightClip) {
        moveRightEnd(point.x());
        if (delegate())
            delegate()->splitSliderViewDragClipToBLeftClip(this, false);
    } else if (isDraggingKnob()) {
        mouseDraggedTo(point);
    }
    update();
}

void SplitSliderView::releaseAt(const QPointF& point)
{
    if (!isEnabled())
        return;
    mouseUpAt(point);
    // The flags are cleared after this message, so the delegate can still ask which handle was
    // dragged.
    if ((m_bDraggingLeftClip || m_bDraggingRightClip) && delegate())
        delegate()->splitSliderViewEndDragClipBLeftClip(this, m_bDraggingLeftClip);
    m_bDraggingLeftClip = false;
    m_bDraggingRightClip = false;
}

void SplitSliderView::paintEvent(QPaintEvent* event)
{
    // The base paints first so that the handles end up on top.
    BaseSliderView::paintEvent(event);
    QPainter painter(this);
    draw2Clips(painter);
}

void SplitSliderView::drawKnob(QPainter& painter)
{
    if (m_shouldDrawKnob)
        BaseSliderView::drawKnob(painter);
}

void SplitSliderView::draw2Clips(QPainter& painter)
{
    painter.drawImage(toQt(rcClipLeft()), m_trimLeftImg);
    painter.drawImage(toQt(rcClipRight()), m_trimRightImg);
}

void SplitSliderView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        pressAt(yUpPoint(event));
    event->accept();
}

void SplitSliderView::mouseMoveEvent(QMouseEvent* event)
{
    // Move events report no single button, so the held-button mask is tested here instead of
    // button().
    if (event->buttons() & Qt::LeftButton)
        dragTo(yUpPoint(event));
    event->accept();
}

void SplitSliderView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        releaseAt(yUpPoint(event));
    event->accept();
}

/*
 * Draws a horizontal slider and turns pointer positions into values of its range. Pixels and
 * values are linked through rcSlider, the track inset by the x offset on both sides. A press on or
 * near the track starts a drag, and the drag flag lets later moves and the release through. Each
 * step stores the value, schedules a repaint and then tells the delegate. Geometry is y-up until
 * toQt flips it for painting.
 */
#include "DQUIKit/BaseSliderView.h"

#include "DQUIKit/DQYUpGeometry.h"
#include "DQUIKit/SliderViewDelegate.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

// Lengths below this draw nothing; it is the single-precision 0.001, compared in double.
const double kMinDrawnLength = double(0.001f);
constexpr double kTrackHeight = 3;
constexpr double kKnobSize = 12;
constexpr double kHitMargin = 5;

} // namespace

BaseSliderView::BaseSliderView(QWidget* parent)
    : QWidget(parent)
{
    m_itemSelection.dStart = m_dMinValue;
    // A negative length means no selection, because selectionRect rejects anything below
    // kMinDrawnLength.
    m_itemSelection.dLength = -1;
}

void BaseSliderView::setDCurValue(double value)
{
    // Stored without clamping to the range. The setters of the range do not repaint, so a call
    // like this one is needed to show their effect.
    m_dCurValue = value;
    update();
}

void BaseSliderView::setSelection(double start, double length)
{
    m_itemSelection.dStart = start;
    m_itemSelection.dLength = length;
    update();
}

QRectF BaseSliderView::rcSlider() const
{
    return {m_sliderXOffset, (height() - kTrackHeight) * 0.5, width() - 2 * m_sliderXOffset, kTrackHeight};
}

QRectF BaseSliderView::rcKnob() const
{
    // Written as a negated comparison so that a NaN length is refused too, before it is used as a
    // divisor.
    if (!(m_dLength >= kMinDrawnLength))
        return {};
    const QRectF track = rcSlider();
    const double fraction = (m_dCurValue - m_dMinValue) / m_dLength;
    // The travel is the track width less the knob, which keeps the knob inside the track at both
    // ends. With a 300 pixel track, offset 10 and range 0 to 1000, value 500 puts the left edge at
    // 288 * 0.5 + 10 = 154 and the centre at 160.
    return {(track.width() - kKnobSize) * fraction + m_sliderXOffset, (height() - kKnobSize) * 0.5, kKnobSize, kKnobSize};
}

std::optional<QRectF> BaseSliderView::selectionRect() const
{
    if (!(m_itemSelection.dLength >= kMinDrawnLength) || !(m_dLength >= kMinDrawnLength))
        return std::nullopt;
    const QRectF track = rcSlider();
    // Scaled over the full track and not clipped: with that same track, start 250 and length 500
    // give x 85 and width 150.
    const double x = (m_itemSelection.dStart - m_dMinValue) / m_dLength * track.width() + m_sliderXOffset;
    return QRectF(x, track.y(), m_itemSelection.dLength / m_dLength * track.width(), track.height());
}

double BaseSliderView::curProgressWithXValue(double x) const
{
    const QRectF track = rcSlider();
    if (!(track.width() > 0))
        return m_dMinValue;
    // The width check above also keeps the lower bound below the upper one, as std::clamp
    // requires. Points beyond the track give the end values, so a drag may leave the widget.
    x = std::clamp(x, m_sliderXOffset, track.x() + track.width());
    return (x - m_sliderXOffset) / track.width() * m_dLength + m_dMinValue;
}

double BaseSliderView::curXValueWithProgress(double value) const
{
    if (!(m_dLength > 0))
        return m_sliderXOffset;
    value = std::clamp(value, m_dMinValue, m_dMinValue + m_dLength);
    return (value - m_dMinValue) / m_dLength * rcSlider().width() + m_sliderXOffset;
}

// Moves the value from code and reports it as a change, without the begin and end messages of a
// drag. The value is passed on unclamped.
void BaseSliderView::seekToValue(double value)
{
    setDCurValue(value);
    if (m_delegate)
        m_delegate->sliderViewDidChangeValue(this, value);
}

void BaseSliderView::mouseDownAt(const QPointF& point)
{
    if (!isEnabled())
        return;
    m_bDraggingKnob = false;
    // The margin makes the 3 pixel track a target 13 pixels high. The whole track reacts, not just
    // the knob, and the value jumps to the pressed point.
    if (!rcSlider().adjusted(-kHitMargin, -kHitMargin, kHitMargin, kHitMargin).contains(point))
        return;
    m_bDraggingKnob = true;
    setDCurValue(curProgressWithXValue(point.x()));
    if (m_delegate)
        m_delegate->sliderViewBeginDragAt(this, m_dCurValue);
}

void BaseSliderView::mouseDraggedTo(const QPointF& point)
{
    if (!isEnabled() || !m_bDraggingKnob)
        return;
    setDCurValue(curProgressWithXValue(point.x()));
    if (m_delegate)
        m_delegate->sliderViewDidChangeValue(this, m_dCurValue);
}

void BaseSliderView::mouseUpAt(const QPointF& point)
{
    if (!isEnabled() || !m_bDraggingKnob)
        return;
    // Cleared before the delegate is called, so isDraggingKnob already answers false inside
    // sliderViewEndDragAt.
    m_bDraggingKnob = false;
    setDCurValue(curProgressWithXValue(point.x()));
    if (m_delegate)
        m_delegate->sliderViewEndDragAt(this, m_dCurValue);
}

void BaseSliderView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
}

void BaseSliderView::draw(QPainter& painter)
{
    // Later layers cover earlier ones: the selection lies on the track and the knob on top of
    // both.
    drawSlider(painter);
    drawSelections(painter);
    drawKnob(painter);
}

void BaseSliderView::drawSlider(QPainter& painter)
{
    const QRectF track = rcSlider();
    if (!(track.width() > 0))
        return;
    // The tertiary label colour: the text colour at a quarter strength.
    QColor colour = palette().color(QPalette::WindowText);
    colour.setAlphaF(0.26f);
    QPainterPath path;
    path.addRoundedRect(toQt(track), kTrackHeight * 0.5, kTrackHeight * 0.5);
    painter.fillPath(path, colour);
}

void BaseSliderView::drawSelections(QPainter& painter)
{
    const auto rect = selectionRect();
    if (!rect)
        return;
    QPainterPath path;
    path.addRoundedRect(toQt(*rect), rect->height() * 0.5, rect->height() * 0.5);
    painter.fillPath(path, highlightColor());
}

void BaseSliderView::drawKnob(QPainter& painter)
{
    // The rectangle is empty when the range is too short to place a knob.
    const QRectF knob = rcKnob();
    if (knob.isEmpty())
        return;
    QPainterPath path;
    path.addEllipse(toQt(knob));
    painter.fillPath(path, highlightColor());
}

QPointF BaseSliderView::yUpPoint(const QMouseEvent* event) const
{
    // Qt's mouse positions grow downwards, so they are flipped with the current height before they
    // meet rcSlider.
    return DQYUpGeometry::toQt(event->position(), height());
}

QRectF BaseSliderView::toQt(const QRectF& rect) const
{
    return DQYUpGeometry::toQt(rect, height());
}

QColor BaseSliderView::highlightColor()
{
    return QColor::fromRgbF(0.118f, 0.663f, 0.337f, 1.0f);
}

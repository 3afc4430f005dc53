#pragma once

#include "DQUIKit/SliderSelectionItem.h"

#include <QRectF>
#include <QWidget>

#include <optional>

class QMouseEvent;
class QPainter;
class SliderViewDelegate;

// A horizontal slider drawn by hand: a range, a current value and one selection.
// Geometry (track, knob, points handed to the tracking steps) is y-up, origin bottom-left.
class BaseSliderView : public QWidget {
    Q_OBJECT
public:
    explicit BaseSliderView(QWidget* parent = nullptr);

    double dMinValue() const { return m_dMinValue; }
    void setDMinValue(double value) { m_dMinValue = value; }
    double dLength() const { return m_dLength; }
    void setDLength(double value) { m_dLength = value; }
    double dCurValue() const { return m_dCurValue; }
    virtual void setDCurValue(double value);

    double sliderXOffset() const { return m_sliderXOffset; }
    void setSliderXOffset(double value) { m_sliderXOffset = value; }
    double sliderYOffset() const { return m_sliderYOffset; }
    void setSliderYOffset(double value) { m_sliderYOffset = value; }
    double knobYOffset() const { return m_knobYOffset; }
    void setKnobYOffset(double value) { m_knobYOffset = value; }
    qint32 curRecSliderState() const { return m_eumCurSliderState; }
    void setCurRecSliderState(qint32 state) { m_eumCurSliderState = state; }

    SliderViewDelegate* delegate() const { return m_delegate; }
    // Not owned; the delegate must outlive the slider or be reset first.
    void setDelegate(SliderViewDelegate* delegate) { m_delegate = delegate; }

    const SliderSelectionItem& itemSelection() const { return m_itemSelection; }
    void setSelection(double start, double length);

    // Both mappings answer the range's ends for a track or range of no width.
    double curProgressWithXValue(double x) const;
    double curXValueWithProgress(double value) const;
    void seekToValue(double value);

    QRectF rcSlider() const;
    QRectF rcKnob() const;
    std::optional<QRectF> selectionRect() const;
    bool isDraggingKnob() const { return m_bDraggingKnob; }

    void mouseDownAt(const QPointF& point);
    void mouseDraggedTo(const QPointF& point);
    void mouseUpAt(const QPointF& point);

    // The application's highlight colour, also of the played part.
    static QColor highlightColor();

protected:
    void paintEvent(QPaintEvent* event) override;
    void draw(QPainter& painter);
    void drawSlider(QPainter& painter);
    void drawSelections(QPainter& painter);
    virtual void drawKnob(QPainter& painter);

    SliderSelectionItem& selection() { return m_itemSelection; }
    QPointF yUpPoint(const QMouseEvent* event) const;
    QRectF toQt(const QRectF& rect) const;

private:
    double m_dMinValue = 0;
    double m_dLength = 1000;
    double m_dCurValue = 0;
    SliderSelectionItem m_itemSelection;
    double m_sliderXOffset = 10;
    double m_sliderYOffset = 10;
    double m_knobYOffset = 7;
    qint32 m_eumCurSliderState = 0;
    bool m_bDraggingKnob = false;
    SliderViewDelegate* m_delegate = nullptr;
};

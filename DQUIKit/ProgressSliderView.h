#pragma once

#include "DQUIKit/BaseSliderView.h"

// The playback bar: the played part is the selection from the start to the current value.
class ProgressSliderView : public BaseSliderView {
    Q_OBJECT
public:
    explicit ProgressSliderView(QWidget* parent = nullptr);

    void setDCurValue(double value) override;
    void splitAtPoint(double point);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void followCurrentValue();
};

/*
 * Lets a listener follow slider drags through callbacks whose empty default bodies mean it
 * overrides just those it needs.
 */
#pragma once

class BaseSliderView;
class SplitSliderView;

// Told about drags on a slider; every message is optional.
class SliderViewDelegate {
public:
    virtual ~SliderViewDelegate() = default;

    virtual void sliderViewBeginDragAt(BaseSliderView*, double) {}
    virtual void sliderViewDidChangeValue(BaseSliderView*, double) {}
    virtual void sliderViewEndDragAt(BaseSliderView*, double) {}

    // True names the left handle, false the right one, in all three of these messages.
    virtual void splitSliderViewBeginDragClipBLeftClip(SplitSliderView*, bool) {}
    virtual void splitSliderViewDragClipToBLeftClip(SplitSliderView*, bool) {}
    virtual void splitSliderViewEndDragClipBLeftClip(SplitSliderView*, bool) {}
};

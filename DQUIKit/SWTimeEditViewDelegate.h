#pragma once

class SWTimeEditView;

// Vets and hears about the durations typed into a time editor.
class SWTimeEditViewDelegate {
public:
    virtual ~SWTimeEditViewDelegate() = default;

    // Asked whenever editing of a field ends; false puts the old value back.
    virtual bool swTimeEditViewIsValid(SWTimeEditView* view, double seconds) = 0;
    // Sent when editing ended after the user typed.
    virtual void swTimeEditViewDidChangeValue(SWTimeEditView* view, double seconds) = 0;
};

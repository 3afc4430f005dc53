#pragma once

#include <QEvent>

// Gives a control template images: before each layout pass, and whenever the palette or
// style changes (a switch between light and dark), its images are marked again in the
// palette's current text colour. An image set in between waits for the next pass.
template <class Base>
class DQDarkModeAdapting : public Base {
public:
    using Base::Base;

    void layout() { markImagesAsTemplate(); }

protected:
    virtual void markImagesAsTemplate() = 0;

    bool event(QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Polish:
        case QEvent::Resize:
        case QEvent::LayoutRequest:
        case QEvent::PaletteChange:
        case QEvent::StyleChange:
            layout();
            break;
        default:
            break;
        }
        return Base::event(event);
    }
};

#pragma once

// A part of a controller's view (an outlet), handed out only once the view is built, so a
// caller never sees a part that does not exist yet.
template <class Controller, class Part>
Part* loadedPart(Controller& controller, Part* const& part)
{
    controller.view();
    return part;
}

#pragma once

#include <QMargins>
#include <QRect>

class QWidget;

// Keeps popovers, sheets and windows on the screen their parent is on, as the desktop's own
// windows are kept: the geometry rules are plain functions of rectangles in the screen's
// device-independent pixels (the units Qt gives at any scale factor); the rest applies them to
// widgets. Main thread only.
namespace platform::WindowPlacement {

// Where a popover goes beside its anchor.
enum class Side {
    Below, // under the anchor, left edges aligned; above it when there is no room below
    Right, // right of the anchor, top edges aligned; left of it when there is no room right
};

// The frame of a popover of the given size next to anchor, flipped to the anchor's other side
// when it would leave available and clamped into available in the end. The size shrinks to
// available first.
QRect popoverFrame(const QRect& anchor, const QSize& size, const QRect& available, Side side);

// The frame of a window that would take wanted: no larger than available, moved into it.
QRect windowFrame(const QRect& wanted, const QRect& available);

// The available geometry of the screen the widget's parent window is on (of the widget's own
// screen without a parent, of the screen at anchor when one is given).
QRect availableGeometry(const QWidget* widget, const QPoint* anchor = nullptr);

// Sizes, places and shows a popover window next to anchorRect, given in anchorWidget's
// coordinates.
void popUp(QWidget* popover, const QWidget* anchorWidget, const QRect& anchorRect, Side side);

// From now on every top-level window is fitted into its screen as it is shown, a window that is
// not modal reopens where it was last closed, and a modal window that goes leaves the keyboard
// focus to its parent window.
void install();

} // namespace platform::WindowPlacement

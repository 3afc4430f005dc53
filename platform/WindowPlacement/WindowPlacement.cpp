#include "platform/WindowPlacement/WindowPlacement.h"

#include "platform/core/Dispatch.h"

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace platform::WindowPlacement {

namespace {

// Along one axis (ends exclusive): after the anchor, else before it, else clamped.
int placeAlong(int anchorStart, int anchorEnd, int length, int availableStart, int availableEnd)
{
    if (anchorEnd + length <= availableEnd)
        return std::max(anchorEnd, availableStart);
    if (anchorStart - length >= availableStart)
        return std::min(anchorStart - length, availableEnd - length);
    // Neither side has room: the popover covers the anchor on the roomier side.
    const bool after = availableEnd - anchorEnd >= anchorStart - availableStart;
    return std::clamp(after ? anchorEnd : anchorStart - length, availableStart, availableEnd - length);
}

// Across the axis: aligned with the anchor's start, else with its end, clamped.
int alignAcross(int anchorStart, int anchorEnd, int length, int availableStart, int availableEnd)
{
    const int start = anchorStart + length <= availableEnd ? anchorStart : anchorEnd - length;
    return std::clamp(start, availableStart, availableEnd - length);
}

QSize fitted(const QSize& size, const QRect& available)
{
    return size.boundedTo(available.size()).expandedTo(QSize(0, 0));
}

// The frame around a window's contents; before the window manager has framed it, the frame
// of another window it framed stands in.
QMargins frameMargins(const QWidget* window)
{
    if (window->windowFlags() & Qt::FramelessWindowHint)
        return {};
    if (const QWindow* handle = window->windowHandle(); handle && !handle->frameMargins().isNull())
        return handle->frameMargins();
    for (const QWidget* other : QApplication::topLevelWidgets()) {
        if (other != window && other->isVisible() && other->windowHandle()
            && !other->windowHandle()->frameMargins().isNull() && !(other->windowFlags() & Qt::FramelessWindowHint))
            return other->windowHandle()->frameMargins();
    }
    return {};
}

// A window placed by nobody opens over its parent window, else in the middle of the screen.
QPoint centreFor(const QWidget* window, const QRect& available)
{
    const QWidget* parent = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    return parent && parent->isVisible() ? parent->frameGeometry().center() : available.center();
}

bool placesItself(const QWidget* widget)
{
    const Qt::WindowType type = widget->windowType();
    return type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen || type == Qt::Desktop
           || (widget->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized));
}

// Remembered by the window's class and object name, for this run.
QString keyOf(const QWidget* window)
{
    return QString::fromLatin1(window->metaObject()->className()) + u'/' + window->objectName();
}

bool isRemembered(const QWidget* window)
{
    return window->windowModality() == Qt::NonModal && !(window->windowFlags() & Qt::FramelessWindowHint);
}

// A sheet opened and hidden again before the window manager mapped it can still be handed the
// keyboard focus afterwards, leaving every key to a window nobody sees: the focus goes back to
// its parent window, unless a visible window has it by then.
void handBackFocus(QWidget* window)
{
    QWidget* parent = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    if (!parent)
        return;
    QTimer::singleShot(0, parent, [parent = QPointer<QWidget>(parent)] {
        const QWidget* active = QApplication::activeWindow();
        if (parent && parent->isVisible() && (!active || !active->isVisible()))
            parent->activateWindow();
    });
}

class Placer : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || !widget->isWindow())
            return false;
        if ((event->type() == QEvent::Hide && widget->windowModality() != Qt::NonModal)
            || (event->type() == QEvent::WindowActivate && !widget->isVisible()))
            handBackFocus(widget);
        if ((event->type() != QEvent::Show && event->type() != QEvent::Hide) || placesItself(widget))
            return false;
        if (event->type() == QEvent::Hide) {
            if (isRemembered(widget))
                m_closedAt.insert(keyOf(widget), widget->pos());
            return false;
        }
        // Shown: the window system has not mapped the window yet, so it appears in place.
        const QMargins margins = frameMargins(widget);
        const QRect available = availableGeometry(widget);
        QRect wanted(widget->pos(), widget->size().grownBy(margins));
        if (const auto closed = m_closedAt.constFind(keyOf(widget)); isRemembered(widget) && closed != m_closedAt.cend())
            wanted.moveTopLeft(*closed);
        else if (!widget->testAttribute(Qt::WA_Moved))
            wanted.moveCenter(centreFor(widget, available));
        const QRect frame = windowFrame(wanted, available);
        // A minimum size made for a larger screen (or a smaller scale factor) yields to this one.
        const QSize room = available.size().shrunkBy(margins);
        const QSize minimum = widget->minimumSize();
        if (!room.isEmpty() && minimum.boundedTo(room) != minimum)
            widget->setMinimumSize(minimum.boundedTo(room));
        if (frame.size() != wanted.size())
            widget->resize(frame.size().shrunkBy(margins));
        if (frame.topLeft() != widget->pos())
            widget->move(frame.topLeft());
        return false;
    }

private:
    QHash<QString, QPoint> m_closedAt;
};

} // namespace

QRect popoverFrame(const QRect& anchor, const QSize& size, const QRect& available, Side side)
{
    const QSize box = fitted(size, available);
    const int left = available.left();
    const int right = available.left() + available.width();
    const int top = available.top();
    const int bottom = available.top() + available.height();
    const int anchorRight = anchor.left() + anchor.width();
    const int anchorBottom = anchor.top() + anchor.height();
    if (side == Side::Below)
        return {QPoint(alignAcross(anchor.left(), anchorRight, box.width(), left, right),
                       placeAlong(anchor.top(), anchorBottom, box.height(), top, bottom)),
                box};
    return {QPoint(placeAlong(anchor.left(), anchorRight, box.width(), left, right),
                   alignAcross(anchor.top(), anchorBottom, box.height(), top, bottom)),
            box};
}

QRect windowFrame(const QRect& wanted, const QRect& available)
{
    const QSize box = fitted(wanted.size(), available);
    return {QPoint(std::clamp(wanted.left(), available.left(), available.left() + available.width() - box.width()),
                   std::clamp(wanted.top(), available.top(), available.top() + available.height() - box.height())),
            box};
}

QRect availableGeometry(const QWidget* widget, const QPoint* anchor)
{
    Q_ASSERT(Dispatch::isMainThread());
    const QScreen* screen = anchor ? QGuiApplication::screenAt(*anchor) : nullptr;
    if (!screen) {
        const QWidget* parent = widget->parentWidget() ? widget->parentWidget()->window() : nullptr;
        screen = parent && parent->isVisible() ? parent->screen() : widget->screen();
    }
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

void popUp(QWidget* popover, const QWidget* anchorWidget, const QRect& anchorRect, Side side)
{
    Q_ASSERT(Dispatch::isMainThread());
    popover->adjustSize();
    const QRect anchor(anchorWidget->mapToGlobal(anchorRect.topLeft()), anchorRect.size());
    const QPoint centre = anchor.center();
    const QRect frame = popoverFrame(anchor, popover->size(), availableGeometry(anchorWidget, &centre), side);
    popover->resize(frame.size());
    popover->move(frame.topLeft());
    popover->show();
    popover->raise();
    popover->activateWindow();
}

void install()
{
    Q_ASSERT(Dispatch::isMainThread());
    static Placer* placer = nullptr;
    if (!placer && qApp) {
        placer = new Placer(qApp);
        qApp->installEventFilter(placer);
    }
}

} // namespace platform::WindowPlacement

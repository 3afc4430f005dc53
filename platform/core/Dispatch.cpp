#include "platform/core/Dispatch.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

namespace platform::Dispatch {

namespace {
QObject* mainContext()
{
    QCoreApplication* app = QCoreApplication::instance();
    Q_ASSERT_X(app, "Dispatch", "needs a QCoreApplication");
    return app;
}
} // namespace

bool isMainThread()
{
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void mainAsync(std::function<void()> fn)
{
    QMetaObject::invokeMethod(mainContext(), std::move(fn), Qt::QueuedConnection);
}

void mainSync(const std::function<void()>& fn)
{
    if (isMainThread()) {
        fn();
        return;
    }
    QMetaObject::invokeMethod(mainContext(), fn, Qt::BlockingQueuedConnection);
}

namespace {
// Runs arm at once on the main thread, else queued to it; timers are started there.
void armOnMainThread(std::function<void()> arm)
{
    if (isMainThread())
        arm();
    else
        mainAsync(std::move(arm));
}
} // namespace

void afterTurn(std::function<void()> fn)
{
    // A timer object's zero timeout, unlike a zero single shot (a queued call), comes with the
    // timers, after the events queued before it.
    armOnMainThread([fn = std::move(fn)]() mutable {
        auto* timer = new QTimer(mainContext());
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, fn = std::move(fn)] {
            fn();
            timer->deleteLater();
        });
        timer->start(0);
    });
}

void after(double seconds, std::function<void()> fn)
{
    const int ms = seconds > 0 ? static_cast<int>(seconds * 1000.0 + 0.5) : 0;
    armOnMainThread([ms, fn = std::move(fn)]() mutable { QTimer::singleShot(ms, mainContext(), std::move(fn)); });
}

} // namespace platform::Dispatch

/*
 * Sends notifications over the session bus and tracks a single id, the one from the last
 * successful reply. Delivering passes that id along so the new message replaces the old, and
 * removal closes it and forgets it. The mutex guards the id alone and is released before any D-Bus
 * call.
 */
#include "platform/UserNotification/DesktopNotificationBackend.h"
#include "platform/core/DQLog.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDebug>

#include <utility>

namespace platform {

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

bool serviceRuns()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.isConnected() && bus.interface() && bus.interface()->isServiceRegistered(kService);
}

QDBusMessage notificationsCall(const QString& method)
{
    return QDBusMessage::createMethodCall(kService, kPath, kService, method);
}
} // namespace

void DesktopNotificationBackend::deliver(const UserNotification& notification)
{
    if (!serviceRuns()) {
        qCDebug(DQLog).noquote() << "notification:" << notification.title << notification.informativeText;
        return;
    }
    quint32 replaces = 0;
    {
        std::lock_guard lock(m_mutex);
        // Zero asks for a new notification; another id makes the service replace that one.
        replaces = m_lastId;
    }
    QVariantMap hints;
    if (notification.playsSound)
        hints.insert(QStringLiteral("sound-name"), QStringLiteral("message-new-instant"));
    QDBusMessage call = notificationsCall(QStringLiteral("Notify"));
    // A notification without a title goes out under the application's name.
    const QString title = notification.title.isEmpty() ? QCoreApplication::applicationName() : notification.title;
    // The arguments follow Notify's fixed order and D-Bus types: name, replaced id, icon, summary,
    // body, actions, hints and timeout, where -1 leaves the duration to the service.
    call << QCoreApplication::applicationName() << replaces << QString() << title << notification.informativeText
         << QStringList() << hints << qint32(-1);
    // Asynchronous, so a slow notification service never holds up the caller.
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [this](QDBusPendingCallWatcher* w) {
        QDBusPendingReply<quint32> reply = *w;
        if (reply.isError()) {
            qCDebug(DQLog).noquote() << "notification not shown:" << reply.error().message();
        } else {
            std::lock_guard lock(m_mutex);
            // A later delivery or removal needs this id; a failed call leaves the previous one in
            // place.
            m_lastId = reply.value();
        }
        w->deleteLater();
    });
}

void DesktopNotificationBackend::removeAllDelivered()
{
    quint32 last = 0;
    {
        std::lock_guard lock(m_mutex);
        // Reading and zeroing the id in one locked step lets a second call find nothing to close
        // and the next delivery start afresh.
        last = std::exchange(m_lastId, 0);
    }
    if (last == 0 || !serviceRuns())
        return;
    QDBusMessage call = notificationsCall(QStringLiteral("CloseNotification"));
    call << last;
    QDBusConnection::sessionBus().asyncCall(call);
}

} // namespace platform

#include "platform/Workspace/Workspace.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileInfo>

#include <mutex>

namespace platform {

namespace {
const QString kFileManagerService = QStringLiteral("org.freedesktop.FileManager1");

std::mutex& handlerMutex()
{
    static std::mutex mutex;
    return mutex;
}

Workspace::UrlHandler& handler()
{
    static Workspace::UrlHandler h;
    return h;
}

void openFolderOf(const QString& path)
{
    Workspace::openURL(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}
} // namespace

bool Workspace::openURL(const QUrl& url)
{
    UrlHandler h;
    {
        std::lock_guard lock(handlerMutex());
        h = handler();
    }
    if (h)
        return h(url);
    return QDesktopServices::openUrl(url);
}

void Workspace::setUrlHandler(UrlHandler h)
{
    std::lock_guard lock(handlerMutex());
    handler() = std::move(h);
}

void Workspace::revealInFileManager(const QString& path)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(kFileManagerService)) {
        openFolderOf(path);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kFileManagerService, QStringLiteral("/org/freedesktop/FileManager1"),
                                                       kFileManagerService, QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString()} << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [path](QDBusPendingCallWatcher* w) {
        if (QDBusPendingReply<> reply = *w; reply.isError())
            openFolderOf(path);
        w->deleteLater();
    });
}

} // namespace platform

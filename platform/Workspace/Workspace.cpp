/*
 * Opens URLs, reveals files and checks for scheme handlers through the desktop. Opening goes to an
 * installed handler first, and the folder fallback of revealing passes through the same function,
 * so the handler sees that too. Scheme checks and the file manager call report back through
 * signals, which need a running event loop.
 */
#include "platform/Workspace/Workspace.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>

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
    // For /music/a.flac this opens /music, without selecting the file.
    Workspace::openURL(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}
} // namespace

bool Workspace::openURL(const QUrl& url)
{
    UrlHandler h;
    {
        std::lock_guard lock(handlerMutex());
        // Calling a copy after the lock is released lets the handler itself call openURL or
        // setUrlHandler.
        h = handler();
    }
    if (h)
        return h(url);
    return QDesktopServices::openUrl(url);
}

void Workspace::setUrlHandler(UrlHandler h)
{
    std::lock_guard lock(handlerMutex());
    // An empty handler gives opening back to the desktop.
    handler() = std::move(h);
}

void Workspace::canOpenScheme(const QString& scheme, std::function<void(bool)> answer)
{
    // RFC 3986 scheme syntax, so the name can only ever be the query's one argument.
    static const QRegularExpression validScheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*$"));
    if (!validScheme.match(scheme).hasMatch()) {
        // Answered from the event loop, not inside this call.
        QTimer::singleShot(0, [answer = std::move(answer)] { answer(false); });
        return;
    }
    auto* query = new QProcess;
    // Both signal handlers share this one callback; emptying it on first use keeps the answer to a
    // single call.
    auto done = std::make_shared<std::function<void(bool)>>(std::move(answer));
    const auto finish = [query, done](bool registered) {
        if (*done)
            std::exchange(*done, {})(registered);
        query->deleteLater();
    };
    QObject::connect(query, &QProcess::finished, query, [query, finish](int exitCode, QProcess::ExitStatus status) {
        // Empty output means no default application is registered, even with exit code 0.
        const bool found = status == QProcess::NormalExit && exitCode == 0
            && !query->readAllStandardOutput().trimmed().isEmpty();
        finish(found);
    });
    QObject::connect(query, &QProcess::errorOccurred, query, [finish](QProcess::ProcessError error) {
        // A process that never started emits no finished signal, so its answer has to come from
        // here; a crash still arrives through finished.
        if (error == QProcess::FailedToStart)
            finish(false);
    });
    query->start(QStringLiteral("xdg-mime"),
                 {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/") + scheme});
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
        // The service may be registered and still fail the call, so the folder is opened then too.
        if (QDBusPendingReply<> reply = *w; reply.isError())
            openFolderOf(path);
        w->deleteLater();
    });
}

} // namespace platform

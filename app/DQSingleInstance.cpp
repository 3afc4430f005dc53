/*
 * Passes a list of strings from one process to another over a named local socket. The sender packs
 * the list into one length-prefixed block, and the listener gathers bytes until that block is
 * whole, unpacks it, closes the connection and emits the list. Call forwardToRunningInstance()
 * first and listen() only when it returns false, because listen() removes a name it finds taken.
 */
#include "app/DQSingleInstance.h"

#include <QDataStream>
#include <QLocalServer>
#include <QLocalSocket>

#include <unistd.h>

namespace {

// Messages larger than this are not ours.
constexpr qint64 kMaxMessage = 1 << 20;

} // namespace

QString DQSingleInstance::defaultServerName()
{
    // Wayland is asked first because such a session often sets DISPLAY as well, for X11 programs.
    QString display = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (display.isEmpty())
        display = qEnvironmentVariable("DISPLAY");
    return serverNameFor(getuid(), display);
}

QString DQSingleInstance::serverNameFor(uint uid, const QString& display)
{
    QString name = QStringLiteral("Orrelby-%1").arg(uid);
    if (display.isEmpty())
        return name;
    // The display's name becomes part of a socket file name: keep it to safe characters.
    QString safe;
    // User 1000 on display ":0" gets "Orrelby-1000-_0"; on "wayland-0" the name needs no
    // replacement.
    for (const QChar c : display)
        safe += c.isLetterOrNumber() || c == u'.' || c == u'-' ? c : u'_';
    return name + u'-' + safe;
}

DQSingleInstance::DQSingleInstance(QString serverName, QObject* parent)
    : QObject(parent)
    , m_serverName(std::move(serverName))
{
}

DQSingleInstance::~DQSingleInstance() = default;

bool DQSingleInstance::forwardToRunningInstance(const QStringList& arguments, int timeoutMs)
{
    // The timeout applies to each of the three waits, so the default of 1000 ms can block for
    // about 3 seconds.
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    QByteArray message;
    QDataStream stream(&message, QIODevice::WriteOnly);
    stream << arguments;
    QDataStream out(&socket);
    out << message;
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    // The running instance closes the connection once it has the message.
    socket.waitForDisconnected(timeoutMs);
    return true;
}

bool DQSingleInstance::listen()
{
    // A repeated call only reports the state; after a failed first call it does not try again.
    if (m_server)
        return m_server->isListening();
    m_server = new QLocalServer(this);
    // Only this user may hand us files.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_serverName)) {
        // A channel left behind by a program that ended without closing it.
        QLocalServer::removeServer(m_serverName);
        if (!m_server->listen(m_serverName))
            return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, &DQSingleInstance::readConnection);
    return true;
}

bool DQSingleInstance::isListening() const
{
    return m_server && m_server->isListening();
}

void DQSingleInstance::readConnection()
{
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
            QDataStream in(socket);
            // An incomplete read is rolled back, so the next readyRead starts again at the length.
            in.startTransaction();
            QByteArray message;
            in >> message;
            if (!in.commitTransaction()) {
                // The rollback leaves the bytes unread, so this counts all that has arrived so
                // far; above 1048576 the connection is dropped.
                if (socket->bytesAvailable() > kMaxMessage)
                    socket->abort();
                return;
            }
            QStringList arguments;
            QDataStream stream(message);
            stream >> arguments;
            // Closing before the signal ends the sender's wait without making it sit through the
            // receivers' work.
            socket->disconnectFromServer();
            if (stream.status() == QDataStream::Ok)
                emit argumentsReceived(arguments);
        });
    }
}

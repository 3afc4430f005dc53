/*
 * Gathers the bytes of each connection up to the blank line after the headers, then notes the
 * target, writes the stored answer and closes the connection.
 */
#include "tests/base/FakeHttpServer.h"

#include <QTcpSocket>

FakeHttpServer::FakeHttpServer()
{
    // No port is given, so the system picks a free one, which baseUrl() then reports.
    if (!m_server.listen(QHostAddress::LocalHost))
        qFatal("the fake server cannot listen");
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            // A request can arrive in several pieces. The lambda shares ownership of the buffer,
            // which keeps it alive between reads.
            auto buffer = std::make_shared<QByteArray>();
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                buffer->append(socket->readAll());
                const qsizetype end = buffer->indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                const QList<QByteArray> requestLine = buffer->left(buffer->indexOf("\r\n")).split(' ');
                // From "GET /a?b=1 HTTP/1.1" this keeps "/a?b=1"; value() gives an empty string if
                // there is no second word.
                m_targets.append(QString::fromLatin1(requestLine.value(1)));
                answer(socket);
            });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

void FakeHttpServer::setAnswer(const QByteArray& body, int status)
{
    m_body = body;
    m_status = status;
}

QString FakeHttpServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
}

void FakeHttpServer::answer(QTcpSocket* socket)
{
    QByteArray reply = "HTTP/1.1 " + QByteArray::number(m_status) + " OK\r\nContent-Type: text/html\r\nContent-Length: "
                       + QByteArray::number(m_body.size()) + "\r\nConnection: close\r\n\r\n" + m_body;
    socket->write(reply);
    // Qt sends the bytes still waiting to be written before it closes the socket.
    socket->disconnectFromHost();
}

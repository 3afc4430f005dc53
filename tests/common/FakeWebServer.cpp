/*
 * Serves scripted HTTP on the loopback interface. Each connection gathers bytes in its own buffer
 * until a blank line ends the headers; the request is then parsed, stamped with its arrival time,
 * recorded and passed to the handler. The mode of the returned answer decides what is written and
 * when the socket closes. Everything runs on Qt signals, so the server's thread has to keep its
 * event loop turning for a client to be served.
 */
#include "tests/common/FakeWebServer.h"

#include <QTcpSocket>
#include <QTimer>

#include <memory>

QString FakeWebServer::Request::queryValue(const QString& name) const
{
    const qsizetype mark = target.indexOf('?');
    if (mark < 0)
        return {};
    for (const QByteArray& pair : target.mid(mark + 1).split('&')) {
        const qsizetype eq = pair.indexOf('=');
        // Names are compared as sent, without percent decoding, and the first match wins.
        if (QString::fromLatin1(pair.left(eq)) == name) {
            QByteArray value = pair.mid(eq + 1);
            // A plus turns into a space before percent decoding, so an encoded plus survives:
            // "a+b%2Bc" gives "a b+c".
            value.replace('+', ' ');
            return QString::fromUtf8(QByteArray::fromPercentEncoding(value));
        }
    }
    return {};
}

FakeWebServer::Answer FakeWebServer::Answer::chunked(QByteArray chunk, qint64 repeats)
{
    Answer answer(200, std::move(chunk), Chunked);
    answer.chunkRepeats = repeats;
    return answer;
}

FakeWebServer::Answer FakeWebServer::Answer::redirect(const QByteArray& location)
{
    Answer answer(307);
    answer.headers = {{"Location", location}};
    return answer;
}

FakeWebServer::FakeWebServer()
{
    m_clock.start();
    if (!m_server.listen(QHostAddress::LocalHost))
        qFatal("the fake web server cannot listen");
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            // The slot's copy of the pointer keeps the buffer alive between reads, for as long as
            // the connection to the socket lasts.
            auto buffer = std::make_shared<QByteArray>();
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                buffer->append(socket->readAll());
                const qsizetype end = buffer->indexOf("\r\n\r\n");
                // A request may arrive in several pieces; until the blank line is there, the bytes
                // just wait in the buffer.
                if (end < 0)
                    return;
                // Splitting at the line feed leaves a carriage return on each line, which the
                // trimming below removes.
                const QList<QByteArray> lines = buffer->left(end).split('\n');
                buffer->remove(0, end + 4);
                Request request;
                const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
                request.method = requestLine.value(0);
                request.target = requestLine.value(1);
                for (qsizetype i = 1; i < lines.size(); ++i) {
                    const qsizetype colon = lines.at(i).indexOf(':');
                    if (colon > 0)
                        request.headers.insert(lines.at(i).left(colon).trimmed().toLower(),
                                               lines.at(i).mid(colon + 1).trimmed());
                }
                request.arrivalMs = m_clock.elapsed();
                // Recorded before it is answered, so a request that is left without an answer
                // shows up in the list too.
                m_requests.append(request);
                answer(socket, request);
            });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

QByteArray FakeWebServer::baseUrl() const
{
    return "http://127.0.0.1:" + QByteArray::number(m_server.serverPort());
}

QByteArray FakeWebServer::closedBaseUrl()
{
    // The system picks a free port, and the listener gives it up again when it is destroyed on
    // return.
    QTcpServer closed;
    if (!closed.listen(QHostAddress::LocalHost))
        qFatal("no free port for a closed address");
    return "http://127.0.0.1:" + QByteArray::number(closed.serverPort());
}

void FakeWebServer::answer(QTcpSocket* socket, const Request& request)
{
    const Answer scripted = m_handler ? m_handler(request) : Answer(404, "no handler");
    // The socket stays open, so the client waits until it gives up by itself.
    if (scripted.mode == Answer::NeverAnswer)
        return;
    if (scripted.mode == Answer::CloseWithoutAnswer) {
        socket->disconnectFromHost();
        return;
    }
    QByteArray reply = "HTTP/1.1 " + QByteArray::number(scripted.status) + " Scripted\r\n";
    for (const auto& [name, value] : scripted.headers)
        reply += name + ": " + value + "\r\n";
    if (scripted.mode == Answer::Chunked) {
        // The chunk size is written in hexadecimal: 26 bytes are announced as "1a".
        const auto chunk = [](const QByteArray& data) { return QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n"; };
        socket->write(reply + "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n");
        if (!scripted.firstChunk.isEmpty())
            socket->write(chunk(scripted.firstChunk));
        const QByteArray piece = chunk(scripted.body);
        auto left = std::make_shared<qint64>(scripted.chunkRepeats);
        // Runs again whenever the socket reports bytes written, and tops the queue up to about
        // four chunks each time. The count is shared because the connected copy and the direct
        // call below must work on the same number.
        const auto pump = [socket, piece, left] {
            // Only a few chunks wait in the socket, so the server holds little of the answer.
            while (*left > 0 && socket->bytesToWrite() < 4 * piece.size()) {
                socket->write(piece);
                --*left;
            }
            // The count goes to -1 once the closing chunk is queued, so later reports of written
            // bytes do not queue it again.
            if (*left == 0) {
                socket->write("0\r\n\r\n");
                *left = -1;
                socket->disconnectFromHost();
            }
        };
        connect(socket, &QTcpSocket::bytesWritten, socket, pump);
        // Starts the flow; with no repeats it queues the closing chunk right here.
        pump();
        return;
    }
    reply += "Content-Length: " + QByteArray::number(scripted.body.size()) + "\r\nConnection: close\r\n\r\n";
    // With the socket as context, the delayed write is dropped if the client leaves and the socket
    // is deleted first. Disconnecting still lets the queued bytes go out.
    QTimer::singleShot(scripted.delayMs, socket, [socket, reply = reply + scripted.body] {
        socket->write(reply);
        socket->disconnectFromHost();
    });
}

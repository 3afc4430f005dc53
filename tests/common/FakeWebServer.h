#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QMap>
#include <QTcpServer>

#include <functional>

// An HTTP/1.1 server on 127.0.0.1 (port 0) standing in for a web service: it records every
// request and answers each as the test scripts it.
class FakeWebServer : public QObject {
public:
    struct Request {
        QByteArray method;
        QByteArray target; // as sent, not decoded
        QMap<QByteArray, QByteArray> headers; // names in lower case
        qint64 arrivalMs = 0; // since the server started
        QByteArray path() const { return target.contains('?') ? target.left(target.indexOf('?')) : target; }
        // The decoded value of one query parameter.
        QString queryValue(const QString& name) const;
    };

    struct Answer {
        enum Mode { Respond, NeverAnswer, CloseWithoutAnswer, Chunked };
        Answer(int status = 200, QByteArray body = {}, Mode mode = Respond)
            : status(status), body(std::move(body)), mode(mode)
        {
        }
        int status;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
        Mode mode;
        int delayMs = 0;
        // Chunked: body is sent this many times, one chunk each, as fast as the client reads,
        // after a first chunk of its own when there is one.
        qint64 chunkRepeats = 0;
        QByteArray firstChunk;

        static Answer redirect(const QByteArray& location);
        // A chunked answer without a length, written as the socket drains.
        static Answer chunked(QByteArray chunk, qint64 repeats);
        static Answer silent() { return Answer(0, {}, NeverAnswer); }
    };
    using Handler = std::function<Answer(const Request&)>;

    FakeWebServer();

    void setHandler(Handler handler) { m_handler = std::move(handler); }
    QByteArray baseUrl() const;
    // An address on 127.0.0.1 that nothing listens on: connecting to it is refused.
    static QByteArray closedBaseUrl();
    const QList<Request>& requests() const { return m_requests; }

private:
    void answer(QTcpSocket* socket, const Request& request);

    QTcpServer m_server;
    QElapsedTimer m_clock;
    Handler m_handler;
    QList<Request> m_requests;
};

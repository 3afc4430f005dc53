#pragma once

#include <QByteArray>
#include <QStringList>
#include <QTcpServer>

// A one-answer HTTP server on 127.0.0.1 that records the request targets it was asked for.
class FakeHttpServer : public QObject {
public:
    FakeHttpServer();

    void setAnswer(const QByteArray& body, int status = 200);
    QString baseUrl() const;
    QStringList requestTargets() const { return m_targets; }

private:
    void answer(QTcpSocket* socket);

    QTcpServer m_server;
    QByteArray m_body;
    int m_status = 200;
    QStringList m_targets;
};

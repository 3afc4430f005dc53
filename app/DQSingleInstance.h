#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;

// The channel through which a second start of the program hands its files, folders and
// orrelby: addresses to the running one, which then carries on alone.
class DQSingleInstance : public QObject {
    Q_OBJECT
public:
    // The channel of this user on this display (X11 or Wayland); a test names its own.
    static QString defaultServerName();
    // One channel per user and display, so that a start on another display opens its own window.
    static QString serverNameFor(uint uid, const QString& display);

    explicit DQSingleInstance(QString serverName, QObject* parent = nullptr);
    ~DQSingleInstance() override;

    // Hands the arguments to a running instance; true when one took them.
    bool forwardToRunningInstance(const QStringList& arguments, int timeoutMs = 1000);
    // Starts listening; false when the channel cannot be opened.
    bool listen();
    bool isListening() const;

signals:
    // Arguments from another start, on the main thread.
    void argumentsReceived(const QStringList& arguments);

private:
    void readConnection();

    QString m_serverName;
    QLocalServer* m_server = nullptr;
};

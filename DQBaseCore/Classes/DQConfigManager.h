#pragma once

#include <QDateTime>
#include <QJsonDocument>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QNetworkAccessManager;

extern const QString DQExperimentalConfigDidChangeNotificatin;
extern const QString DQExperimentalKey;
extern const QString DQConfigServerURLKey; // setting: the configuration server, empty by default

// Decides whether experimental features are shown. Only the store edition (configType 1)
// asks the configuration server; every other edition always shows them.
class DQConfigManager : public QObject {
    Q_OBJECT
public:
    using CompletionBlock = std::function<void(const std::optional<QJsonDocument>&)>;
    using Clock = std::function<QDateTime()>;

    static DQConfigManager* sharedInstance();

    qint64 configType() const { return m_configType; }
    void setConfigType(qint64 configType) { m_configType = configType; }

    CompletionBlock completionBlock() const { return m_completionBlock; }
    void setCompletionBlock(CompletionBlock block) { m_completionBlock = std::move(block); }

    bool experimental() const;
    void setExperimental(bool experimental);

    // At most one accepted call a minute.
    void getOnlineConfig();
    void doGetOnlineConfig();
    void parseResponseData(const std::optional<QByteArray>& data);

    // The configuration request for this application, or nothing while no server is set.
    std::optional<QUrl> configRequestURL() const;

    // The time source of the throttle (tests); an empty clock restores the wall clock.
    void setClock(Clock clock);
    // Forgets the last accepted call (tests).
    void resetThrottle();

private:
    DQConfigManager();
    QDateTime now() const;

    qint64 m_configType = 0;
    CompletionBlock m_completionBlock;
    std::optional<QDateTime> m_lastRequestDate;
    Clock m_clock;
    QNetworkAccessManager* m_network = nullptr;
};

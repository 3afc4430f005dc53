#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

#include <mutex>
#include <optional>

namespace platform {

// The usage-analytics and crash-report client. There is no service behind it: nothing
// leaves the machine. Events are kept in memory (the latest ones only) and printed when
// ORRELBY_DEBUG_EVENTS=1, with their parameter names but never their values, which may
// hold what the user typed.
class Analytics {
public:
    enum Service { AnalyticsService = 1, CrashesService = 2 };

    struct Event {
        QString name;
        std::optional<QVariantMap> properties;
    };

    static Analytics& sharedInstance();

    // The secret is only checked for presence; it is neither kept nor printed.
    void start(const QString& appSecret, int services);
    bool isStarted() const;
    int services() const;

    void trackEvent(const QString& name, const std::optional<QVariantMap>& properties);

    QList<Event> recordedEvents() const;
    void clearRecordedEvents();

    static constexpr qsizetype kKeptEvents = 256;

private:
    Analytics() = default;

    mutable std::mutex m_mutex;
    bool m_started = false;
    int m_services = 0;
    QList<Event> m_events;
};

} // namespace platform

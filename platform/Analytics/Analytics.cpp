/*
 * Keeps the latest events in a list in memory and, when the environment asks for it, echoes them
 * to the debug log. One mutex guards the started flag, the services value and the list, so several
 * threads may share the instance. Events are recorded whether or not start() has run.
 */
#include "platform/Analytics/Analytics.h"
#include "platform/core/DQLog.h"

#include <QDebug>

namespace platform {

namespace {
bool printEvents()
{
    return qEnvironmentVariable("ORRELBY_DEBUG_EVENTS") == QLatin1String("1");
}
} // namespace

Analytics& Analytics::sharedInstance()
{
    static Analytics analytics;
    return analytics;
}

void Analytics::start(const QString& appSecret, int services)
{
    {
        std::lock_guard lock(m_mutex);
        // The first call wins: a later one returns here, and its services value is dropped.
        if (m_started)
            return;
        m_started = true;
        m_services = services;
    }
    if (printEvents())
        qCDebug(DQLog).noquote() << "analytics started, secret" << (appSecret.isEmpty() ? "missing" : "given");
}

bool Analytics::isStarted() const
{
    std::lock_guard lock(m_mutex);
    return m_started;
}

int Analytics::services() const
{
    std::lock_guard lock(m_mutex);
    return m_services;
}

void Analytics::trackEvent(const QString& name, const std::optional<QVariantMap>& properties)
{
    {
        std::lock_guard lock(m_mutex);
        m_events.append(Event{name, properties});
        // Each call adds one event, so dropping one is enough: the 257th pushes out the first.
        if (m_events.size() > kKeptEvents)
            m_events.removeFirst();
    }
    // Printed after the lock has been released, so slow log output does not hold up other threads.
    if (printEvents())
        qCDebug(DQLog).noquote() << "event" << name << (properties ? properties->keys().join(QLatin1Char(',')) : QString());
}

QList<Analytics::Event> Analytics::recordedEvents() const
{
    std::lock_guard lock(m_mutex);
    return m_events;
}

void Analytics::clearRecordedEvents()
{
    std::lock_guard lock(m_mutex);
    m_events.clear();
}

} // namespace platform

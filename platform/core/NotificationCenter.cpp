/*
 * Keeps a list of observers under a mutex and calls the matching ones on the thread that posts. A
 * post copies the entries for its name under the lock, then releases it and runs the callbacks in
 * order of registration, so a callback may add, remove or post without deadlock. Entries are
 * shared pointers, so one removed meanwhile stays valid in that copy. ScopedObserver ties a token
 * of the default center to its own lifetime.
 */
#include "platform/core/NotificationCenter.h"

#include <QObject>

#include <algorithm>

namespace platform {

NotificationCenter& NotificationCenter::defaultCenter()
{
    static NotificationCenter center;
    return center;
}

NotificationCenter::Token NotificationCenter::addObserver(const QString& name, const void* object, Observer observer,
                                                          QObject* context)
{
    auto entry = std::make_shared<Entry>();
    entry->name = name;
    entry->object = object;
    entry->observer = std::move(observer);
    entry->context = context;
    // Needed because the QPointer turns null when the context dies, which would then look like no
    // context at all.
    entry->hasContext = context != nullptr;
    {
        std::lock_guard lock(m_mutex);
        entry->token = m_nextToken++;
        m_entries.push_back(entry);
    }
    if (context) {
        const Token token = entry->token;
        // Removing a token that is already gone does nothing, so the observer may also be removed
        // by hand first.
        QObject::connect(context, &QObject::destroyed, [this, token] { removeObserver(token); });
    }
    return entry->token;
}

// Clears alive before erasing, so that a delivery already holding the entry skips it.
void NotificationCenter::removeObserver(Token token)
{
    std::lock_guard lock(m_mutex);
    auto it = std::find_if(m_entries.begin(), m_entries.end(), [token](const auto& e) { return e->token == token; });
    if (it == m_entries.end())
        return;
    (*it)->alive = false;
    m_entries.erase(it);
}

void NotificationCenter::post(const QString& name, const void* object, const QVariantMap& userInfo)
{
    deliver(Notification{name, object, {}, userInfo});
}

void NotificationCenter::postPayload(const QString& name, std::any payload)
{
    deliver(Notification{name, nullptr, std::move(payload), {}});
}

void NotificationCenter::deliver(const Notification& note)
{
    deliverTo(observersOf(note.name), note);
}

std::vector<std::shared_ptr<NotificationCenter::Entry>> NotificationCenter::observersOf(const QString& name)
{
    std::vector<std::shared_ptr<Entry>> named;
    std::lock_guard lock(m_mutex);
    for (const auto& e : m_entries) {
        if (e->name.isEmpty() || e->name == name)
            named.push_back(e);
    }
    return named;
}

void NotificationCenter::deliverTo(const std::vector<std::shared_ptr<Entry>>& entries, const Notification& note)
{
    // An observer may remove itself or others while this runs; the removed are skipped.
    for (const auto& e : entries) {
        if ((e->object && e->object != note.object) || !e->alive || (e->hasContext && !e->context))
            continue;
        e->observer(note);
    }
}

ScopedObserver::ScopedObserver(const QString& name, const void* object, NotificationCenter::Observer observer)
    : m_token(NotificationCenter::defaultCenter().addObserver(name, object, std::move(observer)))
{
}

ScopedObserver::~ScopedObserver()
{
    // Tokens start at 1, so 0 means there is nothing to remove, as after a move.
    if (m_token)
        NotificationCenter::defaultCenter().removeObserver(m_token);
}

ScopedObserver::ScopedObserver(ScopedObserver&& other) noexcept
    : m_token(std::exchange(other.m_token, 0))
{
}

ScopedObserver& ScopedObserver::operator=(ScopedObserver&& other) noexcept
{
    if (this != &other) {
        // The observer held so far would otherwise stay registered with no one knowing its token.
        if (m_token)
            NotificationCenter::defaultCenter().removeObserver(m_token);
        m_token = std::exchange(other.m_token, 0);
    }
    return *this;
}

} // namespace platform

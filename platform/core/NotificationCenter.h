#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <any>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

// One posted notification. `object` names the sender for filtering; `payload` carries it
// when it was posted as a shared pointer, so observers can take it back with objectAs().
struct Notification {
    QString name;
    const void* object = nullptr;
    std::any payload;
    QVariantMap userInfo;

    template <class T>
    std::shared_ptr<T> objectAs() const
    {
        if (auto p = std::any_cast<std::shared_ptr<T>>(&payload))
            return *p;
        return nullptr;
    }
};

// Named notifications delivered synchronously on the posting thread.
class NotificationCenter {
public:
    using Observer = std::function<void(const Notification&)>;
    using Token = quint64;

    static NotificationCenter& defaultCenter();

    // An empty name observes every name; a null object observes every sender.
    // With a context, the observer is removed when the context is destroyed and
    // is never called after that.
    Token addObserver(const QString& name, const void* object, Observer observer, QObject* context = nullptr);
    void removeObserver(Token token);

    void post(const QString& name, const void* object = nullptr, const QVariantMap& userInfo = {});
    template <class T>
    void post(const QString& name, const std::shared_ptr<T>& object, const QVariantMap& userInfo = {})
    {
        deliver(Notification{name, object.get(), object, userInfo});
    }
    // A notification without a sender that carries payload, such as a whole batch of senders.
    void postPayload(const QString& name, std::any payload);

private:
    struct Entry {
        Token token;
        QString name;
        const void* object;
        Observer observer;
        QPointer<QObject> context;
        bool hasContext;
        std::atomic<bool> alive{true};
    };

    void deliver(const Notification& note);
    // The observers of the name, of every sender.
    std::vector<std::shared_ptr<Entry>> observersOf(const QString& name);
    // Calls those of the entries that observe the note's sender.
    static void deliverTo(const std::vector<std::shared_ptr<Entry>>& entries, const Notification& note);

    std::mutex m_mutex;
    std::vector<std::shared_ptr<Entry>> m_entries;
    Token m_nextToken = 1;
};

// Removes its observer when it goes out of scope.
class ScopedObserver {
public:
    ScopedObserver() = default;
    ScopedObserver(const QString& name, const void* object, NotificationCenter::Observer observer);
    ~ScopedObserver();
    ScopedObserver(ScopedObserver&& other) noexcept;
    ScopedObserver& operator=(ScopedObserver&& other) noexcept;
    ScopedObserver(const ScopedObserver&) = delete;
    ScopedObserver& operator=(const ScopedObserver&) = delete;

private:
    NotificationCenter::Token m_token = 0;
};

} // namespace platform

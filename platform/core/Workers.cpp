/*
 * Runs tasks on one thread pool and counts them in a shared registry, so that a quit can cancel
 * them and wait for them. start() counts a task before the pool gets it, and the task's wrapper
 * marks its handle finished before it lowers the count. forEach() builds on start() and hands out
 * indices through an atomic counter, while Task::wait() and quit() both block through waitFor().
 */
#include "platform/core/Workers.h"

#include "platform/core/Dispatch.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <list>
#include <mutex>
#include <optional>

namespace platform::Workers {

namespace {

// Far more than the tasks that ever run at once, so that a task never queues behind others.
constexpr int kMostThreads = 512;
// How long a free thread waits for the next task before it ends.
constexpr int kKeptFreeMs = 30000;
constexpr auto kServeSlice = std::chrono::milliseconds(5);

struct Registry {
    Registry()
    {
        pool.setMaxThreadCount(kMostThreads);
        pool.setExpiryTimeout(kKeptFreeMs);
    }

    std::mutex mutex;
    std::condition_variable idle;
    // Raised before the task reaches the pool, so a task still waiting for a thread counts too.
    // Guarded by mutex, like flags.
    size_t running = 0;
    std::list<CancelFlag> flags;       // of the running tasks that have one
    std::atomic<bool> quitting{false}; // set under the lock
    QThreadPool pool;
};

Registry& registry()
{
    static Registry shared;
    return shared;
}

// Waits until done() holds, under lock; on the main thread the main queue is served meanwhile.
template <typename Done> void waitFor(std::mutex& mutex, std::condition_variable& changed, Done done)
{
    std::unique_lock lock(mutex);
    if (!Dispatch::isMainThread()) {
        changed.wait(lock, done);
        return;
    }
    // The lock is let go while events run, since a handler may start a task, and an ending task
    // needs the lock to report its end.
    while (!done()) {
        lock.unlock();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        lock.lock();
        changed.wait_for(lock, kServeSlice, done);
    }
}

} // namespace

struct Task::State {
    std::mutex mutex;
    std::condition_variable ended;
    bool finished = false;
};

bool Task::isFinished() const
{
    if (!m_state)
        return true;
    std::lock_guard lock(m_state->mutex);
    return m_state->finished;
}

void Task::wait() const
{
    if (m_state)
        waitFor(m_state->mutex, m_state->ended, [this] { return m_state->finished; });
}

Task start(std::function<void()> task, CancelFlag cancel)
{
    Registry& shared = registry();
    Task handle;
    handle.m_state = std::make_shared<Task::State>();
    std::optional<std::list<CancelFlag>::iterator> flag;
    {
        std::lock_guard lock(shared.mutex);
        ++shared.running;
        if (cancel) {
            flag = shared.flags.insert(shared.flags.end(), cancel);
            // quit() sets the flags under this same lock, so a flag is either in the list when
            // quit() walks it or finds quitting already true here. Without this test a late task
            // would run uncancelled.
            if (shared.quitting.load())
                cancel->store(true);
        }
    }
    shared.pool.start([&shared, task = std::move(task), state = handle.m_state, flag] {
        task();
        {
            std::lock_guard lock(state->mutex);
            state->finished = true;
        }
        state->ended.notify_all();
        {
            std::lock_guard lock(shared.mutex);
            if (flag)
                shared.flags.erase(*flag);
            --shared.running;
        }
        shared.idle.notify_all();
    });
    return handle;
}

void forEach(size_t count, size_t width, const std::function<bool(size_t index)>& work)
{
    if (count == 0)
        return;
    // Shared with the helpers, which may start after the caller is done; they touch work only
    // while the caller waits for them.
    struct Run {
        const std::function<bool(size_t)>* work;
        size_t count;
        std::atomic<size_t> next{1};
        std::atomic<bool> stopped{false};
        std::mutex mutex;
        std::condition_variable left;
        size_t helping = 0;
        bool closed = false;

        void drain()
        {
            for (size_t index; !stopped.load() && (index = next.fetch_add(1)) < count;) {
                if (!(*work)(index))
                    stopped.store(true);
            }
        }
    };
    auto run = std::make_shared<Run>();
    run->work = &work;
    run->count = count;
    // The caller is one of the width threads: with count 10 and width 4, three helpers start, and
    // the caller does index 0 while next hands out 1 to 9. A width of 0 or 1 starts no helper.
    for (size_t helper = 1; helper < std::min(width, count); ++helper) {
        start([run] {
            {
                std::lock_guard lock(run->mutex);
                if (run->closed)
                    return;
                ++run->helping;
            }
            run->drain();
            {
                std::lock_guard lock(run->mutex);
                --run->helping;
            }
            run->left.notify_all();
        });
    }
    if (!work(0))
        run->stopped.store(true);
    run->drain();
    // closed and helping change under one lock, so a helper is either counted and waited for here,
    // or finds closed set and leaves without touching work, which points at the caller's argument.
    std::unique_lock lock(run->mutex);
    run->closed = true;
    run->left.wait(lock, [&] { return run->helping == 0; });
}

bool isQuitting() { return registry().quitting.load(); }

void quit()
{
    Q_ASSERT(Dispatch::isMainThread());
    Registry& shared = registry();
    {
        std::lock_guard lock(shared.mutex);
        shared.quitting.store(true);
        for (const CancelFlag& flag : shared.flags)
            flag->store(true);
    }
    waitFor(shared.mutex, shared.idle, [&] { return shared.running == 0; });
    // The count reaches zero before the last wrapper has notified and returned, so the pool's
    // threads are waited for as well.
    shared.pool.waitForDone();
}

bool waitForIdle(int ms)
{
    Registry& shared = registry();
    std::unique_lock lock(shared.mutex);
    return shared.idle.wait_for(lock, std::chrono::milliseconds(ms), [&] { return shared.running == 0; });
}

} // namespace platform::Workers

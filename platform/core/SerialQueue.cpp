#include "platform/core/SerialQueue.h"

#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>

namespace platform {

struct SerialQueue::State {
    std::mutex mutex;
    std::deque<std::function<void()>> tasks;
    Workers::CancelFlag cancel;
    bool draining = false; // a worker runs the tasks, until it finds none left
    std::condition_variable drained;

    // Runs the tasks until none is left.
    static void run(const std::shared_ptr<State>& state);
};

namespace {
thread_local const void* t_current = nullptr; // the state of the queue whose task runs here
} // namespace

void SerialQueue::State::run(const std::shared_ptr<State>& state)
{
    const void* const outer = std::exchange(t_current, state.get());
    for (;;) {
        std::function<void()> task;
        {
            std::lock_guard lock(state->mutex);
            if (state->tasks.empty()) {
                state->draining = false;
                state->drained.notify_all();
                break;
            }
            task = std::move(state->tasks.front());
            state->tasks.pop_front();
        }
        task();
    }
    t_current = outer;
}

SerialQueue::SerialQueue(QString label, Workers::CancelFlag cancel)
    : m_label(std::move(label))
    , m_state(std::make_shared<State>())
{
    m_state->cancel = std::move(cancel);
}

SerialQueue::~SerialQueue()
{
    // From a task of its own the queue cannot wait for itself; its worker holds the state.
    // The wait serves no events, so what the tasks hand the main thread finds its owner gone
    // rather than half taken down.
    if (isCurrent())
        return;
    std::unique_lock lock(m_state->mutex);
    m_state->drained.wait(lock, [this] { return !m_state->draining; });
}

void SerialQueue::async(std::function<void()> task)
{
    std::lock_guard lock(m_state->mutex);
    m_state->tasks.push_back(std::move(task));
    if (!std::exchange(m_state->draining, true))
        Workers::start([state = m_state] { State::run(state); }, m_state->cancel);
}

void SerialQueue::sync(const std::function<void()>& task)
{
    if (isCurrent()) {
        task();
        return;
    }
    std::promise<void> done;
    async([&] {
        task();
        done.set_value();
    });
    done.get_future().wait();
}

bool SerialQueue::isCurrent() const { return t_current == m_state.get(); }

} // namespace platform

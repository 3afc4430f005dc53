#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>

// The one owner of the threads that work off the main thread. A task gets a thread at once (a
// free one, or one made for it), so a task that waits for others never waits for a thread;
// threads left free are kept a while for the next tasks. At quit every task is told to stop
// through its cancel flag, and the quit returns once every task has ended.
namespace platform::Workers {

// What a task polls to know it is to stop; shared by the task and whoever may stop it.
using CancelFlag = std::shared_ptr<std::atomic<bool>>;

// A started task: whether it ended, and a wait for its end.
class Task {
public:
    Task() = default;
    bool isFinished() const;
    // On the main thread the wait keeps serving the main queue, which the task may be waiting on.
    void wait() const;

private:
    friend Task start(std::function<void()> task, CancelFlag cancel);
    struct State;
    std::shared_ptr<State> m_state;
};

// Runs task on a worker; cancel, when given, is set by the quit.
Task start(std::function<void()> task, CancelFlag cancel = {});

// work(index) for each index in [0, count) on up to width threads, the calling one among them,
// which does index 0 first and then takes what no worker took yet; none starts once a call
// answered false. Returns when every call has returned.
void forEach(size_t count, size_t width, const std::function<bool(size_t index)>& work);

// Whether the quit has begun.
bool isQuitting();

// On the main thread, before the windows go: sets every running task's cancel flag and waits
// for every task to end, serving the main queue meanwhile. Tasks started later still run.
void quit();

// Waits up to ms milliseconds for every task to end; whether they did.
bool waitForIdle(int ms);

} // namespace platform::Workers

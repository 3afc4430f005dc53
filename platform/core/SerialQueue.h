#pragma once

#include "platform/core/Workers.h"

#include <QString>

#include <functional>
#include <memory>

namespace platform {

// Runs tasks one after another, in the order given, on a worker while it has any.
class SerialQueue {
public:
    // cancel, when given, is the workers' flag of the queue's tasks: the quit sets it, and the
    // tasks read it.
    explicit SerialQueue(QString label, Workers::CancelFlag cancel = {});
    ~SerialQueue(); // runs what is queued first
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    const QString& label() const { return m_label; }

    void async(std::function<void()> task);
    // Waits for task; called from the queue's own thread it runs inline instead of deadlocking.
    void sync(const std::function<void()>& task);
    bool isCurrent() const;

private:
    struct State;

    QString m_label;
    std::shared_ptr<State> m_state; // shared with the worker that runs the tasks
};

} // namespace platform

#pragma once

#include <functional>

// Hands work to the main thread, whose event loop runs every window.
namespace platform::Dispatch {

bool isMainThread();

// Queues fn on the main thread and returns at once.
void mainAsync(std::function<void()> fn);

// Runs fn on the main thread and waits for it; on the main thread it runs fn inline.
void mainSync(const std::function<void()>& fn);

// Runs fn on the main thread once the given number of seconds has passed.
void after(double seconds, std::function<void()> fn);

} // namespace platform::Dispatch

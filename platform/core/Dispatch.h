#pragma once

#include <functional>

// Hands work to the main thread, whose event loop runs every window.
namespace platform::Dispatch {

bool isMainThread();

// Queues fn on the main thread and returns at once.
void mainAsync(std::function<void()> fn);

// Runs fn on the main thread and waits for it; on the main thread it runs fn inline.
void mainSync(const std::function<void()>& fn);

// Runs fn on the main thread once its event loop has handled what was queued before, painting
// and timers too: work cut into steps that each wait for this lets the window answer between
// them.
void afterTurn(std::function<void()> fn);

// Runs fn on the main thread once the given number of seconds has passed.
void after(double seconds, std::function<void()> fn);

} // namespace platform::Dispatch

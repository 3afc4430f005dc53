#pragma once

#include <cstddef>
#include <functional>

// Long lists worked on in slices on the workers' threads while the caller waits and works too;
// the slices run at once, so the work must not write what another slice reads.
namespace platform::Slices {

// How many slices rows are cut into: one per rowsPerSlice, at least one, at most one per core
// and never more than eight.
size_t count(size_t rows, size_t rowsPerSlice = 10000);

// work(begin, end, slice) over [0, rows) in that many slices, the first on this thread, which
// also does those no worker took yet: a caller that is itself a worker never waits for a thread.
void run(size_t rows, size_t slices, const std::function<void(size_t, size_t, size_t)>& work);

} // namespace platform::Slices

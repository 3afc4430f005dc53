#include "platform/core/Slices.h"

#include "platform/core/Workers.h"

#include <algorithm>
#include <thread>

namespace platform::Slices {

size_t count(size_t rows, size_t rowsPerSlice)
{
    constexpr size_t kMaxSlices = 8;
    // Asked once: the C library reads it from a file each time, and slices are counted on
    // the main thread as the user types.
    static const size_t cores = std::max<size_t>(1, std::thread::hardware_concurrency());
    return std::clamp<size_t>(rows / std::max<size_t>(rowsPerSlice, 1), 1, std::min(cores, kMaxSlices));
}

void run(size_t rows, size_t slices, const std::function<void(size_t, size_t, size_t)>& work)
{
    slices = std::max<size_t>(slices, 1);
    Workers::forEach(slices, slices, [&](size_t slice) {
        work(rows * slice / slices, rows * (slice + 1) / slices, slice);
        return true;
    });
}

} // namespace platform::Slices

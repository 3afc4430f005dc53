#include "platform/core/Slices.h"

#include <algorithm>
#include <thread>
#include <vector>

namespace platform::Slices {

size_t count(size_t rows, size_t rowsPerSlice)
{
    constexpr size_t kMaxSlices = 8;
    const size_t cores = std::max<size_t>(1, std::thread::hardware_concurrency());
    return std::clamp<size_t>(rows / std::max<size_t>(rowsPerSlice, 1), 1, std::min(cores, kMaxSlices));
}

void run(size_t rows, size_t slices, const std::function<void(size_t, size_t, size_t)>& work)
{
    std::vector<std::thread> threads;
    for (size_t slice = 1; slice < slices; ++slice)
        threads.emplace_back(work, rows * slice / slices, rows * (slice + 1) / slices, slice);
    work(0, rows / slices, 0);
    for (std::thread& thread : threads)
        thread.join();
}

} // namespace platform::Slices

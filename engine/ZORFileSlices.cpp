#include "engine/ZORFileSlices.h"

#include "platform/core/Slices.h"

namespace {

// Below this many files a slice costs more to start than it saves.
constexpr size_t kFilesPerSlice = 1024;

} // namespace

void ZORFileSlices::forEach(const QList<ZORAudioFilePtr>& files, const std::function<void(ZORAudioFile&, qsizetype)>& work)
{
    const size_t count = size_t(files.size());
    platform::Slices::run(count, platform::Slices::count(count, kFilesPerSlice), [&](size_t begin, size_t end, size_t) {
        const ZORAudioFile::StatusBatch statuses;
        for (size_t i = begin; i < end; ++i)
            work(*files.at(qsizetype(i)), qsizetype(i));
    });
}

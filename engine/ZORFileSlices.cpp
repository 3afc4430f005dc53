#include "engine/ZORFileSlices.h"

#include "platform/core/Slices.h"

namespace {

// Below this many files a slice costs more to start than it saves.
constexpr size_t kFilesPerSlice = 1024;

} // namespace

size_t ZORFileSlices::slices(qsizetype files) { return platform::Slices::count(size_t(files), kFilesPerSlice); }

void ZORFileSlices::forEachInSlice(const QList<ZORAudioFilePtr>& files,
                                   const std::function<void(ZORAudioFile&, qsizetype, size_t)>& work)
{
    platform::Slices::run(size_t(files.size()), slices(files.size()), [&](size_t begin, size_t end, size_t slice) {
        const ZORAudioFile::StatusBatch statuses;
        for (size_t i = begin; i < end; ++i)
            work(*files.at(qsizetype(i)), qsizetype(i), slice);
    });
}

void ZORFileSlices::forEach(const QList<ZORAudioFilePtr>& files,
                            const std::function<void(ZORAudioFile&, qsizetype)>& work)
{
    forEachInSlice(files, [&work](ZORAudioFile& file, qsizetype index, size_t) { work(file, index); });
}

/*
 * Runs work on a list of files in slices, with all forms ending in the range overload of
 * forEachInSlice().
 */
#include "engine/ZORFileSlices.h"

#include "platform/core/Slices.h"

namespace {

// Below this many files a slice costs more to start than it saves.
constexpr size_t kFilesPerSlice = 1024;

} // namespace

// The run below takes its slice count from here too, so an array of this size has a place for each
// slice number.
size_t ZORFileSlices::slices(qsizetype files) { return platform::Slices::count(size_t(files), kFilesPerSlice); }

void ZORFileSlices::forEachInSlice(const QList<ZORAudioFilePtr>& files,
                                   const std::function<void(ZORAudioFile&, qsizetype, size_t)>& work)
{
    forEachInSlice(files, 0, files.size(), work);
}

void ZORFileSlices::forEachInSlice(const QList<ZORAudioFilePtr>& files, qsizetype begin, qsizetype end,
                                   const std::function<void(ZORAudioFile&, qsizetype, size_t)>& work)
{
    // Slices count from the start of the range, so begin is added back: with begin 2000, offset
    // 1024 is file 3024.
    const size_t first = size_t(begin);
    platform::Slices::run(size_t(end - begin), slices(end - begin), [&](size_t from, size_t to, size_t slice) {
        // Lives for the whole loop, so it spans the changes to all files of its slice.
        const ZORAudioFile::StatusBatch statuses;
        for (size_t i = first + from; i < first + to; ++i)
            work(*files.at(qsizetype(i)), qsizetype(i), slice);
    });
}

void ZORFileSlices::forEach(const QList<ZORAudioFilePtr>& files,
                            const std::function<void(ZORAudioFile&, qsizetype)>& work)
{
    forEachInSlice(files, [&work](ZORAudioFile& file, qsizetype index, size_t) { work(file, index); });
}

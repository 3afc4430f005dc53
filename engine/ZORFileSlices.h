#pragma once

#include "engine/ZORAudioFile.h"

#include <QList>

#include <functional>

// Edits of many files at once, for the main thread: the files are cut into slices that run
// on threads of their own while the caller waits, so that the files are still used by one
// thread at a time. Each slice's status notifications are queued together.
namespace ZORFileSlices {

// work(file, its index in files) for every file, each file in one slice only; work must touch
// nothing but its file. Few files run on this thread alone.
void forEach(const QList<ZORAudioFilePtr>& files, const std::function<void(ZORAudioFile&, qsizetype)>& work);

// How many slices forEachInSlice() cuts that many files into.
size_t slices(qsizetype files);
// The same as forEach(), work also told the number of its slice (below slices(files.size())),
// so that each slice can gather what it sees on its own; a slice's files are in their order.
void forEachInSlice(const QList<ZORAudioFilePtr>& files,
                    const std::function<void(ZORAudioFile&, qsizetype, size_t)>& work);
// The same over the files from begin to end only, in slices(end - begin) slices; work is told
// each file's index in files.
void forEachInSlice(const QList<ZORAudioFilePtr>& files, qsizetype begin, qsizetype end,
                    const std::function<void(ZORAudioFile&, qsizetype, size_t)>& work);

} // namespace ZORFileSlices

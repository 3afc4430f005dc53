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

} // namespace ZORFileSlices

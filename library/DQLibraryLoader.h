#pragma once

#include "engine/ZORAudioFile.h"
#include "library/DQLibrarySortIndex.h"
#include "library/DQPathSet.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

// The load thread: expands files and folders into file paths, reads each new file's tags and
// hands the files to the main thread in batches.
class DQLibraryLoader {
public:
    using Factory = std::function<ZORAudioFilePtr(const QString& path)>;

    // A batch holds at most this many files, so that the main thread takes them in short steps
    // however fast they are read.
    static constexpr qsizetype BatchFiles = 1024;

    // Files read since the previous batch, with the load's progress after the last of them,
    // and the files left out because they are of a kind that cannot be edited, each with why.
    struct Batch {
        QList<ZORAudioFilePtr> files;
        // The sort values of each file, read by the thread that read the file.
        DQSortKeyReader::Values sortValues;
        QStringList refused;
        double progress = 0;
        QString lastPath;
        // How many more files the load may still hand over, so that room for them is made once.
        qsizetype toCome = 0;
    };

    // Each runs on the main thread, in the order the load thread sent them.
    struct Callbacks {
        std::function<void(const QString& folder)> folderFound;
        // May take what the batch holds.
        std::function<void(Batch& batch)> filesLoaded;
        std::function<void(qsizetype duplicates)> finished;
    };

    // Each folder (also one reached through a link) gives its audio files, recursively, in
    // natural name order; any other path that exists stays as it is (one that is no regular
    // file is refused when its turn comes). folderFound is called on this thread.
    static QStringList expandPaths(const QStringList& paths, const std::function<void(const QString&)>& folderFound);

    // Starts a load on a worker. Paths in `listed` (the library when the load started) and
    // repeats within the load count as duplicates. `canceled`, which the quit sets too, is read
    // before each file; the callbacks are dropped once `receiver` is gone or the quit began.
    // Each file's sort values in the columns of sortKeys are read as soon as the file is.
    // The files reach filesLoaded in the order of paths, a folder's as expandPaths() lists
    // them, however many readers (readers; 0 for the default) read them at once.
    static void start(const QStringList& paths, const DQPathSet& listed, std::shared_ptr<std::atomic<bool>> canceled,
                      Factory factory, QObject* receiver, Callbacks callbacks,
                      DQSortKeyReader sortKeys = DQSortKeyReader(), int readers = 0);

private:
    static void run(const QStringList& paths, DQPathSet listed, const std::shared_ptr<std::atomic<bool>>& canceled,
                    const Factory& factory, const DQSortKeyReader& sortKeys, int readers,
                    const std::function<void(std::function<void()>)>& toMain, const Callbacks& callbacks);
};

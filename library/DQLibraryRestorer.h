#pragma once

#include "engine/ZORAudioFile.h"
#include "platform/core/Workers.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

// Restores files from disk: each file is read again into a fresh object of its class, as the
// load reads it, and the main thread hands each read to its file (ZORAudioFile::adoptRead()),
// so that everything that holds the file sees the values on disk. Many files are read on
// workers and taken over in batches.
class DQLibraryRestorer {
public:
    using Files = QList<ZORAudioFilePtr>;

    // A file and the read of it that it is to take; with a revision, only while the file is
    // still at it, so that an edit made since the read is not thrown away.
    struct Read {
        ZORAudioFilePtr file;
        ZORAudioFilePtr fresh;
        std::optional<quint64> revision = {};
    };

    // Each runs on the main thread: the job's progress after a batch was taken, and its end
    // with the number of files restored.
    struct Callbacks {
        std::function<void(double progress, const QString& lastPath)> progressed;
        std::function<void(qint64 restored)> finished;
    };

    DQLibraryRestorer() = delete;

    // The dirty ones among files, in order.
    static Files dirtyFiles(const Files& files);
    // A fresh read of the file at path, whatever is there now; a damaged file is reported as
    // the load reports it. Any thread.
    static ZORAudioFilePtr readAgain(const QString& path);
    // A read of the file at its path, at the file's revision, where its values, custom and URL
    // tags or number of pictures differ from the file's (another program changed the file
    // meanwhile); none where they agree or the file now reads as damaged. Nothing may change
    // the file meanwhile. Any thread.
    static std::optional<Read> readIfDiffering(const ZORAudioFilePtr& file);
    // Hands each read to its file; answers how many took it. Main thread.
    static qint64 adopt(const QList<Read>& reads);
    // Reads the files again on this thread and hands the reads over; answers how many took
    // them. Main thread.
    static qint64 restoreNow(const Files& files);
    // Reads the files again on workers; the main thread takes the reads in batches. canceled
    // (which the quit sets too) is read before each file and before each batch is taken: the
    // files not taken by then keep their state. The callbacks are dropped once receiver is gone
    // or the quit began.
    static void start(const Files& files, platform::Workers::CancelFlag canceled, QObject* receiver,
                      Callbacks callbacks);
};

/*
 * Reads audio files again from disk and hands the fresh objects to the files already in use,
 * counting how many accept them. Reading and adopting are separate steps: reading may run on a
 * worker, while adopting asserts the main thread. The blocking path does both in one call. The
 * background path reads through an ordered reader, gathers the results into batches and posts each
 * batch to the main thread, followed by a closing call that reports the total.
 */
#include "library/DQLibraryRestorer.h"

#include "engine/ZORAudioFileMgr.h"
#include "library/DQLibraryOrderedReader.h"
#include "platform/core/DQLog.h"
#include "platform/core/Dispatch.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <utility>

namespace {

// How much reading is gathered before the reads cross to the main thread.
constexpr qint64 kBatchMilliseconds = 50;

// Reads gathered on the worker, with the progress and path of the newest one, so one crossing
// reports for them all.
struct Batch {
    QList<DQLibraryRestorer::Read> reads;
    double progress = 0;
    QString lastPath;
};

} // namespace

DQLibraryRestorer::Files DQLibraryRestorer::dirtyFiles(const Files& files)
{
    Files dirty;
    for (const ZORAudioFilePtr& file : files) {
        if (file->isDirty())
            dirty.append(file);
    }
    return dirty;
}

// The object comes back even when damaged, after the error is logged, so callers that must not use
// such a read check damage() themselves.
ZORAudioFilePtr DQLibraryRestorer::readAgain(const QString& path)
{
    DQError error;
    ZORAudioFilePtr fresh = ZORAudioFileMgr::readAudioFileAgain(path, &error);
    if (fresh->damage())
        qCWarning(DQLog).noquote() << error.description;
    return fresh;
}

std::optional<DQLibraryRestorer::Read> DQLibraryRestorer::readIfDiffering(const ZORAudioFilePtr& file)
{
    // Taken before the disk is read, so an edit made after this point leaves the file at another
    // revision and adopt() skips the read.
    const quint64 revision = file->valuesRevision();
    ZORAudioFilePtr fresh = readAgain(file->filePath());
    if (fresh->damage())
        return std::nullopt;
    // Pictures are compared by number alone: one picture swapped for another, with equal tags,
    // counts as no difference.
    if (fresh->dicReadInfo() == file->dicReadInfo() && fresh->dicCustomTags() == file->dicCustomTags()
        && fresh->dicURLCustomTags() == file->dicURLCustomTags()
        && fresh->albumImgs().size() == file->albumImgs().size())
        return std::nullopt;
    return Read{file, std::move(fresh), revision};
}

qint64 DQLibraryRestorer::adopt(const QList<Read>& reads)
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    // The files' status changes reach the window together.
    const ZORAudioFile::StatusBatch statuses;
    qint64 adopted = 0;
    for (const Read& read : reads) {
        // A read made at revision 7 is skipped once its file is at 8; a read without a revision is
        // always offered.
        if (read.revision && read.file->valuesRevision() != *read.revision)
            continue;
        adopted += read.file->adoptRead(*read.fresh) ? 1 : 0;
    }
    return adopted;
}

qint64 DQLibraryRestorer::restoreNow(const Files& files)
{
    QList<Read> reads;
    for (const ZORAudioFilePtr& file : files)
        reads.append({file, readAgain(file->filePath())});
    return adopt(reads);
}

void DQLibraryRestorer::start(const Files& files, platform::Workers::CancelFlag canceled, QObject* receiver,
                              Callbacks callbacks)
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    // Checked inside the posted call, on the main thread. Once the receiver is gone the whole call
    // is dropped, so a waiting batch is not adopted either.
    QPointer<QObject> alive(receiver);
    const auto toMain = [alive](std::function<void()> fn) {
        platform::Dispatch::mainAsync([alive, fn = std::move(fn)] {
            if (alive && !platform::Workers::isQuitting())
                fn();
        });
    };
    // The paths are taken here, where the files live; the workers only read the disk.
    QStringList paths;
    for (const ZORAudioFilePtr& file : files)
        paths.append(file->filePath());
    // Shared by the batches and the closing call, which touch it on the main thread only, so it
    // needs no lock.
    auto restored = std::make_shared<qint64>(0);
    const auto take = [canceled, restored, progressed = callbacks.progressed](Batch& batch) {
        if (!canceled->load()) {
            *restored += adopt(batch.reads);
            if (progressed)
                progressed(batch.progress, batch.lastPath);
        }
        // The reads now hold the files' old values: they are freed on a worker.
        auto old = std::make_shared<QList<Read>>(std::exchange(batch.reads, {}));
        // Clearing the list on the worker leaves an empty one, whichever thread drops the last
        // reference.
        platform::Workers::start([old] { old->clear(); });
    };
    // Not tied to canceled: a canceled job still reports the files restored before it stopped.
    const auto finish = [restored, finished = callbacks.finished] {
        if (finished)
            finished(*restored);
    };
    platform::Workers::start(
        [files, paths, canceled, toMain, take, finish] {
            const auto stopped = [&] { return canceled->load() || platform::Workers::isQuitting(); };
            DQLibraryOrderedReader reader(paths.size(), [&](qsizetype slot) -> std::optional<ZORAudioFilePtr> {
                if (stopped())
                    return std::nullopt;
                return readAgain(paths.at(slot));
            });
            Batch batch;
            QElapsedTimer sinceBatch;
            sinceBatch.start();
            const auto send = [&] {
                if (batch.reads.isEmpty())
                    return;
                toMain([take, batch = std::move(batch)]() mutable { take(batch); });
                batch = Batch();
                sinceBatch.restart();
            };
            for (qsizetype i = 0; i < paths.size(); ++i) {
                std::optional<ZORAudioFilePtr> fresh = reader.take(i);
                if (!fresh)
                    break;
                batch.reads.append({files.at(i), std::move(*fresh)});
                // Counts files read, not files adopted: after the second of eight it is 0.25.
                batch.progress = double(i + 1) / double(paths.size());
                batch.lastPath = paths.at(i);
                // Looked at only after a file arrives, so a slow read can make a batch span more
                // than the interval.
                if (sinceBatch.elapsed() >= kBatchMilliseconds)
                    send();
            }
            reader.stop();
            // Sends what the interval had not yet released, ahead of the closing call so that its
            // reads are in the total.
            send();
            toMain(finish);
        },
        canceled);
}

#include "library/DQLibraryLoader.h"

#include "DQBaseCore/Classes/GlobalFun.h"
#include "engine/ZORAudioFileMgr.h"
#include "library/DQLibraryOrderedReader.h"
#include "platform/core/DQLocalizedString.h"
#include "platform/core/DQLog.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Workers.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include <sys/stat.h>

namespace {

// How much reading is gathered before the files cross to the main thread.
constexpr qint64 kBatchMilliseconds = 50;

enum class PathKind { Missing, Folder, File, Special };

// Links are followed, so a link to a folder is expanded like the folder. Anything that is
// neither a folder nor a regular file (a pipe, a socket, a device, or a link to one) is
// special: opening or reading it could hold the load for good.
PathKind pathKind(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    if (::lstat(native.constData(), &info) != 0) {
        qCDebug(DQLog) << "lstat error" << path << std::strerror(errno);
        return PathKind::Missing;
    }
    if (S_ISLNK(info.st_mode) && ::stat(native.constData(), &info) != 0)
        return PathKind::Missing;
    if (S_ISDIR(info.st_mode))
        return PathKind::Folder;
    return S_ISREG(info.st_mode) ? PathKind::File : PathKind::Special;
}

} // namespace

QStringList DQLibraryLoader::expandPaths(const QStringList& paths, const std::function<void(const QString&)>& folderFound)
{
    QStringList expanded;
    for (const QString& path : paths) {
        switch (pathKind(path)) {
        case PathKind::Folder:
            expanded.append(GlobalFun::fileListAtDirenctory(path, ZORAudioFileMgr::audioExtensions()));
            folderFound(path);
            break;
        case PathKind::File:
        case PathKind::Special:
            // A special file is named and left out when its turn comes.
            expanded.append(path);
            break;
        case PathKind::Missing:
            break;
        }
    }
    return expanded;
}

void DQLibraryLoader::start(const QStringList& paths, const DQPathSet& listed,
                            std::shared_ptr<std::atomic<bool>> canceled, Factory factory, QObject* receiver,
                            Callbacks callbacks, DQSortKeyReader sortKeys, int readers)
{
    QPointer<QObject> alive(receiver);
    // What reaches the main thread while the quit waits for the load would only tell a
    // closing window of files it no longer shows.
    auto toMain = [alive](std::function<void()> fn) {
        platform::Dispatch::mainAsync([alive, fn = std::move(fn)] {
            if (alive && !platform::Workers::isQuitting())
                fn();
        });
    };
    // The load's copy of the listed paths is its own once it adds to it, and the task keeps none,
    // so the main thread's next insert never copies them.
    platform::Workers::start(
        [=, listed = listed]() mutable {
            run(paths, std::move(listed), canceled, factory, sortKeys, readers, toMain, callbacks);
        },
        canceled);
}

void DQLibraryLoader::run(const QStringList& paths, DQPathSet listed,
                          const std::shared_ptr<std::atomic<bool>>& canceled, const Factory& factory,
                          const DQSortKeyReader& sortKeys, int readers,
                          const std::function<void(std::function<void()>)>& toMain, const Callbacks& callbacks)
{
    const QStringList expanded = expandPaths(paths, [&](const QString& folder) {
        toMain([folderFound = callbacks.folderFound, folder] { folderFound(folder); });
    });
    // A cancel pressed while folders were being expanded is not honoured; the quit is.
    canceled->store(false);
    const auto stopped = [&] { return canceled->load() || platform::Workers::isQuitting(); };

    // The first occurrence of each path not listed yet is read; every other one is a duplicate.
    QList<qsizetype> toRead;
    QList<qsizetype> slotOf(expanded.size(), -1);
    for (qsizetype i = 0; i < expanded.size(); ++i) {
        if (listed.contains(expanded[i]))
            continue;
        listed.insert(expanded[i]);
        slotOf[i] = toRead.size();
        toRead.append(i);
    }
    // Written by the reader's workers, one slot each, and read once the slot is taken.
    std::vector<QString> refusals(static_cast<size_t>(toRead.size()));
    std::vector<DQSortKeyReader::FileValues> sortValues(static_cast<size_t>(toRead.size()));
    DQLibraryOrderedReader reader(
        toRead.size(),
        [&](qsizetype slot) -> std::optional<ZORAudioFilePtr> {
            if (stopped())
                return std::nullopt;
            const QString& path = expanded[toRead[slot]];
            if (pathKind(path) == PathKind::Special) {
                refusals[static_cast<size_t>(slot)]
                    = DQLocalizedFormat(QStringLiteral("NotRegularFileTip"), {QFileInfo(path).fileName()});
                return ZORAudioFilePtr();
            }
            // A file the engine would read as empty and could never save is not listed at all.
            if (const std::optional<ZORAudioFileMgr::Uneditable> uneditable
                = ZORAudioFileMgr::uneditableKindOfFile(path)) {
                const QString name = QFileInfo(path).fileName();
                refusals[static_cast<size_t>(slot)] = uneditable->kind
                    ? DQLocalizedFormat(QStringLiteral("UneditableFileTip"), {name, *uneditable->kind})
                    : DQLocalizedFormat(QStringLiteral("UnlistedNameFileTip"), {name});
                return ZORAudioFilePtr();
            }
            ZORAudioFilePtr file = factory(path);
            // Read while this thread holds the file alone, so that the main thread need not.
            if (file)
                sortValues[static_cast<size_t>(slot)] = sortKeys.read(*file);
            return file;
        },
        readers);

    qsizetype duplicates = 0;
    Batch batch;
    QElapsedTimer sinceBatch;
    sinceBatch.start();
    // Batches sent and not yet taken (or dropped) by the main thread. Queued batches would all
    // be taken in one go, so a load that reads faster than the main thread takes its files
    // sends the next only once the last is gone.
    auto unTaken = std::make_shared<std::atomic<int>>(0);
    const auto sendBatch = [&] {
        if (batch.files.isEmpty() && batch.refused.isEmpty())
            return;
        ++*unTaken;
        const std::shared_ptr<void> taken(nullptr, [unTaken](void*) { --*unTaken; });
        // The batch counts as taken once the main thread's turn is over, painting and timers
        // too, so that the next one never runs in the same turn.
        toMain([filesLoaded = callbacks.filesLoaded, batch = std::move(batch), taken]() mutable {
            filesLoaded(batch);
            platform::Dispatch::afterTurn([taken] {});
        });
        batch = Batch();
        sinceBatch.restart();
    };
    const auto waitForMain = [&] {
        while (unTaken->load() > 0 && !stopped())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    for (qsizetype i = 0; i < expanded.size(); ++i) {
        if (stopped())
            break;
        const QString& path = expanded[i];
        if (slotOf[i] < 0) {
            qCDebug(DQLog) << "already exsist...";
            ++duplicates;
            continue;
        }
        std::optional<ZORAudioFilePtr> file = reader.take(slotOf[i]);
        if (!file)
            break;
        batch.progress = static_cast<double>(i + 1) / static_cast<double>(expanded.size());
        batch.lastPath = path;
        batch.toCome = toRead.size() - slotOf[i] - 1;
        if (!*file) {
            qCDebug(DQLog).noquote() << QStringLiteral("load %1 failed!").arg(path);
            if (const QString& refusal = refusals[static_cast<size_t>(slotOf[i])]; !refusal.isEmpty())
                batch.refused.append(refusal);
            continue;
        }
        batch.files.append(std::move(*file));
        batch.sortValues.append(std::move(sortValues[static_cast<size_t>(slotOf[i])]));
        const bool full = batch.files.size() >= BatchFiles;
        if (full)
            waitForMain();
        if (full || (sinceBatch.elapsed() >= kBatchMilliseconds && unTaken->load() == 0))
            sendBatch();
    }
    reader.stop();
    waitForMain();
    // The last files and the end arrive in one step, so that nothing sees them listed while
    // the load still seems under way.
    toMain([filesLoaded = callbacks.filesLoaded, finished = callbacks.finished, batch = std::move(batch),
            duplicates]() mutable {
        if (!batch.files.isEmpty() || !batch.refused.isEmpty())
            filesLoaded(batch);
        finished(duplicates);
    });
}

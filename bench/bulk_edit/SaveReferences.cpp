/*
 * Measures what other ways of saving the same album change cost, and prints Save All's time
 * against them. Each measurement gets newly made copies in a temporary folder, and making them
 * stays outside the timed part. The disk floor and the TagLib loop run in this process through
 * timed(), while kid3-cli runs as a child process for each folder. A failed file operation, TagLib
 * save or kid3-cli run ends the process through qFatal, so no figure comes from partial work.
 * reportSaveAll() then turns the times into ratios and a verdict.
 */
#include "bench/bulk_edit/SaveReferences.h"

#include "engine/save/ZORSaveGroup.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <taglib/fileref.h>
#include <taglib/tag.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The highest accepted ratio of Save All's time to the TagLib loop's; exactly 1.3 still passes.
constexpr double TagLibTarget = 1.3;

// Runs step(path) for every path on the given number of threads; the milliseconds it took.
double timed(const QStringList& paths, int threads, const std::function<void(const QByteArray& path)>& step)
{
    // The threads share this counter, and fetch_add gives each index to one of them, so a slow
    // file does not hold up the others' work. Every thread stops at its first index past the end:
    // three paths on two threads leave the counter at 5.
    std::atomic<qsizetype> next{0};
    const auto work = [&] {
        for (qsizetype i; (i = next.fetch_add(1)) < paths.size();)
            step(QFile::encodeName(paths.at(i)));
    };
    QElapsedTimer timer;
    // The clock starts before the threads do, so starting and joining them is part of the time.
    timer.start();
    std::vector<std::thread> others;
    // Counts from 1 because the calling thread works too; with threads = 1 none is started.
    for (int i = 1; i < threads; ++i)
        others.emplace_back(work);
    work();
    // The threads use next and step by reference, so they must end before this function returns,
    // and the time must cover the last file.
    for (std::thread& thread : others)
        thread.join();
    return timer.nsecsElapsed() / 1e6;
}

// The least a save of each file costs the disk: its first page written again as it is, and
// synced.
void rewriteAndSync(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC);
    char page[4096];
    // Only the bytes read are written back, so a file shorter than a page keeps its size and
    // content. An empty file reads as 0 and counts as a failure.
    const ssize_t read = fd < 0 ? -1 : ::pread(fd, page, sizeof page, 0);
    if (read <= 0 || ::pwrite(fd, page, size_t(read), 0) != read || ::fdatasync(fd) != 0)
        qFatal("cannot rewrite %s", path.constData());
    ::close(fd);
}

double floorOf(const QStringList& paths, int threads)
{
    return timed(paths, threads, rewriteAndSync);
}

double tagLibLoop(const QStringList& paths, const QString& album)
{
    const TagLib::String value(album.toStdString(), TagLib::String::UTF8);
    return timed(paths, 1, [&value](const QByteArray& path) {
        // The false skips reading the audio properties, which a change of album does not need.
        TagLib::FileRef file(path.constData(), false);
        if (file.isNull())
            qFatal("TagLib cannot open %s", path.constData());
        file.tag()->setAlbum(value);
        if (!file.save())
            qFatal("TagLib cannot save %s", path.constData());
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || ::fsync(fd) != 0)
            qFatal("cannot sync %s", path.constData());
        ::close(fd);
    });
}

// kid3-cli takes a folder at a time, and slows down past a few thousand files in one (50,000
// took more than ten minutes): it is given its files in folders of this many.
constexpr int Kid3FolderSize = 999;

// kid3-cli with the commands on count copies of the library's files, one folder after
// another; its wall time.
double kid3(const QString& program, int count, const FileMaker& makeFiles, const QStringList& commands)
{
    const QTemporaryDir folder;
    QStringList folders;
    // The last folder takes the rest: 2,000 files go into folders of 999, 999 and 2, named 0, 999
    // and 1998.
    for (int made = 0; made < count; made += Kid3FolderSize) {
        folders << folder.path() + QStringLiteral("/%1").arg(made);
        if (!QDir().mkpath(folders.last()))
            qFatal("cannot make %s", qPrintable(folders.last()));
        makeFiles(folders.last(), std::min(Kid3FolderSize, count - made));
    }
    QStringList arguments;
    for (const QString& command : commands)
        arguments << QStringLiteral("-c") << command;
    // Started once all copies are made, so the time holds only the kid3-cli runs.
    QElapsedTimer timer;
    timer.start();
    // One process per folder, each awaited before the next starts. Its start-up counts each time:
    // three starts for 2,000 files.
    for (const QString& one : std::as_const(folders)) {
        QProcess process;
        // Errors reach the terminal, while ordinary output stays in the process object and out of
        // the report.
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(program, arguments + QStringList{one});
        // The wait has no time limit, since a large folder may take longer than the default 30
        // seconds. A program that cannot be started fails here too.
        if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            qFatal("kid3-cli failed");
    }
    return timer.nsecsElapsed() / 1e6;
}

QString ms(double value)
{
    return QString::number(value, 'f', 1) + QStringLiteral(" ms");
}

QString perFile(double value, int count)
{
    // Milliseconds times 1000 over the count: 250 ms for 1,000 files is 250 us per file. The count
    // must not be zero.
    return QString::number(value * 1000 / count, 'f', 0) + QStringLiteral(" us per file");
}

} // namespace

SaveReferences measureSaveReferences(int count, const QString& album, const FileMaker& makeFiles)
{
    SaveReferences references;
    references.count = count;
    // The folder lives until measure returns and is then deleted with its files, so no measurement
    // sees files that an earlier one has changed.
    const auto onCopies = [&](const std::function<double(const QStringList& paths)>& measure) {
        const QTemporaryDir folder;
        return measure(makeFiles(folder.path(), count));
    };
    references.floorMs = onCopies([](const QStringList& paths) { return floorOf(paths, 1); });
    references.parallelFloorMs = onCopies([](const QStringList& paths) { return floorOf(paths, ZORSaveGroup::defaultWidth()); });
    references.tagLibMs = onCopies([&album](const QStringList& paths) { return tagLibLoop(paths, album); });
    const QString program = QStandardPaths::findExecutable(QStringLiteral("kid3-cli"));
    // Both kid3 figures are set here or neither is, and reportSaveAll() relies on that when it
    // tests only kid3Ms.
    if (!program.isEmpty()) {
        references.kid3Ms = kid3(program, count, makeFiles,
                                 {QStringLiteral("select all"), QStringLiteral("set album '%1'").arg(album), QStringLiteral("save")});
        // The same run without the edit and the save, on copies of its own, to be subtracted from
        // the whole.
        references.kid3ReadMs = kid3(program, count, makeFiles, {QStringLiteral("select all")});
    }
    return references;
}

bool reportSaveAll(QTextStream& out, double saveAllMs, const SaveReferences& references)
{
    const int count = references.count;
    out << "  save all " << ms(saveAllMs) << ", " << perFile(saveAllMs, count) << "\n";
    out << "  floor (one data sync per file): one thread " << ms(references.floorMs) << ", "
        << perFile(references.floorMs, count) << "; " << ZORSaveGroup::defaultWidth() << " threads "
        << ms(references.parallelFloorMs) << ", " << perFile(references.parallelFloorMs, count) << "\n";
    const double tagLib = saveAllMs / references.tagLibMs;
    out << "  bare TagLib + fsync, one thread: " << ms(references.tagLibMs) << "; save all / it "
        << QString::number(tagLib, 'f', 2) << " (target <= " << TagLibTarget << ")\n";
    out << "  save all / floor: one thread " << QString::number(saveAllMs / references.floorMs, 'f', 2) << ", "
        << ZORSaveGroup::defaultWidth() << " threads " << QString::number(saveAllMs / references.parallelFloorMs, 'f', 2)
        << "\n";
    // The unrounded ratio is judged: 1.304 is printed as 1.30 and still misses the target.
    bool met = tagLib <= TagLibTarget;
    if (references.kid3Ms) {
        const double kid3 = saveAllMs / *references.kid3Ms;
        // With 900 ms in all and 300 ms of reading, the save alone is 600 ms. This figure is only
        // printed; the verdict uses the whole time.
        const double kid3Save = *references.kid3Ms - *references.kid3ReadMs;
        out << "  kid3-cli: " << ms(*references.kid3Ms) << " (of which reading " << ms(*references.kid3ReadMs)
            << "); save all / it " << QString::number(kid3, 'f', 2) << " (target < 1), / its save alone "
            << QString::number(saveAllMs / kid3Save, 'f', 2) << "\n";
        met = met && kid3 < 1;
    } else {
        out << "  kid3-cli is not installed\n";
        // Without kid3-cli its target cannot be shown to be met, so the answer is false even when
        // the TagLib target was met.
        met = false;
    }
    return met;
}

#include "engine/save/ZORSafeSave.h"

#include "engine/ZORASFHeader.h"
#include "engine/save/ZORAudioDataLayout.h"
#include "engine/save/ZORFileIO.h"
#include "engine/save/ZOROggHeaders.h"
#include "engine/save/ZORRecordingStream.h"
#include "engine/save/ZORSaveGroup.h"
#include "engine/save/ZORSaveJournal.h"
#include "engine/save/ZORSaveWatch.h"
#include "platform/core/Workers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>

#include <taglib/asffile.h>
#include <taglib/audioproperties.h>
#include <taglib/fileref.h>
#include <taglib/mpegfile.h>
#include <taglib/oggfile.h>
#include <taglib/trueaudiofile.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

const QString ZORSafeSave::ErrorDomain = QStringLiteral("ZORSafeSave");

namespace {

using Clock = std::chrono::steady_clock;
using Range = ZORAudioDataLayout::Range;
using ZORFileIO::FileHandle;
using ZORFileIO::readAt;
using ZORFileIO::writeAt;

constexpr int LengthToleranceMs = 2;
constexpr int BitrateToleranceKbps = 1;
constexpr qsizetype FileNameMax = 255;
constexpr qint64 BufferSize = 1 << 20;
const QString WorkingMark = QStringLiteral(".orrelby-save-");
// The length of the random part mkostemps() gives a name.
constexpr qsizetype MadeTagLength = 6;

std::function<bool(ZORSafeSave::Stage, int)>& stageHook()
{
    static std::function<bool(ZORSafeSave::Stage, int)> hook;
    return hook;
}

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

QString quoted(const QString& path)
{
    return QStringLiteral("“%1”").arg(QFileInfo(path).fileName());
}

QString systemError(int code)
{
    char buffer[256];
    return QString::fromLocal8Bit(::strerror_r(code, buffer, sizeof buffer));
}

// Copies bytes from one file to another in the kernel where it can, else through a buffer;
// errno tells why it failed.
bool copyRange(int from, qint64 fromOffset, int to, qint64 toOffset, qint64 size)
{
    while (size > 0) {
        loff_t in = fromOffset, out = toOffset;
        const ssize_t copied = ::copy_file_range(from, &in, to, &out, size_t(size), 0);
        if (copied < 0 && errno == EINTR)
            continue;
        if (copied <= 0)
            break;
        fromOffset += copied;
        toOffset += copied;
        size -= copied;
    }
    QByteArray buffer(std::min(size, BufferSize), Qt::Uninitialized);
    while (size > 0) {
        const qint64 part = std::min<qint64>(buffer.size(), size);
        if (readAt(from, buffer.data(), part, fromOffset) != part)
            return false;
        if (!writeAt(to, buffer.constData(), part, toOffset))
            return false;
        fromOffset += part;
        toOffset += part;
        size -= part;
    }
    return true;
}

// Gives the copy the replaced file's owner and group; 0, or the errno it failed with (EPERM
// where the saver may not: only a privileged one gives a file away, and to a group it is not
// in; EINVAL where the owner has no number in the saver's user namespace).
int keepOwner(int fd, const struct stat& original)
{
    return ::fchown(fd, original.st_uid, original.st_gid) == 0 ? 0 : errno;
}

// What a copy could not take over from the file: its owner where that is someone else, else
// its group.
QString unkeptOwnership(const struct stat& original)
{
    char buffer[1024];
    if (original.st_uid != ::geteuid()) {
        struct passwd entry {};
        struct passwd* found = nullptr;
        ::getpwuid_r(original.st_uid, &entry, buffer, sizeof buffer, &found);
        return QStringLiteral("a copy of it could not be given its owner (%1)")
            .arg(found ? QString::fromLocal8Bit(found->pw_name) : QStringLiteral("user %1").arg(original.st_uid));
    }
    struct group entry {};
    struct group* found = nullptr;
    ::getgrgid_r(original.st_gid, &entry, buffer, sizeof buffer, &found);
    return QStringLiteral("a copy of it could not be given its group (%1)")
        .arg(found ? QString::fromLocal8Bit(found->gr_name) : QStringLiteral("group %1").arg(original.st_gid));
}

void syncFolder(const QString& folder)
{
    const FileHandle handle(::open(encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!handle.isOpen() || !ZORFileIO::sync(handle.fd(), ZORFileIO::SyncFor::Folder, false))
        qWarning("The folder %s could not be synced: %s", qPrintable(folder), qPrintable(systemError(errno)));
}

// ---- Leftovers: every folder a save writes into is noted once, so that the next start
// can look there for what a killed save left.

QString notedFoldersPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Orrelby/save-folders");
}

QMutex& notedMutex()
{
    static QMutex mutex;
    return mutex;
}

QSet<QString>& notedFolders()
{
    static QSet<QString> folders;
    return folders;
}

void noteFolder(const QString& folder)
{
    const QMutexLocker lock(&notedMutex());
    if (notedFolders().contains(folder))
        return;
    const QString path = notedFoldersPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    const FileHandle list(::open(encoded(path).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600));
    const QByteArray line = encoded(folder) + '\n';
    if (!list.isOpen() || !writeAt(list.fd(), line.constData(), line.size(), 0)
        || !ZORFileIO::sync(list.fd(), ZORFileIO::SyncFor::Folder, false)) {
        qWarning("The save into %s could not be noted: %s", qPrintable(folder), qPrintable(systemError(errno)));
        return;
    }
    notedFolders().insert(folder);
}

// Working copies are named after the file and carry their own inode number, so that a
// user's file that merely looks like one is never taken for ours.
QString workingName(const QString& baseName, const QString& suffix, const QString& tag)
{
    const QString tail = suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
    QString base = baseName;
    QString name;
    do {
        name = QLatin1Char('.') + base + WorkingMark + tag + tail;
        base.chop(1);
    } while (encoded(name).size() > FileNameMax && !base.isEmpty());
    return name;
}

QString inodeTag(const struct stat& status)
{
    return QString::number(quint64(status.st_ino), 16);
}

// A working copy is ours when it carries its own inode number. One still under the name it
// was made with, where the file system makes no nameless file, is taken for ours only while
// it is empty: a killed save left it before writing into it, and it holds nothing of anyone's.
bool isOurWorkingCopy(const QString& folder, const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^\\..*\\.orrelby-save-([0-9A-Za-z]+)(\\.[^.]*)?$"));
    const QRegularExpressionMatch match = pattern.match(name);
    struct stat status {};
    if (!match.hasMatch() || ::lstat(encoded(folder + QLatin1Char('/') + name).constData(), &status) != 0
        || !S_ISREG(status.st_mode))
        return false;
    const QString tag = match.captured(1);
    return tag == inodeTag(status) || (tag.size() == MadeTagLength && status.st_size == 0);
}

// A new working copy beside the file. It has no name in the folder until it is about to
// replace the file, so that a save that gives up leaves nothing there, even where the folder
// stopped taking changes meanwhile; a save killed once it is named leaves one named after its
// inode, which recovery can tell for ours. Where the file system makes no nameless file, it is
// made under a name of its own at once and then named so; one that cannot be removed again is
// at least emptied.
class WorkingCopy {
public:
    WorkingCopy() = default;
    ~WorkingCopy()
    {
        if (!m_link.isEmpty())
            ::unlink(encoded(m_link).constData());
        if (!m_path.isEmpty() && ::unlink(encoded(m_path).constData()) != 0 && m_fd >= 0)
            static_cast<void>(::ftruncate(m_fd, 0));
        if (m_fd >= 0)
            ::close(m_fd);
    }
    WorkingCopy(const WorkingCopy&) = delete;
    WorkingCopy& operator=(const WorkingCopy&) = delete;

    // errno tells why it failed.
    bool create(const QString& folder, const QString& baseName, const QString& suffix)
    {
        m_folder = folder;
        m_baseName = baseName;
        m_suffix = suffix;
        m_fd = ZORFileIO::openNameless(encoded(folder));
        if (m_fd >= 0)
            return true;
        if (!ZORFileIO::namelessUnsupported(errno))
            return false;
        const QByteArray tail = suffix.isEmpty() ? QByteArray() : '.' + encoded(suffix);
        QByteArray path = encoded(folder + QLatin1Char('/') + workingName(baseName, suffix, QStringLiteral("XXXXXX")));
        m_fd = ::mkostemps(path.data(), int(tail.size()), O_CLOEXEC);
        if (m_fd < 0)
            return false;
        m_path = QFile::decodeName(path);
        struct stat status {};
        if (::fstat(m_fd, &status) != 0)
            return true;
        const QString named = namedAfter(status);
        if (::link(path.constData(), encoded(named).constData()) == 0) {
            ::unlink(path.constData());
            m_path = named;
        }
        return true;
    }

    // A path that opens the copy and ends as the file's name does, for readers that go by the
    // name: its own where it has one, else a link in the temporary folder. Empty, errno
    // telling why, where none can be made.
    QString readPath()
    {
        if (!m_path.isEmpty())
            return m_path;
        if (m_link.isEmpty()) {
            const QString link = QDir::tempPath()
                + QStringLiteral("/.orrelby-check-%1")
                      .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'))
                + (m_suffix.isEmpty() ? QString() : QLatin1Char('.') + m_suffix);
            const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_fd);
            if (::symlink(self.constData(), encoded(link).constData()) != 0)
                return {};
            m_link = link;
        }
        return m_link;
    }

    // Names it after its inode in its folder, where it has no name yet; errno tells why it
    // could not.
    bool name()
    {
        if (!m_path.isEmpty())
            return true;
        struct stat status {};
        if (::fstat(m_fd, &status) != 0)
            return false;
        const QString named = namedAfter(status);
        if (!ZORFileIO::giveName(m_fd, encoded(named)))
            return false;
        m_path = named;
        return true;
    }

    const QString& path() const { return m_path; }
    int fd() const { return m_fd; }
    void keep() { m_path.clear(); }

private:
    QString namedAfter(const struct stat& status) const
    {
        return m_folder + QLatin1Char('/') + workingName(m_baseName, m_suffix, inodeTag(status));
    }

    int m_fd = -1;
    QString m_folder;
    QString m_baseName;
    QString m_suffix;
    QString m_path; // its name in the folder, once it has one
    QString m_link;
};

// The new file's bytes from the recorded pieces and the original file.
class NewBytes {
public:
    NewBytes(const ZORRecordingStream& stream, int original)
        : m_stream(stream)
        , m_original(original)
    {
    }

    // Writes the new bytes [from, to) at the same offsets into fd; errno tells why it failed.
    bool writeRange(qint64 from, qint64 to, int fd) const
    {
        for (const ZORRecordingStream::Piece& piece : m_stream.pieces()) {
            const qint64 start = std::max(from, piece.start), end = std::min(to, piece.start + piece.length);
            if (start >= end)
                continue;
            const qint64 skip = start - piece.start;
            if (!piece.original) {
                if (!writeAt(fd, m_stream.writtenBytes(piece.source + skip), end - start, start))
                    return false;
            } else if (!copyRange(m_original, piece.source + skip, fd, start, end - start)) {
                return false;
            }
        }
        return true;
    }

private:
    const ZORRecordingStream& m_stream;
    int m_original;
};

// Syncs a file; 0, or the errno the sync failed with.
int synced(int fd, bool dataOnly) { return ZORFileIO::sync(fd, ZORFileIO::SyncFor::Data, dataOnly) ? 0 : errno; }

struct InPlaceRanges {
    QList<std::pair<qint64, qint64>> changed; // [start, end) of the new file
    QList<std::pair<qint64, qint64>> saved;   // offset and length in the old file
};

// Runs of differing bytes closer than this are written as one.
constexpr qint64 DifferenceGap = 64;
constexpr qint64 BlockSize = 4096;

// Adds the run [start, end) after the last one, joining them when at most gap bytes lie between.
void addRun(QList<std::pair<qint64, qint64>>& runs, qint64 start, qint64 end, qint64 gap)
{
    if (!runs.isEmpty() && runs.last().second + gap >= start)
        runs.last().second = end;
    else
        runs.append({start, end});
}

// Adds the runs of [start, start + size) where the new bytes differ from the old bytes at the
// same place; all of it where the old bytes cannot be read. The bytes are held against each
// other DifferenceGap at a time: a run starts and ends at a differing byte, and goes on over
// every stretch that holds a difference.
void addDifferences(QList<std::pair<qint64, qint64>>& changed, qint64 start, const char* now, qint64 size,
                    const ZORTagInventory::Reader& original)
{
    QByteArray before(size, Qt::Uninitialized);
    const qint64 read = std::max<qint64>(original(start, before.data(), size), 0);
    const auto same
        = [&](qint64 at, qint64 length) { return std::memcmp(now + at, before.constData() + at, size_t(length)) == 0; };
    qint64 at = 0;
    while (at < read) {
        const qint64 length = std::min(DifferenceGap, read - at);
        if (same(at, length)) {
            at += length;
            continue;
        }
        qint64 first = at;
        while (now[first] == before[first])
            ++first;
        qint64 end = at + length;
        while (end < read && !same(end, std::min(DifferenceGap, read - end)))
            end = std::min(end + DifferenceGap, read);
        qint64 last = end;
        while (now[last - 1] == before[last - 1])
            --last;
        addRun(changed, start + first, start + last, DifferenceGap);
        at = end;
    }
    if (read < size)
        addRun(changed, start + read, start + size, DifferenceGap);
}

// TagLib writes whole tags, most of whose bytes are what they were: only the bytes that
// differ from the old ones at the same place are written, and kept by the journal.
InPlaceRanges inPlaceRanges(const ZORRecordingStream& stream, const ZORTagInventory::Reader& original)
{
    InPlaceRanges ranges;
    const qint64 oldLength = stream.originalLength();
    QByteArray moved;
    for (const ZORRecordingStream::Piece& piece : stream.pieces()) {
        if (piece.original && piece.source == piece.start)
            continue;
        const qint64 overlap = std::clamp<qint64>(oldLength - piece.start, 0, piece.length);
        // Bytes that only moved may be all that follows the tags: they are compared a buffer
        // at a time, so that the memory a save takes does not grow with them.
        for (qint64 at = 0; at < overlap; at += BufferSize) {
            const qint64 size = std::min(BufferSize, overlap - at);
            const char* now = nullptr;
            if (!piece.original) {
                now = stream.writtenBytes(piece.source + at);
            } else {
                moved.resize(size);
                if (original(piece.source + at, moved.data(), size) == size)
                    now = moved.constData();
            }
            if (now)
                addDifferences(ranges.changed, piece.start + at, now, size, original);
            else
                addRun(ranges.changed, piece.start + at, piece.start + at + size, 0);
        }
        if (overlap < piece.length)
            addRun(ranges.changed, piece.start + overlap, piece.start + piece.length, 0);
    }
    // The disk writes whole blocks, so the journal keeps every block a write touches: a block
    // torn by a crash is put back whole.
    for (const auto& [start, end] : std::as_const(ranges.changed)) {
        const qint64 from = start / BlockSize * BlockSize;
        const qint64 to = std::min((end + BlockSize - 1) / BlockSize * BlockSize, oldLength);
        if (from >= to)
            continue;
        if (!ranges.saved.isEmpty() && ranges.saved.last().first + ranges.saved.last().second >= from)
            ranges.saved.last().second = to - ranges.saved.last().first;
        else
            ranges.saved.append({from, to - from});
    }
    if (stream.newLength() < oldLength) {
        const qint64 from = ranges.saved.isEmpty()
            ? stream.newLength()
            : std::max(stream.newLength(), ranges.saved.last().first + ranges.saved.last().second);
        if (from < oldLength)
            ranges.saved.append({from, oldLength - from});
    }
    return ranges;
}

// The parts an in-place write writes, each within a block and on one side of the old end,
// with their new bytes and the checksums of those: recovery rolls the journal back only while
// each sector of a part holds its new bytes or its old ones or, past the old end, the part
// holds its new bytes or nothing. Each part is written by one write, which a kill stops at a
// page's end at most, so past the old end a part is written whole or not at all.
QList<ZORSaveJournal::Written> writtenParts(const ZORRecordingStream& stream, const QList<std::pair<qint64, qint64>>& changed)
{
    QList<ZORSaveJournal::Written> parts;
    const qint64 oldLength = stream.originalLength();
    for (const auto& [start, end] : changed) {
        for (qint64 from = start; from < end;) {
            qint64 to = std::min(end, (from / BlockSize + 1) * BlockSize);
            if (from < oldLength && to > oldLength)
                to = oldLength;
            QByteArray bytes(to - from, Qt::Uninitialized);
            bytes.resize(stream.read(from, bytes.data(), bytes.size()));
            const quint64 checksum = ZORSaveJournal::checksum(bytes.constData(), bytes.size());
            parts.append({from, qint64(bytes.size()), checksum, std::move(bytes)});
            from = to;
        }
    }
    return parts;
}

// The layouts of the files saved since the start, by device and inode, so that saving a file
// again need not walk all its frames again.
class LayoutMemory {
public:
    std::optional<ZORAudioDataLayout> recall(const struct stat& status) const
    {
        const QMutexLocker lock(&m_mutex);
        const auto found = m_layouts.constFind(key(status));
        return found == m_layouts.cend() ? std::nullopt : std::optional<ZORAudioDataLayout>(*found);
    }
    // Only what a walk can take up again is kept.
    void keep(const struct stat& status, const ZORAudioDataLayout& layout)
    {
        if (layout.frameMarks.isEmpty())
            return;
        const QMutexLocker lock(&m_mutex);
        if (m_layouts.size() >= Kept)
            m_layouts.clear();
        m_layouts.insert(key(status), layout);
    }
    void forget(const struct stat& status)
    {
        const QMutexLocker lock(&m_mutex);
        m_layouts.remove(key(status));
    }

private:
    static constexpr qsizetype Kept = 256;
    static QPair<quint64, quint64> key(const struct stat& status) { return {quint64(status.st_dev), quint64(status.st_ino)}; }

    mutable QMutex m_mutex;
    QHash<QPair<quint64, quint64>, ZORAudioDataLayout> m_layouts;
};

LayoutMemory& layoutMemory()
{
    static LayoutMemory memory;
    return memory;
}

// Lets a journal go on a worker once its save has discarded it: the free mark is handed to
// the disk without the save waiting for it. A save of its own starts the worker while the
// disk takes the journal, so that waking it costs the save nothing, and the worker looks for
// the save's word instead of being woken again. Until the journal is handed over, and for
// good where the save ends otherwise, it is the save's alone.
class JournalRelease {
public:
    JournalRelease() = default;
    ~JournalRelease()
    {
        Word none = Word::None;
        m_handover->word.compare_exchange_strong(none, Word::Kept);
    }
    JournalRelease(const JournalRelease&) = delete;
    JournalRelease& operator=(const JournalRelease&) = delete;

    // Starts the worker, once.
    void start()
    {
        if (std::exchange(m_started, true))
            return;
        platform::Workers::start([handover = m_handover] {
            for (auto pause = std::chrono::microseconds(20); handover->word.load() == Word::None;
                 pause = std::min(pause * 2, std::chrono::microseconds(1000)))
                std::this_thread::sleep_for(pause);
            if (handover->word.load() == Word::Discarded) {
                handover->journal->release();
                handover->journal.reset();
            }
        });
    }
    void discarded(std::shared_ptr<ZORSaveJournal> journal)
    {
        m_handover->journal = std::move(journal);
        m_handover->word.store(Word::Discarded);
        start();
    }

private:
    enum class Word { None, Discarded, Kept };
    struct Handover {
        std::atomic<Word> word{Word::None};
        std::shared_ptr<ZORSaveJournal> journal; // the worker's once the word is Discarded
    };
    std::shared_ptr<Handover> m_handover = std::make_shared<Handover>();
    bool m_started = false;
};

// One save: what it writes, what it checks against and where it reports.
class SaveJob {
public:
    SaveJob(const QString& target, const std::optional<ZORSafeSave::AudioSignature>& expected,
            const ZORSafeSave::WriteStep& write,
            const ZORSafeSave::Checks& checks, DQError* error)
        : m_target(target), m_expected(expected), m_write(write), m_checks(checks), m_error(error)
    {
    }

    bool run();
    // The file's audio had moved since its layout was taken on trust: the save is to be made
    // again, with the audio walked anew.
    bool foundLayoutStale() const { return m_layoutStale; }

private:
    bool fail(qint64 code, const QString& reason) const
    {
        DQSetError(m_error, ZORSafeSave::ErrorDomain, code,
                   QStringLiteral("%1 was not saved: %2%3").arg(quoted(m_target), m_refusalStart, reason));
        return false;
    }
    // Reports errno, with the step that met it.
    bool failWithErrno(const QString& step) const
    {
        const int code = errno ? errno : EIO;
        return fail(code, QStringLiteral("%1 (%2)").arg(systemError(code), step));
    }

    // Reads of the file as it was, and as the recorded writes leave it. The layout, TagLib and
    // the checks read the file, which does not change under the save's lock until the save
    // writes it, in many small pieces: those go through one window.
    ZORTagInventory::Reader originalReader() const
    {
        constexpr qint64 SmallRead = 4096;
        return [window = m_originalBytes, fd = m_original->fd()](qint64 offset, char* out, qint64 length) {
            return length <= SmallRead ? window->read(offset, out, length) : readAt(fd, out, length, offset);
        };
    }
    ZORTagInventory::Reader recordedReader() const
    {
        return [this](qint64 offset, char* out, qint64 length) { return m_stream->read(offset, out, length); };
    }

    bool open();
    bool findLayout();
    bool framesHold();
    bool record(ZORRecordingStream& stream);
    bool headersHold() const;
    bool prove();
    bool keepsUntouchedTags() const;
    bool check(const QString& path, int fd, bool wholeLayout) const;
    qint64 writeBudget() const;
    bool writeJournal(const QString& fallbackFolder, const std::function<bool()>& meanwhile);
    bool writeJournalInGroup(ZORSaveGroup& group, bool* stopped);
    void dropJournal(JournalRelease& release);
    qsizetype runEnd(qsizetype first) const;
    bool mayWrite(const ZORSaveWatch& watch, qsizetype first, qsizetype end, qsizetype previous) const;
    enum class PartsOutcome { Written, Failed, Interfered, Stopped };
    PartsOutcome writeParts(ZORSaveWatch& watch, qsizetype* partsWritten);
    bool undoInPlace(const ZORSaveWatch& watch, qsizetype partsWritten, bool interfered);
    bool writeInPlace(bool tagsToCheck, const QString& fallbackFolder = {});
    bool rewrite();

    const QString& m_target;
    std::optional<ZORSafeSave::AudioSignature> m_expected;
    const ZORSafeSave::WriteStep& m_write;
    const ZORSafeSave::Checks& m_checks;
    DQError* m_error;

    QString m_realPath;
    QString m_folder;
    struct stat m_status {};
    std::optional<FileHandle> m_original;
    std::shared_ptr<ZORFileIO::ReadWindow> m_originalBytes; // until the save writes the file
    std::optional<ZORAudioDataLayout> m_layout;
    QString m_layoutDamage; // why no layout was found
    bool m_framesUnchecked = false; // the layout is a recalled one whose frames are still to be looked at
    bool m_layoutStale = false;
    std::unique_ptr<ZORRecordingStream> m_stream;
    QList<Range> m_movedAudio; // where each audio range is in the new file
    InPlaceRanges m_ranges;
    QList<ZORSaveJournal::Written> m_written;
    std::shared_ptr<ZORSaveJournal> m_journal;
    QString m_refusalStart; // what a refusal says first, before why the way taken failed
};

bool SaveJob::open()
{
    m_realPath = QFileInfo(m_target).canonicalFilePath();
    if (m_realPath.isEmpty()) {
        errno = ENOENT;
        return failWithErrno(QStringLiteral("while looking it up"));
    }
    const QByteArray path = encoded(m_realPath);
    if (::stat(path.constData(), &m_status) != 0)
        return failWithErrno(QStringLiteral("while looking it up"));
    if (!S_ISREG(m_status.st_mode))
        return fail(EINVAL, QStringLiteral("it is not a regular file"));
    // The save holds the file's lock from the read it starts from to its last sync. A save
    // that held it may have replaced the file meanwhile: the lock is then taken on the new one.
    const Clock::time_point deadline = Clock::now() + m_checks.timeLimit;
    for (;;) {
        m_original.emplace(::open(path.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
        if (!m_original->isOpen())
            return failWithErrno(QStringLiteral("while opening it for writing"));
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (const int locked = ZORFileIO::lockForSave(m_original->fd(), std::max(wait, std::chrono::milliseconds(0)))) {
            if (locked == EWOULDBLOCK)
                return fail(ZORSafeSave::FileBusy,
                            QStringLiteral("another save of it, by this or another program, did not finish within %1 seconds")
                                .arg(std::chrono::duration<double>(m_checks.timeLimit).count()));
            // Where the file system keeps no locks, the stamp still guards the file.
            if (locked != ENOLCK && locked != EOPNOTSUPP && locked != EINVAL) {
                errno = locked;
                return failWithErrno(QStringLiteral("while locking it"));
            }
        }
        struct stat named {};
        if (::fstat(m_original->fd(), &m_status) != 0 || ::stat(path.constData(), &named) != 0)
            return failWithErrno(QStringLiteral("while looking it up"));
        if (named.st_dev == m_status.st_dev && named.st_ino == m_status.st_ino)
            break;
    }
    // What the name led to before it was opened is not what counts.
    if (!S_ISREG(m_status.st_mode))
        return fail(EINVAL, QStringLiteral("it is not a regular file"));
    m_folder = QFileInfo(m_realPath).absolutePath();
    return true;
}

bool SaveJob::record(ZORRecordingStream& stream)
{
    const qint64 budget = writeBudget();
    stream.setBounds(budget, Clock::now() + m_checks.timeLimit);
    DQError stepError;
    bool written = false;
    try {
        written = m_write(&stream, &stepError);
    } catch (const ZORRecordingStream::Stopped& stopped) {
        if (stopped.pastDeadline)
            return fail(ZORSafeSave::WriteTooSlow,
                        QStringLiteral("writing its tags took longer than %1 seconds")
                            .arg(std::chrono::duration<double>(m_checks.timeLimit).count()));
        return fail(ZORSafeSave::WriteTooLarge,
                    QStringLiteral("writing its tags would write more than the %1 bytes they can take").arg(budget));
    } catch (const std::bad_alloc&) {
        return fail(ZORSafeSave::WriteTooLarge, QStringLiteral("writing its tags needed more memory than there is"));
    }
    if (!written) {
        if (stepError.domain.isEmpty() && stepError.description.isEmpty())
            return fail(ZORSafeSave::WriteFailed, QStringLiteral("its tags could not be written"));
        if (m_error)
            *m_error = stepError;
        return false;
    }
    return true;
}

// The container's structure must hold together before TagLib is let at it: TagLib trusts
// the sizes it reads, and a tag atom claiming more than the file has makes it allocate that.
// A file that bears no container's mark is the write step's to refuse first, as not what
// its name says.
bool SaveJob::findLayout()
{
    const std::optional<ZORAudioDataLayout> earlier = layoutMemory().recall(m_status);
    bool unknown = false;
    m_layout = ZORAudioDataLayout::of(*m_originalBytes, &m_layoutDamage, earlier ? &*earlier : nullptr, &unknown,
                                      &m_framesUnchecked);
    if (!m_layout)
        return unknown || fail(ZORSafeSave::AudioDataNotFound, QStringLiteral("its audio data cannot be found (%1)").arg(m_layoutDamage));
    if (!m_framesUnchecked)
        layoutMemory().keep(m_status, *m_layout);
    return true;
}

// A recalled layout is taken on trust until its frames are looked at, which an in-place write
// does while the disk takes its journal; nothing may be written on it before. Where they no
// longer hold, the save is made again from a new walk.
bool SaveJob::framesHold()
{
    if (!std::exchange(m_framesUnchecked, false) || m_layout->stillHoldsItsFrames(m_original->fd(), m_status.st_size))
        return true;
    layoutMemory().forget(m_status);
    m_layoutStale = true;
    return false;
}

// An Ogg stream's header packets must read back whole from what TagLib wrote, each but the
// comment as it was: TagLib reads a damaged page as best it can and writes on what it read.
bool SaveJob::headersHold() const
{
    if (!m_layout || m_layout->container != QLatin1String("Ogg") || m_stream->isUnchanged())
        return true;
    QString why;
    const auto before = ZOROggHeaders::read(originalReader(), m_status.st_size, &why);
    if (!before)
        return fail(ZORSafeSave::HeadersDamaged, QStringLiteral("its Ogg header packets are not whole (%1)").arg(why));
    const auto after = ZOROggHeaders::read(recordedReader(), m_stream->newLength(), &why);
    if (!after)
        return fail(ZORSafeSave::HeadersDamaged,
                    QStringLiteral("writing its tags would leave its Ogg header packets broken (%1)").arg(why));
    if (!ZOROggHeaders::keepAllButTheComment(*before, *after))
        return fail(ZORSafeSave::HeadersDamaged, QStringLiteral("writing its tags would change its Ogg header packets"));
    return true;
}

// The audio data must have been found, no byte of it may be overwritten or cut (each run of
// it may only move as a whole), and the new file may not outgrow what its tags can take.
bool SaveJob::prove()
{
    if (!m_layout)
        return fail(ZORSafeSave::AudioDataNotFound, QStringLiteral("its audio data cannot be found (%1)").arg(m_layoutDamage));
    for (const Range& range : std::as_const(m_layout->audio)) {
        const std::optional<qint64> moved = m_stream->locate(range.start, range.end);
        if (!moved)
            return fail(ZORSafeSave::AudioDataOverwritten,
                        QStringLiteral("writing its tags would overwrite or cut its %1 audio data (bytes %2 to %3)")
                            .arg(m_layout->container)
                            .arg(range.start)
                            .arg(range.end));
        m_movedAudio.append({*moved, *moved + range.end - range.start});
    }
    const qint64 limit = writeBudget();
    if (m_stream->newLength() > limit)
        return fail(ZORSafeSave::WriteTooLarge,
                    QStringLiteral("its tags would make it %1 bytes long, more than the %2 they can take")
                        .arg(m_stream->newLength())
                        .arg(limit));
    return true;
}

// No item of the file's tags that the save does not allow to change may be lost or changed.
bool SaveJob::keepsUntouchedTags() const
{
    if (!m_checks.tags || m_stream->isUnchanged())
        return true;
    const std::optional<QString> loss = ZORTagInventory::lossOf(originalReader(), m_status.st_size, recordedReader(),
                                                                m_stream->newLength(), *m_checks.tags);
    return !loss || fail(ZORSafeSave::TagsWouldBeLost, *loss);
}

// Reads the written file back: its audio properties, the values that were to be
// written and, for MP4, every chunk offset, which must have moved with the media data.
bool SaveJob::check(const QString& path, int fd, bool wholeLayout) const
{
    const auto written = m_checks.reader(path, nullptr);
    if (!written)
        return fail(ZORSafeSave::UnreadableAudio, QStringLiteral("the written file cannot be read as audio"));
    if (!m_expected->matches(*written))
        return fail(ZORSafeSave::AudioChanged, QStringLiteral("writing its tags would change its audio (%1 before, %2 after)")
                                                   .arg(m_expected->toString(), written->toString()));
    if (m_checks.values) {
        if (const std::optional<QString> difference = m_checks.values(path))
            return fail(ZORSafeSave::ValuesNotWritten,
                        QStringLiteral("the written file does not hold what was written (%1)").arg(*difference));
    }
    // Written in place, chunk offsets stay right unless their tables were written.
    const bool tablesWritten = std::any_of(m_ranges.changed.begin(), m_ranges.changed.end(), [this](const auto& range) {
        return std::any_of(m_layout->chunkOffsetTables.begin(), m_layout->chunkOffsetTables.end(),
                           [&range](const Range& table) { return range.first < table.end && table.start < range.second; });
    });
    if (!wholeLayout && !tablesWritten)
        return true;
    struct stat status {};
    ::fstat(fd, &status);
    QString why;
    const std::optional<ZORAudioDataLayout> now = ZORAudioDataLayout::of(fd, status.st_size, &why);
    if (!now || (wholeLayout && now->audio != m_movedAudio))
        return fail(ZORSafeSave::AudioDataOverwritten,
                    QStringLiteral("its audio data is not where it was written (%1)").arg(now ? QStringLiteral("moved") : why));
    QList<quint64> expected;
    for (const quint64 offset : m_layout->chunkOffsets) {
        for (qsizetype i = 0; i < m_layout->audio.size(); ++i) {
            if (qint64(offset) >= m_layout->audio[i].start && qint64(offset) < m_layout->audio[i].end)
                expected.append(offset + quint64(m_movedAudio[i].start - m_layout->audio[i].start));
        }
    }
    if (now->chunkOffsets != expected)
        return fail(ZORSafeSave::ChunkOffsetsWrong,
                    QStringLiteral("its chunk offsets did not move with its media data"));
    return true;
}

// The most TagLib may write, and the longest the file may grow: its old size, the new tag
// bytes and some slack.
qint64 SaveJob::writeBudget() const
{
    const qint64 size = m_status.st_size;
    return size + std::max<qint64>(m_checks.tagBytes, 0) + 64 * 1024 + std::min<qint64>(size / 100, 1 << 20);
}

// Writes and syncs the journal of an in-place write, with those of the saves of its group,
// or else in a slot or else beside the file (in fallbackFolder when given, or the temporary
// folder where the file's folder takes no new file); errno tells why it failed. The check
// meanwhile runs while a journal of its own is synced, and before a group's journal is
// written, which it stops by answering false.
bool SaveJob::writeJournal(const QString& fallbackFolder, const std::function<bool()>& meanwhile)
{
    if (ZORSaveGroup* group = ZORSaveGroup::current(); group && fallbackFolder.isEmpty()) {
        if (!meanwhile())
            return false;
        bool stopped = false;
        if (writeJournalInGroup(*group, &stopped) || stopped)
            return !stopped;
    }
    m_journal = std::make_shared<ZORSaveJournal>();
    if (!m_journal->takeSlot()) {
        QString folder = fallbackFolder;
        if (folder.isEmpty())
            folder = ::faccessat(AT_FDCWD, encoded(m_folder).constData(), W_OK, AT_EACCESS) == 0 ? m_folder : QDir::tempPath();
        noteFolder(folder);
        if (!m_journal->create(folder + QLatin1Char('/') + ZORSaveJournal::nameFor(QFileInfo(m_realPath).fileName())))
            return false;
    }
    return m_journal->write(m_realPath, m_status, m_original->fd(), m_ranges.saved, m_stream->newLength(), m_written,
                            [&meanwhile] { meanwhile(); });
}

// Where the group cannot take the journal, it goes its own way; stopped where a test stopped
// the save once its journal was written, or once the group's sync of it was done, as a kill
// would, and left all as it lies.
bool SaveJob::writeJournalInGroup(ZORSaveGroup& group, bool* stopped)
{
    m_journal = std::make_shared<ZORSaveJournal>();
    const std::optional<ZORSaveGroup::Ticket> ticket =
        group.add(*m_journal, m_realPath, m_status, m_original->fd(), m_ranges.saved, m_stream->newLength(), m_written);
    const auto stop = [&] {
        // Dropped without a discard, the journal keeps its file of journals for the recovery.
        m_journal = std::make_shared<ZORSaveJournal>();
        *stopped = true;
        errno = ECANCELED;
        return false;
    };
    if (ticket && stageHook() && !stageHook()(ZORSafeSave::Stage::GroupJournalWritten, m_original->fd()))
        return stop();
    const auto goOn = [this] { return !stageHook() || stageHook()(ZORSafeSave::Stage::GroupSynced, m_original->fd()); };
    switch (ticket ? group.sync(*ticket, goOn) : ZORSaveGroup::Synced::Failed) {
    case ZORSaveGroup::Synced::Yes:
        return true;
    case ZORSaveGroup::Synced::Stopped:
        return stop();
    case ZORSaveGroup::Synced::Failed:
        break;
    }
    m_journal->discard();
    return false;
}

// Lets the journal of a write that is done go: a removed file is freed when its last
// descriptor closes, which the release's worker sees to.
void SaveJob::dropJournal(JournalRelease& release)
{
    m_journal->discard();
    release.discarded(std::move(m_journal));
}

// Whether the file holds the new bytes of the parts, which follow each other without a gap.
bool holdsParts(int fd, const QList<ZORSaveJournal::Written>& parts)
{
    const qint64 from = parts.first().offset, to = parts.last().offset + parts.last().length;
    QByteArray bytes(to - from, Qt::Uninitialized);
    if (readAt(fd, bytes.data(), bytes.size(), from) != bytes.size())
        return false;
    return std::all_of(parts.begin(), parts.end(), [&](const ZORSaveJournal::Written& part) {
        return std::memcmp(bytes.constData() + (part.offset - from), part.bytes.constData(), size_t(part.length)) == 0;
    });
}

// The end of the run of parts from first on that follow each other without a gap, all before
// or all past the file's old end: a run is written at once. A write killed half-way stops at
// a page's end, so each of its parts is still written whole or not at all.
qsizetype SaveJob::runEnd(qsizetype first) const
{
    const bool past = m_written[first].offset >= m_status.st_size;
    qsizetype end = first + 1;
    while (end < m_written.size() && m_written[end].offset == m_written[end - 1].offset + m_written[end - 1].length
           && (m_written[end].offset >= m_status.st_size) == past)
        ++end;
    return end;
}

// A run of parts may be written while the file is as the save's own writes left it: the run
// before still holds what the save wrote, and the bytes this one goes over are still the ones
// the journal keeps.
bool SaveJob::mayWrite(const ZORSaveWatch& watch, qsizetype first, qsizetype end, qsizetype previous) const
{
    const qint64 from = m_written[first].offset, to = m_written[end - 1].offset + m_written[end - 1].length;
    return watch.look() == ZORSaveWatch::Change::None
        && (first == 0 || holdsParts(m_original->fd(), m_written.mid(previous, first - previous)))
        && (from >= m_status.st_size || m_journal->holdsOriginal(m_original->fd(), from, to));
}

// Writes the parts a run at a time, and cuts the file where it shrinks.
SaveJob::PartsOutcome SaveJob::writeParts(ZORSaveWatch& watch, qsizetype* partsWritten)
{
    const int file = m_original->fd();
    for (qsizetype first = 0, previous = 0; first < m_written.size();) {
        const qsizetype end = runEnd(first);
        if (!mayWrite(watch, first, end, previous))
            return PartsOutcome::Interfered;
        QList<QByteArrayView> run;
        for (qsizetype index = first; index < end; ++index)
            run.append(m_written[index].bytes);
        const qint64 to = m_written[end - 1].offset + m_written[end - 1].length;
        const bool written = writeAt(file, run, m_written[first].offset);
        const int code = errno;
        watch.noteOwnWrite(written ? std::max(watch.length(), to) : -1);
        errno = code;
        if (!written)
            return PartsOutcome::Failed;
        *partsWritten += end - first;
        previous = std::exchange(first, end);
        if (stageHook() && !stageHook()(ZORSafeSave::Stage::PartWritten, file))
            return PartsOutcome::Stopped;
    }
    const qint64 newLength = m_stream->newLength();
    if (newLength >= m_status.st_size)
        return PartsOutcome::Written;
    if (watch.look() != ZORSaveWatch::Change::None)
        return PartsOutcome::Interfered;
    const bool cut = ::ftruncate(file, newLength) == 0;
    const int code = errno;
    watch.noteOwnWrite(cut ? newLength : -1);
    errno = code;
    return cut ? PartsOutcome::Written : PartsOutcome::Failed;
}

// What a user is told of a save that found its file changed, moved or replaced under it;
// undone says what became of the save's own writes (put back as well where it wrote none).
QString interference(ZORSaveWatch::Change change, ZORSaveJournal::Undo undone, const QString& why)
{
    using Change = ZORSaveWatch::Change;
    using Undo = ZORSaveJournal::Undo;
    QString told = change == Change::Gone       ? QStringLiteral("the file was renamed, moved or deleted while it was being saved")
                   : change == Change::Replaced ? QStringLiteral("another file took its place while it was being saved")
                                                : QStringLiteral("another program changed the file while it was being saved");
    if (undone == Undo::Failed)
        return told + QStringLiteral(", and putting back what Orrelby had written failed (%1)").arg(why);
    if (change == Change::Written)
        return told + QStringLiteral("; Orrelby left its changes in place");
    return told + (undone == Undo::PutBack ? QStringLiteral("; Orrelby left it as it was")
                                           : QStringLiteral("; Orrelby left the changes made to it in place"));
}

// Undoes what the in-place write wrote, as far as nothing else wrote over it, and lets the
// journal go. Where something else changed the file (or interfered says it did), the user is
// told that rather than why the write failed.
bool SaveJob::undoInPlace(const ZORSaveWatch& watch, qsizetype partsWritten, bool interfered)
{
    ZORSaveWatch::Change change = watch.look();
    QString why;
    // A file the save has not touched yet holds nothing of it to put back.
    ZORSaveJournal::Undo undone = ZORSaveJournal::Undo::PutBack;
    if (watch.touched()) {
        undone = m_journal->undo(m_original->fd(), watch.length(), partsWritten, &why);
    } else {
        m_journal->discard();
        m_journal->release();
    }
    if (change == ZORSaveWatch::Change::None && (interfered || undone == ZORSaveJournal::Undo::LeftAlone))
        change = ZORSaveWatch::Change::Written;
    if (change != ZORSaveWatch::Change::None)
        return fail(ESTALE, interference(change, undone, why));
    if (undone == ZORSaveJournal::Undo::Failed && m_error)
        m_error->description += QStringLiteral("; putting it back failed too (%1), which Orrelby tries again when it next starts").arg(why);
    return false;
}

// Writes the changed bytes into the file under a journal. The tag inventory (where
// tagsToCheck) and the read-back check run while the disk takes the journal and the file.
bool SaveJob::writeInPlace(bool tagsToCheck, const QString& fallbackFolder)
{
    m_ranges = inPlaceRanges(*m_stream, originalReader());
    m_written = writtenParts(*m_stream, m_ranges.changed);
    const qint64 oldLength = m_status.st_size;
    const qint64 newLength = m_stream->newLength();
    const int file = m_original->fd();
    std::optional<bool> tagsKept;
    JournalRelease release;
    const auto takeInventory = [&] {
        if (!tagsKept) {
            // A group's saves share one sync of their journals, which hides nothing.
            if (!ZORSaveGroup::current())
                release.start();
            tagsKept = framesHold() && (!tagsToCheck || keepsUntouchedTags());
        }
        return *tagsKept;
    };
    const bool journalled = writeJournal(fallbackFolder, takeInventory);
    const int journalError = errno;
    if (!takeInventory()) {
        if (m_journal) {
            m_journal->discard();
            m_journal->release();
        }
        return false;
    }
    if (!journalled) {
        m_journal->discard();
        errno = journalError;
        return failWithErrno(QStringLiteral("while writing its rollback journal"));
    }
    if (stageHook() && !stageHook()(ZORSafeSave::Stage::JournalSynced, file))
        return fail(ZORSafeSave::WriteFailed, QStringLiteral("the save was stopped"));

    ZORSaveWatch watch(file, m_realPath, m_status);
    qsizetype partsWritten = 0;
    switch (writeParts(watch, &partsWritten)) {
    case PartsOutcome::Written:
        break;
    case PartsOutcome::Failed:
        failWithErrno(QStringLiteral("while writing its tags"));
        return undoInPlace(watch, partsWritten, false);
    case PartsOutcome::Interfered:
        return undoInPlace(watch, partsWritten, true);
    case PartsOutcome::Stopped:
        return fail(ZORSafeSave::WriteFailed, QStringLiteral("the save was stopped"));
    }
    // What TagLib wrote is in the file now; the check reads it through a reader of its own
    // while the file goes to the disk. The journal stays until the file is on the disk, and
    // until it is known to hold nothing but this save's writes.
    m_stream.reset();
    bool checked = false;
    bool held = false;
    const bool onDisk = ZORFileIO::syncWhile(file, ZORFileIO::SyncFor::Data, newLength == oldLength, [&] {
        checked = watch.look() == ZORSaveWatch::Change::None && check(m_realPath, file, false);
        // An edit that comes after this look is one made after the save.
        held = checked && m_journal->holdsItsSave(file, newLength);
    });
    if (!checked)
        return undoInPlace(watch, partsWritten, false);
    if (!onDisk) {
        failWithErrno(QStringLiteral("while writing its tags"));
        return undoInPlace(watch, partsWritten, false);
    }
    if (stageHook() && !stageHook()(ZORSafeSave::Stage::FileSynced, file))
        return fail(ZORSafeSave::WriteFailed, QStringLiteral("the save was stopped"));
    if (!held || watch.look() != ZORSaveWatch::Change::None)
        return undoInPlace(watch, partsWritten, true);
    dropJournal(release);
    return true;
}

bool SaveJob::rewrite()
{
    // Noted first, so that recovery looks where a save killed at once leaves its copy.
    noteFolder(m_folder);
    WorkingCopy working;
    if (!working.create(m_folder, QFileInfo(m_realPath).completeBaseName(), QFileInfo(m_target).suffix())) {
        if (errno == EACCES || errno == EPERM || errno == EROFS)
            return writeInPlace(false, QDir::tempPath());
        return failWithErrno(QStringLiteral("while making a working copy"));
    }
    // A copy the saver may not give the file's owner or group would take them from the file:
    // the file itself keeps them.
    if (const int code = keepOwner(working.fd(), m_status)) {
        errno = code;
        if (code != EPERM && code != EINVAL)
            return failWithErrno(QStringLiteral("while keeping its owner"));
        m_refusalStart = unkeptOwnership(m_status) + QStringLiteral(", and writing it in place failed: ");
        return writeInPlace(false, m_folder);
    }
    if (!NewBytes(*m_stream, m_original->fd()).writeRange(0, m_stream->newLength(), working.fd()))
        return failWithErrno(QStringLiteral("while writing its tags"));
    // What TagLib wrote is in the copy now; the check reads it through a reader of its own.
    m_stream.reset();
    // Set once it is written: a write by anyone but root clears the set-user-ID bit.
    if (::fchmod(working.fd(), m_status.st_mode & 07777) != 0)
        return failWithErrno(QStringLiteral("while keeping its permissions"));
    const QString readPath = working.readPath();
    if (readPath.isEmpty())
        return failWithErrno(QStringLiteral("while making a working copy"));
    if (!check(readPath, working.fd(), true))
        return false;
    if (const int code = synced(working.fd(), false)) {
        errno = code;
        return failWithErrno(QStringLiteral("while writing its tags"));
    }
    if (!working.name())
        return failWithErrno(QStringLiteral("while replacing it"));
    if (stageHook() && !stageHook()(ZORSafeSave::Stage::WorkingCopySynced, working.fd())) {
        working.keep();
        return fail(ZORSafeSave::WriteFailed, QStringLiteral("the save was stopped"));
    }
    if (const ZORSaveWatch::Change change = ZORSaveWatch(m_original->fd(), m_realPath, m_status).look();
        change != ZORSaveWatch::Change::None)
        return fail(ESTALE, interference(change, ZORSaveJournal::Undo::PutBack, {}));
    if (::rename(encoded(working.path()).constData(), encoded(m_realPath).constData()) != 0)
        return failWithErrno(QStringLiteral("while replacing it"));
    working.keep();
    syncFolder(m_folder);
    return true;
}

bool SaveJob::run()
{
    if (!open())
        return false;
    m_originalBytes = std::make_shared<ZORFileIO::ReadWindow>(m_original->fd(), m_status.st_size);
    if (!findLayout())
        return false;
    m_stream = std::make_unique<ZORRecordingStream>(m_original->fd(), m_originalBytes, encoded(m_realPath));
    if (!record(*m_stream) || !headersHold())
        return false;
    if (!m_expected && !(m_expected = ZORSafeSave::readSignature(m_target, m_error)))
        return false;
    // A refusal on a layout taken on trust stands only where its frames still hold.
    if (!prove()) {
        framesHold();
        return false;
    }
    const bool audioStays = std::equal(m_layout->audio.begin(), m_layout->audio.end(), m_movedAudio.begin(),
                                       [](const Range& before, const Range& after) { return before.start == after.start; });
    if (!audioStays) {
        ZORSaveGroup::addsNoJournal();
        return framesHold() && keepsUntouchedTags() && rewrite();
    }
    if (m_stream->isUnchanged())
        return check(m_realPath, m_original->fd(), false);
    return writeInPlace(true);
}

} // namespace

bool ZORSafeSave::AudioSignature::matches(const AudioSignature& other) const
{
    return sampleRate == other.sampleRate && channels == other.channels
        && std::abs(lengthInMilliseconds - other.lengthInMilliseconds) <= LengthToleranceMs
        && (bitrate == 0 || std::abs(bitrate - other.bitrate) <= BitrateToleranceKbps);
}

QString ZORSafeSave::AudioSignature::toString() const
{
    return QStringLiteral("%1 ms, %2 Hz, %3 ch, %4 kb/s").arg(lengthInMilliseconds).arg(sampleRate).arg(channels).arg(bitrate);
}

std::optional<ZORSafeSave::AudioSignature> ZORSafeSave::readSignature(const QString& path, DQError* error)
{
    const TagLib::FileRef file(encoded(path).constData(), true, TagLib::AudioProperties::Average);
    const std::optional<AudioSignature> signature = signatureOf(file.file());
    if (!signature)
        DQSetError(error, ErrorDomain, UnreadableAudio, QStringLiteral("%1 cannot be read as audio").arg(quoted(path)));
    return signature;
}

std::optional<ZORSafeSave::AudioSignature> ZORSafeSave::signatureOf(TagLib::File* file)
{
    const TagLib::AudioProperties* properties = file ? file->audioProperties() : nullptr;
    if (!properties)
        return std::nullopt;
    AudioSignature signature{properties->lengthInMilliseconds(), properties->sampleRate(), properties->channels(),
                             properties->bitrate()};
    if (dynamic_cast<const TagLib::ASF::File*>(file)) {
        // TagLib gives the properties of the last stream the header declares, whatever its kind,
        // so a cover stored as a stream of its own (as ffmpeg stores one) hides the audio.
        const std::optional<ZORASFHeader> header = ZORASFHeader::of([file](qint64 offset, char* out, qint64 length) {
            file->seek(long(offset));
            const TagLib::ByteVector bytes = file->readBlock((unsigned long)length);
            std::copy(bytes.begin(), bytes.end(), out);
            return qint64(bytes.size());
        });
        const std::optional<ZORASFHeader::Audio> audio = header ? header->firstAudio() : std::nullopt;
        if (!audio)
            return std::nullopt;
        signature.sampleRate = audio->sampleRate;
        signature.channels = audio->channels;
        signature.bitrate = audio->bitrate;
    }
    // TagLib works an Ogg stream's bitrate out from the file's size, tags included, and a
    // TrueAudio file's with the APE tag at its end (its audio layout is checked apart).
    if (dynamic_cast<const TagLib::Ogg::File*>(file) || dynamic_cast<const TagLib::TrueAudio::File*>(file))
        signature.bitrate = 0;
    // TagLib takes no free-format MPEG frame (bitrate index 0) for audio, as decoders do.
    if (signature.sampleRate <= 0 && dynamic_cast<TagLib::MPEG::File*>(file)) {
        const auto stream = ZORAudioDataLayout::mpegStreamAfterTag([file](qint64 offset, qint64 length) {
            file->seek(long(offset));
            const TagLib::ByteVector bytes = file->readBlock((unsigned long)length);
            return QByteArray(bytes.data(), qsizetype(bytes.size()));
        });
        signature.sampleRate = stream ? stream->sampleRate : 0;
        signature.channels = stream ? stream->channels : 0;
    }
    // TagLib's MPEG reader takes almost anything for a file, but then finds no audio in it.
    if (signature.sampleRate <= 0 || signature.channels <= 0)
        return std::nullopt;
    return signature;
}

bool ZORSafeSave::save(const QString& targetPath, const std::optional<AudioSignature>& expected, const WriteStep& write,
                       DQError* error)
{
    return save(targetPath, expected, write, error, Checks{readSignature, {}, 0, std::chrono::seconds(20), std::nullopt});
}

bool ZORSafeSave::save(const QString& targetPath, const std::optional<AudioSignature>& expected, const WriteStep& write,
                       DQError* error, const Checks& checks)
{
    Checks used = checks;
    if (!used.reader)
        used.reader = readSignature;
    {
        SaveJob job(targetPath, expected, write, used, error);
        if (job.run())
            return true;
        if (!job.foundLayoutStale())
            return false;
    }
    // The job has let the file and its lock go.
    if (error)
        *error = DQError{};
    return SaveJob(targetPath, expected, write, used, error).run();
}

QStringList ZORSafeSave::recoverFolder(const QString& folder)
{
    QStringList messages;
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        const QString path = folder + QLatin1Char('/') + name;
        if (ZORSaveJournal::isJournalName(name)) {
            if (const QString message = ZORSaveJournal::recoverFile(path); !message.isEmpty())
                messages.append(message);
        } else if (isOurWorkingCopy(folder, name)) {
            ::unlink(encoded(path).constData());
        }
    }
    return messages;
}

QStringList ZORSafeSave::recoverLeftovers()
{
    QStringList messages = ZORSaveJournal::recoverSlots();
    messages.append(ZORSaveGroup::recover());
    const QMutexLocker lock(&notedMutex());
    QFile list(notedFoldersPath());
    if (!list.open(QIODevice::ReadWrite))
        return messages;
    const QList<QByteArray> lines = list.readAll().split('\n');
    QSet<QString> seen;
    for (const QByteArray& line : lines) {
        const QString folder = QFile::decodeName(line);
        if (!folder.isEmpty() && !seen.contains(folder)) {
            seen.insert(folder);
            messages.append(recoverFolder(folder));
        }
    }
    list.resize(0);
    notedFolders().clear();
    return messages;
}

void ZORSafeSave::setStageHook(std::function<bool(Stage stage, int targetFd)> hook)
{
    stageHook() = std::move(hook);
}

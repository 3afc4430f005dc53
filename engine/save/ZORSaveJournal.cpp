#include "engine/save/ZORSaveJournal.h"

#include "engine/save/ZORChecksum.h"
#include "engine/save/ZORFileIO.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

#include <cerrno>
#include <cstring>
#include <limits>
#include <list>
#include <numeric>
#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

using ZORFileIO::FileHandle;
using ZORFileIO::readAt;
using ZORFileIO::writeAt;
using Range = ZORSaveJournal::Range;
using Written = ZORSaveJournal::Written;

// The checksums are ZORChecksum's since the third form, which kept the new bytes of the parts
// where this one keeps their sectors' checksums; a journal of the third form is still rolled
// back. One of the second form is no journal of this one, but its slot is not taken.
const QByteArray Magic("ORRELBYJOURNAL04");
const QByteArray ThirdFormMagic("ORRELBYJOURNAL03");
const QByteArray SecondFormMagic("ORRELBYJOURNAL02");
const QString Suffix = QStringLiteral(".orrelby-journal");
constexpr qint64 BufferSize = 1 << 20;
constexpr int SlotCount = 64;
// A slot a large journal grew past this is emptied when let go.
constexpr qint64 KeptSlotSize = 1 << 20;
constexpr qint64 RangeEntry = 16;   // offset, length
constexpr qint64 WrittenEntry = 24; // offset, length, checksum
constexpr qint64 SectorEntry = 8;   // checksum
constexpr qint64 SectorSize = ZORSaveJournal::SectorSize;

// The magic, this, the target's path, the table of ranges and the table of written parts,
// and the checksum of all of them make the journal's head; then come the original bytes of
// every range, the checksums of the sectors of every written part before the old end (the
// third form has the part's new bytes there) and the checksum of everything before it.
struct Header {
    quint64 device;
    quint64 inode;
    quint64 oldLength;
    quint64 newLength;
    quint64 rangeCount;
    quint64 writtenCount;
    quint64 pathLength;
};

// Copies size bytes between two files.
bool copyBytes(int from, qint64 fromOffset, int to, qint64 toOffset, qint64 size)
{
    QByteArray buffer(std::min(size, BufferSize), Qt::Uninitialized);
    for (qint64 done = 0; done < size;) {
        const qint64 part = std::min<qint64>(buffer.size(), size - done);
        if (readAt(from, buffer.data(), part, fromOffset + done) != part
            || !writeAt(to, buffer.constData(), part, toOffset + done))
            return false;
        done += part;
    }
    return true;
}

// Pieces of a journal written one after the other and added to its checksum, gathered into
// as few writes as there are buffers of original bytes to hold: a journal is written in one
// while those take no more than BufferSize.
class GatheredWrite {
public:
    GatheredWrite(int fd, qint64 offset)
        : m_fd(fd)
        , m_at(offset)
    {
    }

    // The bytes stay where they are until the write.
    void add(QByteArrayView bytes)
    {
        m_hash.add(bytes.data(), bytes.size());
        m_pieces.append(bytes);
    }
    // Adds size bytes of file from offset on.
    bool copy(int file, qint64 offset, qint64 size)
    {
        for (qint64 done = 0; done < size;) {
            const qint64 part = std::min(BufferSize, size - done);
            if (m_held > 0 && m_held + part > BufferSize && !flush())
                return false;
            QByteArray& buffer = m_buffers.emplace_back(part, Qt::Uninitialized);
            if (readAt(file, buffer.data(), part, offset + done) != part)
                return false;
            add(buffer);
            m_held += part;
            done += part;
        }
        return true;
    }
    quint64 checksum() const { return m_hash.value(); }
    // Writes what is left, and then the checksum of all of it.
    bool finish()
    {
        m_end = m_hash.value();
        m_pieces.append(QByteArrayView(reinterpret_cast<const char*>(&m_end), sizeof m_end));
        return flush();
    }

private:
    bool flush()
    {
        qint64 size = 0;
        for (const QByteArrayView& piece : std::as_const(m_pieces))
            size += piece.size();
        if (!writeAt(m_fd, m_pieces, m_at))
            return false;
        m_at += size;
        m_pieces.clear();
        m_buffers.clear();
        m_held = 0;
        return true;
    }

    int m_fd;
    qint64 m_at;
    ZORChecksum m_hash;
    QList<QByteArrayView> m_pieces;
    std::list<QByteArray> m_buffers; // where the original bytes wait, each at its own place
    qint64 m_held = 0;
    quint64 m_end = 0;
};

// How many sectors the part spans.
qint64 sectorCount(const Written& part)
{
    return part.length <= 0 ? 0 : (part.offset + part.length - 1) / SectorSize - part.offset / SectorSize + 1;
}

// Calls fn(from, size) for each sector of the part, from and size relative to the part.
template <typename Fn> bool eachSector(const Written& part, Fn fn)
{
    for (qint64 at = part.offset; at < part.offset + part.length;) {
        const qint64 end = std::min((at / SectorSize + 1) * SectorSize, part.offset + part.length);
        if (!fn(at - part.offset, end - at))
            return false;
        at = end;
    }
    return true;
}

// The checksums of the sectors of the part's new bytes.
QList<quint64> sectorChecksums(const Written& part, const char* bytes)
{
    QList<quint64> sums;
    sums.reserve(sectorCount(part));
    eachSector(part, [&](qint64 from, qint64 size) {
        sums.append(ZORChecksum::of(bytes + from, size));
        return true;
    });
    return sums;
}

QString slotPath(int index)
{
    return ZORSaveJournal::slotsFolder() + QLatin1Char('/') + QString::number(index) + Suffix;
}

// Opens a slot and locks it for this save; -1 when another save holds it. A slot whose
// journal was set aside while it was being opened is not the slot any more.
int lockSlot(const QString& slot)
{
    const QByteArray path = QFile::encodeName(slot);
    int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0 && errno == ENOENT) {
        QDir().mkpath(ZORSaveJournal::slotsFolder());
        fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    }
    struct stat opened {}, named {};
    if (fd >= 0
        && (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &opened) != 0 || ::stat(path.constData(), &named) != 0
            || opened.st_ino != named.st_ino || opened.st_dev != named.st_dev)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Slots this process let go, still open and locked: the next save takes one without opening
// and locking it again. Each is free, since it was let go only once marked free.
class HeldSlots {
public:
    void keep(const QString& path, int fd)
    {
        const QMutexLocker lock(&m_mutex);
        if (m_slots.size() < Kept)
            m_slots.append({path, fd});
        else
            ::close(fd);
    }

    // A held slot of the slots folder as it is now that its name still leads to; -1 when
    // there is none.
    int take(QString* path)
    {
        const QMutexLocker lock(&m_mutex);
        while (!m_slots.isEmpty()) {
            const auto [held, fd] = m_slots.takeLast();
            struct stat opened = {};
            struct stat named = {};
            if (QFileInfo(held).absolutePath() == ZORSaveJournal::slotsFolder() && ::fstat(fd, &opened) == 0
                && ::stat(QFile::encodeName(held).constData(), &named) == 0 && opened.st_ino == named.st_ino
                && opened.st_dev == named.st_dev) {
                *path = held;
                return fd;
            }
            ::close(fd);
        }
        return -1;
    }

private:
    static constexpr qsizetype Kept = 4;
    QMutex m_mutex;
    QList<std::pair<QString, int>> m_slots;
};

HeldSlots& heldSlots()
{
    static HeldSlots held;
    return held;
}

bool startsWithMagic(int fd)
{
    QByteArray start(Magic.size(), Qt::Uninitialized);
    return readAt(fd, start.data(), start.size(), 0) == start.size()
        && (start == Magic || start == ThirdFormMagic || start == SecondFormMagic);
}

// Overwrites the magic, so that the slot holds no journal any more.
void markFree(int fd)
{
    const QByteArray blank(Magic.size(), '\0');
    if (!writeAt(fd, blank.constData(), blank.size(), 0))
        qWarning("A save journal could not be marked free: %s", std::strerror(errno));
}

void syncFolderOf(const QString& path)
{
    const FileHandle folder(::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                                   O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.isOpen() || !ZORFileIO::sync(folder.fd(), ZORFileIO::SyncFor::Folder, false))
        qWarning("The folder of %s could not be synced: %s", qPrintable(path), std::strerror(errno));
}

struct Contents {
    Header header{};
    QByteArray targetPath;
    QList<Range> ranges;
    QList<Written> written;
};

enum class Reading {
    NotOurs,    // no journal of ours: a free slot, or a file that only looks like one
    Unfinished, // ours, but killed while writing it: the file was not touched yet
    Whole,
};

template <typename T>
T field(const QByteArray& bytes, qint64 at)
{
    T value;
    std::memcpy(&value, bytes.constData() + at, sizeof value);
    return value;
}

// A journal at base of fd is ours when it starts with the magic (or the third form's) and the
// checksum of its head holds, and whole when the checksum at its end holds too; that one
// comes back in end.
Reading readJournal(int fd, qint64 base, Contents* contents, quint64* end = nullptr)
{
    QByteArray head(Magic.size() + qsizetype(sizeof(Header)), Qt::Uninitialized);
    struct stat status {};
    if (fd < 0 || ::fstat(fd, &status) != 0 || readAt(fd, head.data(), head.size(), base) != head.size()
        || !(head.startsWith(Magic) || head.startsWith(ThirdFormMagic)))
        return Reading::NotOurs;
    const bool thirdForm = head.startsWith(ThirdFormMagic);
    const Header header = field<Header>(head, Magic.size());
    const qint64 size = status.st_size;
    if (header.pathLength >= 4096 || header.rangeCount >= (1u << 24) || header.writtenCount >= (1u << 24))
        return Reading::NotOurs;
    const qint64 tablesEnd = base + head.size() + qint64(header.pathLength) + qint64(header.rangeCount) * RangeEntry
        + qint64(header.writtenCount) * WrittenEntry;
    if (tablesEnd + 8 > size)
        return Reading::NotOurs;
    QByteArray tables(tablesEnd - base - head.size() + 8, Qt::Uninitialized);
    if (readAt(fd, tables.data(), tables.size(), base + head.size()) != tables.size())
        return Reading::NotOurs;
    const quint64 headHash
        = ZORChecksum().add(head.constData(), head.size()).add(tables.constData(), tables.size() - 8).value();
    if (field<quint64>(tables, tables.size() - 8) != headHash)
        return Reading::NotOurs;

    contents->header = header;
    contents->targetPath = tables.left(qsizetype(header.pathLength));
    qint64 at = qint64(header.pathLength);
    qint64 stored = tablesEnd + 8;
    for (quint64 i = 0; i < header.rangeCount; ++i, at += RangeEntry) {
        const qint64 offset = field<qint64>(tables, at), length = field<qint64>(tables, at + 8);
        if (offset < 0 || length < 0 || length > size)
            return Reading::Unfinished;
        contents->ranges.append({offset, length, stored});
        stored += length;
    }
    const qint64 oldBytesEnd = stored;
    // A part lies within the file as it was or as the save made it; one past the old end may
    // be longer than the journal, which keeps nothing of it.
    const qint64 reach = qint64(
        std::min<quint64>(std::max(header.oldLength, header.newLength), quint64(std::numeric_limits<qint64>::max())));
    for (quint64 i = 0; i < header.writtenCount; ++i, at += WrittenEntry) {
        const qint64 offset = field<qint64>(tables, at), length = field<qint64>(tables, at + 8);
        if (offset < 0 || length < 0 || length > reach || offset > reach - length)
            return Reading::Unfinished;
        const Written& part
            = contents->written.emplace_back(Written{offset, length, field<quint64>(tables, at + 16), {}});
        if (offset < qint64(header.oldLength))
            stored += thirdForm ? length : sectorCount(part) * SectorEntry;
    }
    if (stored + 8 > size)
        return Reading::Unfinished;

    // A slot may hold more than its journal: the journal ends where its ranges and parts say.
    ZORChecksum hash;
    hash.add(head.constData(), head.size()).add(tables.constData(), tables.size());
    QByteArray buffer(std::min(BufferSize, oldBytesEnd - tablesEnd - 8), Qt::Uninitialized);
    for (qint64 done = tablesEnd + 8; done < oldBytesEnd;) {
        const qint64 part = std::min<qint64>(buffer.size(), oldBytesEnd - done);
        if (readAt(fd, buffer.data(), part, done) != part)
            return Reading::Unfinished;
        hash.add(buffer.constData(), part);
        done += part;
    }
    // What a part keeps is its sectors' checksums, or its new bytes, of which the third form's
    // sectors' checksums are made.
    at = oldBytesEnd;
    for (Written& part : contents->written) {
        if (part.offset >= qint64(header.oldLength))
            continue;
        QByteArray kept(thirdForm ? part.length : sectorCount(part) * SectorEntry, Qt::Uninitialized);
        if (readAt(fd, kept.data(), kept.size(), at) != kept.size())
            return Reading::Unfinished;
        hash.add(kept.constData(), kept.size());
        at += kept.size();
        if (thirdForm) {
            part.sectors = sectorChecksums(part, kept.constData());
            part.bytes = kept;
        } else {
            part.sectors.resize(kept.size() / SectorEntry);
            std::memcpy(part.sectors.data(), kept.constData(), size_t(kept.size()));
        }
    }
    quint64 last = 0;
    if (readAt(fd, reinterpret_cast<char*>(&last), 8, stored) != 8 || last != hash.value())
        return Reading::Unfinished;
    if (end)
        *end = last;
    return Reading::Whole;
}

// Reads the original bytes [from, from + size) that the journal in fd keeps; false when it
// does not keep all of them.
bool readOriginal(int fd, const QList<Range>& ranges, qint64 from, char* out, qint64 size)
{
    for (const Range& range : ranges) {
        if (size == 0)
            return true;
        if (from < range.offset || from >= range.offset + range.length)
            continue;
        const qint64 part = std::min(size, range.offset + range.length - from);
        if (readAt(fd, out, part, range.stored + from - range.offset) != part)
            return false;
        from += part;
        out += part;
        size -= part;
    }
    return size == 0;
}

// Whether [from, to) of the file still holds the original bytes the journal keeps.
bool holdsOriginal(int file, int journal, const QList<Range>& ranges, qint64 from, qint64 to)
{
    QByteArray now(std::min(BufferSize, std::max<qint64>(to - from, 0)), Qt::Uninitialized), before(now.size(), Qt::Uninitialized);
    for (qint64 at = from; at < to;) {
        const qint64 part = std::min<qint64>(now.size(), to - at);
        if (readAt(file, now.data(), part, at) != part || !readOriginal(journal, ranges, at, before.data(), part)
            || std::memcmp(now.constData(), before.constData(), size_t(part)) != 0)
            return false;
        at += part;
    }
    return true;
}

// Whether each sector of a part before the old end holds its old bytes or its new ones: a
// part torn by a kill between the pages of its write, or by a crash between the sectors of a
// page, is still the save's own. A sector that mixes the two is another program's edit, but
// where the new bytes are at hand (the save's own undo, a journal of the third form) one whose
// every byte is its old or its new one is the save's own still.
bool holdsOldOrNew(int file, int journal, const QList<Range>& ranges, const Written& part)
{
    QByteArray now(part.length, Qt::Uninitialized), before(part.length, Qt::Uninitialized);
    if (part.sectors.size() != sectorCount(part) || readAt(file, now.data(), part.length, part.offset) != part.length
        || !readOriginal(journal, ranges, part.offset, before.data(), part.length))
        return false;
    const bool newBytesAtHand = part.bytes.size() == part.length;
    qsizetype sector = 0;
    return eachSector(part, [&](qint64 from, qint64 size) {
        const char* const bytes = now.constData() + from;
        const quint64 sum = part.sectors[sector++];
        if (std::memcmp(bytes, before.constData() + from, size_t(size)) == 0 || ZORChecksum::of(bytes, size) == sum)
            return true;
        for (qint64 i = from; newBytesAtHand && i < from + size; ++i) {
            if (now[i] != before[i] && now[i] != part.bytes[i])
                return false;
        }
        return newBytesAtHand;
    });
}

// Whether, up to the given length, the file holds nothing but what the journal's save wrote,
// or, unless all its parts are done, the bytes it had before where that save had not written
// yet, byte for byte; why not, where it does not. What lies past the old end and past the
// save's parts is not looked at.
bool holdsOnlyWhatTheSaveWrote(int journal, const QList<Range>& ranges, const QList<Written>& written, qint64 oldLength,
                               int file, qint64 length, bool partsDone, QString* why)
{
    const auto changed = [why](qint64 from, qint64 to) {
        *why = QStringLiteral("bytes %1 to %2 hold neither what they held nor what the stopped save wrote").arg(from).arg(to);
        return false;
    };
    QByteArray now;
    // Parts that follow each other are read through one window.
    ZORFileIO::ReadWindow window(file, length);
    for (const Written& part : written) {
        const qint64 end = part.offset + part.length;
        // Past the old end, a part the save had not written yet is not there at all.
        if (part.offset >= oldLength && part.offset >= length)
            continue;
        now.resize(part.length);
        if (end > length || window.read(part.offset, now.data(), part.length) != part.length)
            return changed(part.offset, end);
        if (ZORSaveJournal::checksum(now.constData(), now.size()) != part.checksum
            && (partsDone || part.offset >= oldLength || !holdsOldOrNew(file, journal, ranges, part)))
            return changed(part.offset, end);
    }
    // Whatever else the journal keeps must still be as it was, where the file still reaches.
    for (const Range& range : ranges) {
        qint64 from = range.offset;
        const qint64 to = std::min(range.offset + range.length, length);
        for (const Written& part : written) {
            if (part.offset + part.length <= from || part.offset >= to)
                continue;
            if (!holdsOriginal(file, journal, ranges, from, std::max(from, part.offset)))
                return changed(from, part.offset);
            from = part.offset + part.length;
        }
        if (from < to && !holdsOriginal(file, journal, ranges, from, to))
            return changed(from, to);
    }
    return true;
}

// As above, and of a length the stopped save may have left: its old one, its new one or,
// killed half-way, one between.
bool holdsOnlyTheSave(int journal, const Contents& contents, int file, qint64 length, QString* why)
{
    const qint64 oldLength = qint64(contents.header.oldLength), newLength = qint64(contents.header.newLength);
    if (length < std::min(oldLength, newLength) || length > std::max(oldLength, newLength)) {
        *why = QStringLiteral("its length (%1 bytes) is neither what it was nor what the stopped save gave it").arg(length);
        return false;
    }
    return holdsOnlyWhatTheSaveWrote(journal, contents.ranges, contents.written, oldLength, file, length, false, why);
}

// Says why putting back failed, by errno.
bool putBackFailed(QString* why)
{
    *why = QStringLiteral("putting its old bytes back failed (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
    return false;
}

// Puts the original bytes of every range back into the file and cuts it to its old length.
bool putBack(int journal, const QList<Range>& ranges, int file, qint64 oldLength, QString* why)
{
    for (const Range& range : ranges) {
        if (!copyBytes(journal, range.stored, file, range.offset, range.length))
            return putBackFailed(why);
    }
    if (::ftruncate(file, oldLength) != 0 || !ZORFileIO::sync(file, ZORFileIO::SyncFor::Data, false))
        return putBackFailed(why);
    return true;
}

enum class Outcome {
    RolledBack,
    NotOurs,
    Unfinished,
    Busy, // a running save holds its file
    Left, // its file is not as its save left it, or could not be put back: why says
};

// Puts the original bytes the journal in fd holds back into its file, only under the file's
// lock and only while the file holds what the stopped save wrote. A journal of its own must
// be named after the file it names; one in a shared file must end as its index says.
Outcome applyJournal(int fd, const QString& ownName, QString* target, QString* why, qint64 base = 0,
                     std::optional<quint64> endChecksum = std::nullopt)
{
    Contents contents;
    quint64 end = 0;
    Reading reading = readJournal(fd, base, &contents, &end);
    if (reading == Reading::Whole && endChecksum && end != *endChecksum)
        reading = Reading::Unfinished;
    *target = QFile::decodeName(contents.targetPath);
    if (reading == Reading::NotOurs
        || (!ownName.isEmpty() && ownName != ZORSaveJournal::nameFor(QFileInfo(*target).fileName())))
        return Outcome::NotOurs;
    if (reading == Reading::Unfinished)
        return Outcome::Unfinished;
    const FileHandle file(::open(contents.targetPath.constData(), O_RDWR | O_CLOEXEC));
    struct stat status {};
    if (!file.isOpen() || ::fstat(file.fd(), &status) != 0 || quint64(status.st_dev) != contents.header.device
        || quint64(status.st_ino) != contents.header.inode) {
        *why = QStringLiteral("it is no longer the file the stopped save was writing");
        return Outcome::Left;
    }
    const int locked = ZORFileIO::tryLockForSave(file.fd());
    if (locked == EWOULDBLOCK)
        return Outcome::Busy;
    if (locked != 0 || !holdsOnlyTheSave(fd, contents, file.fd(), status.st_size, why)) {
        if (locked != 0)
            *why = QStringLiteral("it could not be locked (%1)").arg(QString::fromLocal8Bit(std::strerror(locked)));
        return Outcome::Left;
    }
    return putBack(fd, contents.ranges, file.fd(), qint64(contents.header.oldLength), why) ? Outcome::RolledBack
                                                                                           : Outcome::Left;
}

// Moves a journal that could not be rolled back out of the way of every save and recovery,
// into the kept folder or else beside itself under a name no journal has; where it went.
QString setAside(const QString& path, const QString& target)
{
    const QString kept = ZORSaveJournal::keptFolder() + QLatin1Char('/')
        + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-hhmmss-zzz-"))
        + QFileInfo(target).fileName() + Suffix;
    if (QDir().mkpath(ZORSaveJournal::keptFolder())
        && ::rename(QFile::encodeName(path).constData(), QFile::encodeName(kept).constData()) == 0)
        return kept;
    const QString beside = path + QStringLiteral(".kept");
    if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(beside).constData()) == 0)
        return beside;
    qWarning("The save journal %s could not be set aside: %s", qPrintable(path), std::strerror(errno));
    return path;
}

QString leftMessage(const QString& target, const QString& why, const QString& journal)
{
    return QStringLiteral("“%1” was left as it is, since %2. A save of it was stopped before it was done; "
                          "the bytes it replaced are kept in %3.")
        .arg(target, why, journal);
}

} // namespace

QString ZORSaveJournal::slotsFolder()
{
    // Relative paths in the variable are to be ignored.
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (!QDir::isAbsolutePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/Orrelby/save-journals");
}

QString ZORSaveJournal::keptFolder()
{
    return slotsFolder() + QStringLiteral("/kept");
}

QString ZORSaveJournal::nameFor(const QString& fileName)
{
    return QLatin1Char('.') + fileName + Suffix;
}

bool ZORSaveJournal::isJournalName(const QString& name)
{
    return name.startsWith(QLatin1Char('.')) && name.endsWith(Suffix) && name.size() > Suffix.size() + 1;
}

quint64 ZORSaveJournal::checksum(const char* data, qint64 size) { return ZORChecksum::of(data, size); }

ZORSaveJournal::~ZORSaveJournal()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool ZORSaveJournal::takeSlot()
{
    if (const int held = heldSlots().take(&m_path); held >= 0) {
        m_fd = held;
        m_slot = true;
        return true;
    }
    for (int index = 0; index < SlotCount; ++index) {
        const int fd = lockSlot(slotPath(index));
        if (fd < 0)
            continue;
        // A journal still in it waits for its file to come back.
        if (startsWithMagic(fd)) {
            ::close(fd);
            continue;
        }
        m_fd = fd;
        m_path = slotPath(index);
        m_slot = true;
        return true;
    }
    return false;
}

bool ZORSaveJournal::create(const QString& path)
{
    // Nameless until it is written whole, so that no empty or half-written journal is ever
    // found beside the file.
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    m_fd = ZORFileIO::openNameless(folder);
    if (m_fd < 0 && ZORFileIO::namelessUnsupported(errno)) {
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        m_named = m_fd >= 0;
    }
    if (m_fd < 0)
        return false;
    m_path = path;
    return true;
}

bool ZORSaveJournal::write(const QString& targetPath, const struct stat& target, int fd,
                           const QList<std::pair<qint64, qint64>>& ranges, qint64 newLength,
                           const QList<Written>& written, const std::function<void()>& meanwhile)
{
    if (!writeUnsynced(targetPath, target, fd, ranges, newLength, written))
        return false;
    // A slot's length and blocks stay as they were: only its data needs to reach the disk.
    const bool synced = meanwhile ? ZORFileIO::syncWhile(m_fd, ZORFileIO::SyncFor::Journal, m_slot, meanwhile)
                                  : ZORFileIO::sync(m_fd, ZORFileIO::SyncFor::Journal, m_slot);
    if (!synced)
        return false;
    if (m_slot || m_named)
        return true;
    if (!ZORFileIO::giveName(m_fd, QFile::encodeName(m_path)))
        return false;
    m_named = true;
    syncFolderOf(m_path);
    return true;
}

bool ZORSaveJournal::writeUnsynced(const QString& targetPath, const struct stat& target, int fd,
                                   const QList<std::pair<qint64, qint64>>& ranges, qint64 newLength,
                                   const QList<Written>& written)
{
    const QByteArray encodedTarget = QFile::encodeName(targetPath);
    const Header header{quint64(target.st_dev),   quint64(target.st_ino),  quint64(target.st_size),
                        quint64(newLength),       quint64(ranges.size()), quint64(written.size()),
                        quint64(encodedTarget.size())};
    QByteArray head = Magic;
    head.append(reinterpret_cast<const char*>(&header), sizeof header);
    head.append(encodedTarget);
    for (const auto& [offset, length] : ranges) {
        const qint64 fields[2] = {offset, length};
        head.append(reinterpret_cast<const char*>(fields), sizeof fields);
    }
    for (const Written& part : written) {
        head.append(reinterpret_cast<const char*>(&part.offset), 8);
        head.append(reinterpret_cast<const char*>(&part.length), 8);
        head.append(reinterpret_cast<const char*>(&part.checksum), 8);
    }
    const quint64 headHash = ZORChecksum::of(head.constData(), head.size());
    head.append(reinterpret_cast<const char*>(&headHash), sizeof headHash);
    qint64 stored = m_base + head.size();
    m_oldLength = target.st_size;
    m_ranges.clear();
    for (const auto& [offset, length] : ranges) {
        m_ranges.append({offset, length, stored});
        stored += length;
    }
    m_written = written;
    for (Written& part : m_written) {
        if (part.offset >= m_oldLength)
            continue;
        if (part.bytes.size() != part.length) {
            errno = EINVAL;
            return false;
        }
        part.sectors = sectorChecksums(part, part.bytes.constData());
    }
    GatheredWrite out(m_fd, m_base);
    out.add(head);
    // Original bytes that take no more than a buffer stay at hand, for the checks before and
    // after the save writes; more are copied a buffer at a time.
    m_original.clear();
    const qint64 originalSize = std::accumulate(m_ranges.cbegin(), m_ranges.cend(), qint64(0),
                                                [](qint64 size, const Range& range) { return size + range.length; });
    for (const Range& range : std::as_const(m_ranges)) {
        if (originalSize > BufferSize) {
            if (!out.copy(fd, range.offset, range.length))
                return false;
            continue;
        }
        QByteArray& bytes = m_original.emplaceBack(range.length, Qt::Uninitialized);
        if (readAt(fd, bytes.data(), range.length, range.offset) != range.length)
            return false;
        out.add(bytes);
    }
    for (const Written& part : std::as_const(m_written))
        out.add(
            QByteArrayView(reinterpret_cast<const char*>(part.sectors.constData()), part.sectors.size() * SectorEntry));
    m_endChecksum = out.checksum();
    return out.finish();
}

void ZORSaveJournal::attach(int fd, qint64 base, std::shared_ptr<Share> share)
{
    m_fd = fd;
    m_base = base;
    m_share = std::move(share);
}

qint64 ZORSaveJournal::sizeFor(const QString& targetPath, const QList<std::pair<qint64, qint64>>& ranges,
                               const QList<Written>& written, qint64 oldLength)
{
    qint64 size = Magic.size() + qint64(sizeof(Header)) + QFile::encodeName(targetPath).size()
        + ranges.size() * RangeEntry + written.size() * WrittenEntry + 16;
    for (const auto& range : ranges)
        size += range.second;
    for (const Written& part : written)
        size += part.offset < oldLength ? sectorCount(part) * SectorEntry : 0;
    return size;
}

void ZORSaveJournal::discard()
{
    // A shared file is held, and kept from the recovery, while any descriptor of it is open.
    if (const std::shared_ptr<Share> share = std::exchange(m_share, nullptr)) {
        ::close(std::exchange(m_fd, -1));
        share->letGo();
    }
    if (m_slot)
        markFree(m_fd);
    else if (m_named)
        ::unlink(QFile::encodeName(m_path).constData());
    m_named = false;
    if (!m_slot)
        m_path.clear();
}

void ZORSaveJournal::release()
{
    if (m_slot) {
        // The free mark is not synced. Until it is on the disk, a crash leaves the slot with
        // the whole journal of a save that is done; the next start finds the file holding
        // exactly what that save wrote and puts all of it back as it was before, so the file
        // is never left torn: only that save is undone, as a crash during it would undo it.
        // The next journal in this slot is synced before its file is touched and replaces
        // it. The mark is handed to the disk before the slot goes, without a flush of the
        // disk's cache: the next one, whoever asks for it, makes it last.
        ::sync_file_range(m_fd, 0, Magic.size(),
                          SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
        struct stat status {};
        if (::fstat(m_fd, &status) == 0 && status.st_size > KeptSlotSize && ::ftruncate(m_fd, 0) != 0)
            qWarning("A save journal could not be let go: %s", std::strerror(errno));
        heldSlots().keep(m_path, std::exchange(m_fd, -1));
        m_slot = false;
    }
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

const char* ZORSaveJournal::originalAt(qint64 from, qint64 size) const
{
    for (qsizetype i = 0; i < m_original.size(); ++i) {
        const Range& range = m_ranges[i];
        if (from >= range.offset && from + size <= range.offset + range.length)
            return m_original[i].constData() + (from - range.offset);
    }
    return nullptr;
}

bool ZORSaveJournal::holdsOriginal(int file, qint64 from, qint64 to) const
{
    const char* const before = originalAt(from, to - from);
    if (!before)
        return ::holdsOriginal(file, m_fd, m_ranges, from, to);
    QByteArray now(to - from, Qt::Uninitialized);
    return readAt(file, now.data(), now.size(), from) == now.size()
        && std::memcmp(now.constData(), before, size_t(now.size())) == 0;
}

bool ZORSaveJournal::holdsItsSave(int file, qint64 length) const
{
    const bool atHand = std::all_of(m_written.begin(), m_written.end(),
                                    [](const Written& part) { return part.bytes.size() == part.length; })
        && m_original.size() == m_ranges.size();
    if (!atHand) {
        QString why;
        return holdsOnlyWhatTheSaveWrote(m_fd, m_ranges, m_written, m_oldLength, file, length, true, &why);
    }
    // The save's parts and the original bytes are at hand: each range the journal keeps is
    // read from the file at once, and its bytes are held against those, part by part and
    // between the parts.
    struct Held {
        qint64 offset;
        QByteArray now;
        const char* before;
    };
    QList<Held> held;
    for (qsizetype i = 0; i < m_ranges.size(); ++i) {
        const Range& range = m_ranges[i];
        const qint64 size = std::min(range.offset + range.length, length) - range.offset;
        if (size <= 0)
            continue;
        Held& bytes
            = held.emplaceBack(Held{range.offset, QByteArray(size, Qt::Uninitialized), m_original[i].constData()});
        if (readAt(file, bytes.now.data(), size, range.offset) != size)
            return false;
    }
    QByteArray read;
    for (const Written& part : m_written) {
        if (part.offset >= m_oldLength && part.offset >= length)
            continue;
        if (part.offset + part.length > length)
            return false;
        const auto in = std::find_if(held.cbegin(), held.cend(), [&part](const Held& bytes) {
            return part.offset >= bytes.offset && part.offset + part.length <= bytes.offset + bytes.now.size();
        });
        const char* now = nullptr;
        if (in != held.cend()) {
            now = in->now.constData() + (part.offset - in->offset);
        } else {
            read.resize(part.length);
            if (readAt(file, read.data(), part.length, part.offset) != part.length)
                return false;
            now = read.constData();
        }
        if (std::memcmp(now, part.bytes.constData(), size_t(part.length)) != 0)
            return false;
    }
    for (const Held& bytes : std::as_const(held)) {
        qint64 at = 0;
        const auto same = [&](qint64 to) {
            return at >= to || std::memcmp(bytes.now.constData() + at, bytes.before + at, size_t(to - at)) == 0;
        };
        for (const Written& part : m_written) {
            const qint64 from = std::clamp<qint64>(part.offset - bytes.offset, 0, bytes.now.size());
            const qint64 to = std::clamp<qint64>(part.offset + part.length - bytes.offset, 0, bytes.now.size());
            if (from >= to)
                continue;
            if (!same(from))
                return false;
            at = std::max(at, to);
        }
        if (!same(bytes.now.size()))
            return false;
    }
    return true;
}

ZORSaveJournal::Undo ZORSaveJournal::undo(int file, qint64 leftLength, qsizetype partsWritten, QString* why)
{
    struct stat status {};
    if (::fstat(file, &status) != 0) {
        *why = QString::fromLocal8Bit(std::strerror(errno));
        return Undo::Failed;
    }
    // Past the old end only the parts already written are looked at: the one after them may
    // have failed half-way.
    qint64 looked = status.st_size;
    if (partsWritten < m_written.size() && m_written[partsWritten].offset >= m_oldLength)
        looked = std::min(looked, m_written[partsWritten].offset);
    QString changed;
    Undo undone = Undo::LeftAlone;
    if (holdsOnlyWhatTheSaveWrote(m_fd, m_ranges, m_written, m_oldLength, file, looked, false, &changed)) {
        const bool putBackAll = status.st_size == leftLength;
        if (!(putBackAll ? putBack(m_fd, m_ranges, file, m_oldLength, why) : putBackParts(file, partsWritten, why)))
            return Undo::Failed;
        undone = Undo::PutBack;
    }
    discard();
    release();
    return undone;
}

// The file's length is another program's: only the bytes the save wrote before the old end
// get their old ones back.
bool ZORSaveJournal::putBackParts(int file, qsizetype partsWritten, QString* why) const
{
    QByteArray before;
    for (const Written& part : m_written.first(std::min(partsWritten, m_written.size()))) {
        const qint64 length = std::min(part.offset + part.length, m_oldLength) - part.offset;
        if (length <= 0)
            continue;
        before.resize(length);
        if (!readOriginal(m_fd, m_ranges, part.offset, before.data(), length)
            || !writeAt(file, before.constData(), length, part.offset))
            return putBackFailed(why);
    }
    return ZORFileIO::sync(file, ZORFileIO::SyncFor::Data, false) || putBackFailed(why);
}

QStringList ZORSaveJournal::recoverSlots()
{
    QStringList messages;
    for (int index = 0; index < SlotCount; ++index) {
        if (!QFile::exists(slotPath(index)))
            continue;
        ZORSaveJournal slot;
        slot.m_fd = lockSlot(slotPath(index));
        if (slot.m_fd < 0 || !startsWithMagic(slot.m_fd))
            continue;
        slot.m_slot = true;
        slot.m_path = slotPath(index);
        QString target, why;
        switch (applyJournal(slot.m_fd, {}, &target, &why)) {
        case Outcome::Left:
            messages.append(leftMessage(target, why, setAside(slotPath(index), target)));
            break;
        case Outcome::RolledBack:
        case Outcome::Unfinished:
            slot.discard();
            slot.release();
            break;
        case Outcome::NotOurs:
        case Outcome::Busy:
            break;
        }
    }
    return messages;
}

QString ZORSaveJournal::recoverFile(const QString& path)
{
    const FileHandle journal(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
    // Another start may be taking care of it.
    if (!journal.isOpen() || ::flock(journal.fd(), LOCK_EX | LOCK_NB) != 0)
        return {};
    QString target, why;
    switch (applyJournal(journal.fd(), QFileInfo(path).fileName(), &target, &why)) {
    case Outcome::Left:
        return leftMessage(target, why, setAside(path, target));
    case Outcome::RolledBack:
    case Outcome::Unfinished:
        ::unlink(QFile::encodeName(path).constData());
        break;
    case Outcome::NotOurs:
    case Outcome::Busy:
        break;
    }
    return {};
}

ZORSaveJournal::Recovery ZORSaveJournal::recoverAt(int fd, qint64 base, quint64 endChecksum, QString* target, QString* why)
{
    switch (applyJournal(fd, {}, target, why, base, endChecksum)) {
    case Outcome::Left:
        return Recovery::Left;
    case Outcome::Busy:
        return Recovery::Busy;
    case Outcome::RolledBack:
    case Outcome::Unfinished:
    case Outcome::NotOurs:
        break;
    }
    return Recovery::Done;
}

QStringList ZORSaveJournal::keepApart(const QString& path, const QList<std::pair<QString, QString>>& left)
{
    const QString kept = setAside(path, left.first().first);
    QStringList messages;
    for (const auto& [target, why] : left)
        messages.append(leftMessage(target, why, kept));
    return messages;
}

int ZORSaveJournal::lockFile(const QString& path)
{
    return lockSlot(path);
}

#include "engine/save/ZORSaveJournal.h"

#include "engine/save/ZORFileIO.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

using ZORFileIO::FileHandle;
using ZORFileIO::readAt;
using ZORFileIO::writeAt;

const QByteArray Magic("ORRELBYJOURNAL01");
const QString Suffix = QStringLiteral(".orrelby-journal");
constexpr qint64 BufferSize = 1 << 20;
constexpr int SlotCount = 64;
// A slot a large journal grew past this is emptied when let go.
constexpr qint64 KeptSlotSize = 1 << 20;

struct Header {
    quint64 device;
    quint64 inode;
    quint64 oldLength;
    quint64 rangeCount;
    quint64 pathLength;
};

quint64 checksum(quint64 hash, const char* data, qint64 size)
{
    for (qint64 i = 0; i < size; ++i)
        hash = (hash ^ quint8(data[i])) * 1099511628211ull;
    return hash;
}

constexpr quint64 ChecksumSeed = 14695981039346656037ull;

// Copies size bytes between two files, adding them to the checksum.
bool copyBytes(int from, qint64 fromOffset, int to, qint64 toOffset, qint64 size, quint64* hash)
{
    QByteArray buffer(std::min(size, BufferSize), Qt::Uninitialized);
    for (qint64 done = 0; done < size;) {
        const qint64 part = std::min<qint64>(buffer.size(), size - done);
        if (readAt(from, buffer.data(), part, fromOffset + done) != part
            || !writeAt(to, buffer.constData(), part, toOffset + done))
            return false;
        if (hash)
            *hash = checksum(*hash, buffer.constData(), part);
        done += part;
    }
    return true;
}

QString slotPath(int index)
{
    return ZORSaveJournal::slotsFolder() + QLatin1Char('/') + QString::number(index) + Suffix;
}

// Opens a slot and locks it for this save; -1 when another save holds it.
int lockSlot(int index)
{
    const QByteArray path = QFile::encodeName(slotPath(index));
    int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0 && errno == ENOENT) {
        QDir().mkpath(ZORSaveJournal::slotsFolder());
        fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    }
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool startsWithMagic(int fd)
{
    QByteArray start(Magic.size(), Qt::Uninitialized);
    return readAt(fd, start.data(), start.size(), 0) == start.size() && start == Magic;
}

// Overwrites the magic, so that the slot holds no journal any more.
void markFree(int fd)
{
    const QByteArray blank(Magic.size(), '\0');
    if (!writeAt(fd, blank.constData(), blank.size(), 0))
        qWarning("A save journal could not be marked free: %s", std::strerror(errno));
}

enum class Outcome {
    RolledBack,
    NoJournal,  // no journal starts there: a free slot, or a file not ours
    Unfinished, // killed while writing it: the file was not touched yet
    Failed,
};

// Puts the old bytes the journal in fd holds back into its file.
Outcome applyJournal(int fd, QString* why)
{
    QByteArray head(Magic.size() + qsizetype(sizeof(Header)), Qt::Uninitialized);
    struct stat status {};
    if (fd < 0 || ::fstat(fd, &status) != 0 || readAt(fd, head.data(), head.size(), 0) != head.size()
        || !head.startsWith(Magic)) {
        *why = QStringLiteral("it is not a journal of a save");
        return Outcome::NoJournal;
    }
    Header header{};
    std::memcpy(&header, head.constData() + Magic.size(), sizeof header);
    const qint64 size = status.st_size;
    const qint64 tableEnd = head.size() + qint64(header.pathLength) + qint64(header.rangeCount) * 16;
    if (header.pathLength >= 4096 || header.rangeCount >= (1u << 24) || tableEnd > size)
        return Outcome::Unfinished;
    QByteArray table(tableEnd - head.size(), Qt::Uninitialized);
    if (readAt(fd, table.data(), table.size(), head.size()) != table.size())
        return Outcome::Unfinished;
    // A slot may hold more than its journal: the journal ends where its ranges say.
    QList<std::pair<qint64, qint64>> ranges; // offset in the file, length
    qint64 end = tableEnd;
    for (quint64 i = 0; i < header.rangeCount; ++i) {
        qint64 fields[2];
        std::memcpy(fields, table.constData() + header.pathLength + i * 16, sizeof fields);
        if (fields[1] < 0 || fields[1] > size)
            return Outcome::Unfinished;
        ranges.append({fields[0], fields[1]});
        end += fields[1];
    }
    // The journal holds together when its checksum over everything before it matches.
    quint64 hash = ChecksumSeed;
    bool whole = end + 8 <= size;
    QByteArray buffer(BufferSize, Qt::Uninitialized);
    for (qint64 done = 0; whole && done < end;) {
        const qint64 part = std::min<qint64>(buffer.size(), end - done);
        whole = readAt(fd, buffer.data(), part, done) == part;
        hash = checksum(hash, buffer.constData(), part);
        done += part;
    }
    quint64 stored = 0;
    if (!whole || readAt(fd, reinterpret_cast<char*>(&stored), 8, end) != 8 || stored != hash)
        return Outcome::Unfinished;
    const QByteArray targetPath = table.left(qsizetype(header.pathLength));
    const FileHandle target(::open(targetPath.constData(), O_RDWR | O_CLOEXEC));
    struct stat targetStatus {};
    if (target.fd() < 0 || ::fstat(target.fd(), &targetStatus) != 0 || quint64(targetStatus.st_dev) != header.device
        || quint64(targetStatus.st_ino) != header.inode) {
        *why = QStringLiteral("its file %1 is no longer the one it was written for").arg(QFile::decodeName(targetPath));
        return Outcome::Failed;
    }
    qint64 at = tableEnd;
    for (const auto& [offset, length] : std::as_const(ranges)) {
        if (!copyBytes(fd, at, target.fd(), offset, length, nullptr)) {
            *why = QString::fromLocal8Bit(std::strerror(errno));
            return Outcome::Failed;
        }
        at += length;
    }
    if (::ftruncate(target.fd(), qint64(header.oldLength)) != 0 || ::fsync(target.fd()) != 0) {
        *why = QString::fromLocal8Bit(std::strerror(errno));
        return Outcome::Failed;
    }
    return Outcome::RolledBack;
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

QString ZORSaveJournal::nameFor(const QString& fileName)
{
    return QLatin1Char('.') + fileName + Suffix;
}

bool ZORSaveJournal::isJournalName(const QString& name)
{
    return name.startsWith(QLatin1Char('.')) && name.endsWith(Suffix) && name.size() > Suffix.size() + 1;
}

ZORSaveJournal::~ZORSaveJournal()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool ZORSaveJournal::takeSlot()
{
    for (int index = 0; index < SlotCount; ++index) {
        const int fd = lockSlot(index);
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
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (m_fd < 0)
        return false;
    m_path = path;
    return true;
}

bool ZORSaveJournal::write(const QString& targetPath, const struct stat& target, int fd,
                           const QList<std::pair<qint64, qint64>>& ranges)
{
    const QByteArray encodedTarget = QFile::encodeName(targetPath);
    const Header header{quint64(target.st_dev), quint64(target.st_ino), quint64(target.st_size), quint64(ranges.size()),
                        quint64(encodedTarget.size())};
    QByteArray head = Magic;
    head.append(reinterpret_cast<const char*>(&header), sizeof header);
    head.append(encodedTarget);
    qint64 stored = head.size() + qint64(ranges.size()) * 16;
    m_ranges.clear();
    for (const auto& [offset, length] : ranges) {
        const qint64 fields[2] = {offset, length};
        head.append(reinterpret_cast<const char*>(fields), sizeof fields);
        m_ranges.append({offset, length, stored});
        stored += length;
    }
    quint64 hash = checksum(ChecksumSeed, head.constData(), head.size());
    if (!writeAt(m_fd, head.constData(), head.size(), 0))
        return false;
    for (const Range& range : std::as_const(m_ranges)) {
        if (!copyBytes(fd, range.offset, m_fd, range.stored, range.length, &hash))
            return false;
    }
    // A slot's length and blocks stay as they were: only its data needs to reach the disk.
    return writeAt(m_fd, reinterpret_cast<const char*>(&hash), sizeof hash, stored)
        && (m_slot ? ::fdatasync(m_fd) : ::fsync(m_fd)) == 0;
}

void ZORSaveJournal::discard()
{
    if (m_slot)
        markFree(m_fd);
    else if (!m_path.isEmpty())
        ::unlink(QFile::encodeName(m_path).constData());
    m_path.clear();
}

void ZORSaveJournal::release()
{
    if (m_slot) {
        struct stat status {};
        const bool large = ::fstat(m_fd, &status) == 0 && status.st_size > KeptSlotSize;
        if (::fdatasync(m_fd) != 0 || (large && ::ftruncate(m_fd, 0) != 0))
            qWarning("A save journal could not be let go: %s", std::strerror(errno));
    }
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool ZORSaveJournal::rollBack(QString* why)
{
    if (applyJournal(m_fd, why) == Outcome::Failed)
        return false;
    discard();
    release();
    return true;
}

void ZORSaveJournal::recoverSlots()
{
    for (int index = 0; index < SlotCount; ++index) {
        if (!QFile::exists(slotPath(index)))
            continue;
        ZORSaveJournal slot;
        slot.m_fd = lockSlot(index);
        if (slot.m_fd < 0 || !startsWithMagic(slot.m_fd))
            continue;
        slot.m_slot = true;
        QString why;
        if (!slot.rollBack(&why))
            qWarning("The save journal %s was left alone: %s", qPrintable(slotPath(index)), qPrintable(why));
    }
}

bool ZORSaveJournal::recoverFile(const QString& path, QString* why)
{
    const FileHandle journal(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
    const Outcome outcome = applyJournal(journal.fd(), why);
    if (outcome == Outcome::NoJournal || outcome == Outcome::Failed)
        return false;
    ::unlink(QFile::encodeName(path).constData());
    return true;
}

#include "engine/save/ZORSaveJournal.h"

#include "engine/save/ZORFileIO.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

using ZORFileIO::FileHandle;
using ZORFileIO::readAt;
using ZORFileIO::writeAt;

const QByteArray Magic("ORRELBYJOURNAL01");
const QString Suffix = QStringLiteral(".orrelby-journal");
constexpr qint64 BufferSize = 1 << 20;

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

} // namespace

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

bool ZORSaveJournal::create(const QString& path, const QString& targetPath, const struct stat& target, int fd,
                            const QList<std::pair<qint64, qint64>>& ranges)
{
    const QByteArray name = QFile::encodeName(path);
    m_fd = ::open(name.constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (m_fd < 0)
        return false;
    m_path = path;
    const QByteArray encodedTarget = QFile::encodeName(targetPath);
    const Header header{quint64(target.st_dev), quint64(target.st_ino), quint64(target.st_size), quint64(ranges.size()),
                        quint64(encodedTarget.size())};
    QByteArray head = Magic;
    head.append(reinterpret_cast<const char*>(&header), sizeof header);
    head.append(encodedTarget);
    qint64 stored = head.size() + qint64(ranges.size()) * 16;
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
    return writeAt(m_fd, reinterpret_cast<const char*>(&hash), sizeof hash, stored) && ::fsync(m_fd) == 0;
}

void ZORSaveJournal::discard()
{
    if (m_path.isEmpty())
        return;
    ::unlink(QFile::encodeName(m_path).constData());
    m_path.clear();
}

bool ZORSaveJournal::rollBack(const QString& path, QString* why)
{
    const FileHandle journal(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
    struct stat status {};
    QByteArray head(Magic.size() + qsizetype(sizeof(Header)), Qt::Uninitialized);
    if (journal.fd() < 0 || ::fstat(journal.fd(), &status) != 0
        || readAt(journal.fd(), head.data(), head.size(), 0) != head.size() || !head.startsWith(Magic)) {
        *why = QStringLiteral("it is not a journal of a save");
        return false;
    }
    Header header{};
    std::memcpy(&header, head.constData() + Magic.size(), sizeof header);
    const qint64 size = status.st_size;
    const qint64 tableEnd = head.size() + qint64(header.pathLength) + qint64(header.rangeCount) * 16;
    // The journal holds together when its checksum over everything before it matches.
    quint64 hash = ChecksumSeed;
    bool whole = header.pathLength < 4096 && header.rangeCount < (1u << 24) && tableEnd + 8 <= size;
    QByteArray buffer(BufferSize, Qt::Uninitialized);
    for (qint64 done = 0; whole && done < size - 8;) {
        const qint64 part = std::min<qint64>(buffer.size(), size - 8 - done);
        whole = readAt(journal.fd(), buffer.data(), part, done) == part;
        hash = checksum(hash, buffer.constData(), part);
        done += part;
    }
    quint64 stored = 0;
    if (!whole || readAt(journal.fd(), reinterpret_cast<char*>(&stored), 8, size - 8) != 8 || stored != hash) {
        // Killed before the journal was synced: the file was not touched yet.
        ::unlink(QFile::encodeName(path).constData());
        return true;
    }
    QByteArray table(tableEnd - head.size(), Qt::Uninitialized);
    readAt(journal.fd(), table.data(), table.size(), head.size());
    const QByteArray targetPath = table.left(qsizetype(header.pathLength));
    const FileHandle target(::open(targetPath.constData(), O_RDWR | O_CLOEXEC));
    struct stat targetStatus {};
    if (target.fd() < 0 || ::fstat(target.fd(), &targetStatus) != 0 || quint64(targetStatus.st_dev) != header.device
        || quint64(targetStatus.st_ino) != header.inode) {
        *why = QStringLiteral("its file %1 is no longer the one it was written for").arg(QFile::decodeName(targetPath));
        return false;
    }
    qint64 at = tableEnd;
    for (quint64 i = 0; i < header.rangeCount; ++i) {
        qint64 fields[2];
        std::memcpy(fields, table.constData() + header.pathLength + i * 16, sizeof fields);
        if (!copyBytes(journal.fd(), at, target.fd(), fields[0], fields[1], nullptr)) {
            *why = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        at += fields[1];
    }
    if (::ftruncate(target.fd(), qint64(header.oldLength)) != 0 || ::fsync(target.fd()) != 0) {
        *why = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    ::unlink(QFile::encodeName(path).constData());
    return true;
}

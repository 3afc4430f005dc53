/*
 * Turns a path into a byte record and back. dataForPath() writes a tag, a version, the absolute
 * path and the file's device and inode; resolve() reads them in the same order and compares the
 * stored identity with what is at the path now. The path alone decides what is returned and the
 * identity only whether it is stale, so a file moved elsewhere is not found again.
 */
#include "platform/Bookmark/Bookmark.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QIODevice>

#include <sys/stat.h>

namespace platform {

namespace {

const QByteArray kMagic = QByteArrayLiteral("ORBM");
constexpr quint32 kVersion = 1;

struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
};

// stat() follows symbolic links, so a link is identified by its target, and a dangling one gives
// nothing.
std::optional<FileIdentity> identityOf(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return FileIdentity{static_cast<quint64>(st.st_dev), static_cast<quint64>(st.st_ino)};
}

} // namespace

QByteArray Bookmark::dataForPath(const QString& path)
{
    if (path.isEmpty())
        return {};
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const auto identity = identityOf(absolute);
    if (!identity)
        return {};
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    // resolve() must set the same stream version, or the fields could be decoded differently from
    // how they were written.
    out.setVersion(QDataStream::Qt_6_4);
    out.writeRawData(kMagic.constData(), int(kMagic.size()));
    out << kVersion << absolute << identity->device << identity->inode;
    return data;
}

std::optional<QString> Bookmark::resolve(const QByteArray& data, bool* isStale)
{
    if (isStale)
        *isStale = false;
    if (!data.startsWith(kMagic))
        return std::nullopt;
    QDataStream in(data.mid(kMagic.size()));
    in.setVersion(QDataStream::Qt_6_4);
    quint32 version = 0;
    QString path;
    FileIdentity stored;
    in >> version >> path >> stored.device >> stored.inode;
    // Data cut short shows only in the stream's status, so the fields are not used before this
    // check.
    if (in.status() != QDataStream::Ok || version != kVersion || path.isEmpty())
        return std::nullopt;
    const auto current = identityOf(path);
    if (!current)
        return std::nullopt;
    if (isStale)
        *isStale = current->device != stored.device || current->inode != stored.inode;
    return path;
}

bool Bookmark::startAccessing(const QString&)
{
    return true;
}

} // namespace platform

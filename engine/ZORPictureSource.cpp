/*
 * Reads pictures from a file again on demand, but only while the file still matches the stamp
 * taken when it was first read. readPictures() compares stamps before and after the read, and
 * restamp() accepts a new state. One mutex guards the stamp and the reader, and it is held for the
 * whole read, so the other calls wait for it.
 */
#include "engine/ZORPictureSource.h"

#include "engine/ZORAudioFile.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

const QString ZORPictureErrorDomain = QStringLiteral("ZORPicture");

std::optional<ZORPictureSource::Stamp> ZORPictureSource::stampOfFile(const QString& path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return Stamp{qint64(status.st_size), qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec,
                 quint64(status.st_dev), quint64(status.st_ino)};
}

// The path comes from m_reader because the parameter has been moved from by then; this needs
// m_reader declared before m_path, and a reader that is not null.
ZORPictureSource::ZORPictureSource(std::shared_ptr<ZORAudioFile> reader, std::optional<Stamp> stamp)
    : m_reader(std::move(reader)), m_path(m_reader->filePath()), m_stamp(stamp)
{
}

bool ZORPictureSource::isCurrent() const
{
    const std::lock_guard lock(m_mutex);
    // Without the first test, a missing stamp would equal the missing stamp of a deleted file and
    // count as current.
    return m_stamp && stampOfFile(m_path) == m_stamp;
}

std::optional<QList<QByteArray>> ZORPictureSource::readPictures(DQError* error)
{
    const std::lock_guard lock(m_mutex);
    const QString name = QFileInfo(m_path).fileName();
    const std::optional<Stamp> before = stampOfFile(m_path);
    if (!before) {
        DQSetError(error, ZORPictureErrorDomain, ZORPictureErrorUnreadable,
                   QStringLiteral("The pictures of “%1” cannot be read: the file is gone.").arg(name));
        return std::nullopt;
    }
    const auto changed = [&] {
        DQSetError(error, ZORPictureErrorDomain, ZORPictureErrorFileChanged,
                   QStringLiteral("The pictures of “%1” cannot be read: the file changed on disk since it was read. "
                                  "Read it again to see its pictures.")
                       .arg(name));
        return std::nullopt;
    };
    // A source built without a stamp also ends here, since an empty optional never equals a filled
    // one.
    if (before != m_stamp)
        return changed();
    QList<QByteArray> pictures = m_reader->readPictureBytes();
    // A write during the read may have mixed two states of the file.
    if (stampOfFile(m_path) != before)
        return changed();
    return pictures;
}

void ZORPictureSource::restamp()
{
    const std::lock_guard lock(m_mutex);
    // If the file is gone the stamp becomes empty, and later reads fail until another restamp
    // finds it.
    m_stamp = stampOfFile(m_path);
}

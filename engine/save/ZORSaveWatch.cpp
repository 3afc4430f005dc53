#include "engine/save/ZORSaveWatch.h"

#include "engine/save/ZORFileIO.h"

#include <QFile>

ZORSaveWatch::ZORSaveWatch(int fd, const QString& path, const struct stat& opened)
    : m_fd(fd), m_path(QFile::encodeName(path)), m_stamp(opened), m_length(opened.st_size)
{
}

void ZORSaveWatch::noteOwnWrite(qint64 length)
{
    m_touched = true;
    struct stat now {};
    // Where the stamp cannot be had, the old one no longer matches, and the save stops.
    if (::fstat(m_fd, &now) == 0)
        m_stamp = now;
    else
        m_stamp.st_size = -1;
    m_length = length >= 0 ? length : qint64(m_stamp.st_size);
}

ZORSaveWatch::Change ZORSaveWatch::look() const
{
    // The name leading to the save's own file gives that file's status.
    struct stat named {};
    if (::stat(m_path.constData(), &named) != 0)
        return Change::Gone;
    if (named.st_dev != m_stamp.st_dev || named.st_ino != m_stamp.st_ino)
        return Change::Replaced;
    if (!ZORFileIO::sameStamp(named, m_stamp) || named.st_size != m_length)
        return Change::Written;
    return Change::None;
}

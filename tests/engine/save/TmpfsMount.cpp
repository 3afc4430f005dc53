/*
 * Mounts a tmpfs of limited size over a temporary folder and unmounts it in the destructor, whose
 * body runs before m_dir removes the folder.
 */
#include "tests/engine/save/TmpfsMount.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <sys/mount.h>

TmpfsMount::TmpfsMount(qint64 sizeInBytes)
{
    const QByteArray options = "size=" + QByteArray::number(sizeInBytes) + ",mode=0755";
    m_mounted = ::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                        options.constData()) == 0;
    if (!m_mounted)
        m_failure = QStringLiteral("cannot mount a tmpfs: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
}

TmpfsMount::~TmpfsMount()
{
    // A mount still in use refuses a plain unmount; MNT_DETACH takes it off the path at once and
    // releases it when its last user is gone.
    if (m_mounted && ::umount(QFile::encodeName(m_dir.path()).constData()) != 0)
        ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
}

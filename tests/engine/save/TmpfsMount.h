#pragma once

#include <QString>
#include <QTemporaryDir>

// A small tmpfs on a fresh folder for as long as the object lives, so that a test can
// fill a real file system. Mounting needs root (or CAP_SYS_ADMIN).
class TmpfsMount {
public:
    explicit TmpfsMount(qint64 sizeInBytes);
    ~TmpfsMount();
    TmpfsMount(const TmpfsMount&) = delete;
    TmpfsMount& operator=(const TmpfsMount&) = delete;

    bool isMounted() const { return m_mounted; }
    // Why it could not be mounted.
    const QString& failure() const { return m_failure; }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_failure;
};

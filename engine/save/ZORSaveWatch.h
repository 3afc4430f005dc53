#pragma once

#include <QByteArray>
#include <QString>

#include <sys/stat.h>

// What a save knows of the file it writes, to tell whether anything but the save itself
// changed, moved or replaced it meanwhile. The file's stamp moves with every write, the
// save's own included, so the save notes the stamp each of its writes leaves; a write by
// another program in the same tick of the clock leaves the stamp alone, so a save also
// reads back the bytes it is about to write over (ZORSaveJournal::holdsOriginal) and those
// it wrote last.
class ZORSaveWatch {
public:
    enum class Change {
        None,
        Written,  // something else wrote it, or changed its length or attributes
        Gone,     // its name no longer leads to anything: renamed, moved or deleted
        Replaced, // its name leads to another file
    };

    // fd is the file open at path, whose status the save started from.
    ZORSaveWatch(int fd, const QString& path, const struct stat& opened);

    // After each write of the save's own, which leaves the file length bytes long; a write
    // that failed half-way leaves it as long as it is found (length -1).
    void noteOwnWrite(qint64 length);
    qint64 length() const { return m_length; }
    // Whether the save wrote anything yet.
    bool touched() const { return m_touched; }
    Change look() const;

private:
    int m_fd;
    QByteArray m_path;
    struct stat m_stamp;
    qint64 m_length;
    bool m_touched = false;
};

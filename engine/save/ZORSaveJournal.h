#pragma once

#include <QList>
#include <QString>

#include <sys/stat.h>

// The rollback journal of a save written into the file itself: the original bytes of every
// range about to be written and the file's old length, synced before the file is touched
// and removed once the written file is synced and checked. A journal left by a killed save
// puts the file back as it was.
class ZORSaveJournal {
public:
    struct Range {
        qint64 offset;  // in the file
        qint64 length;
        qint64 stored;  // where its original bytes are in the journal
    };

    // The journal's name beside a file of the given name.
    static QString nameFor(const QString& fileName);
    static bool isJournalName(const QString& name);

    ZORSaveJournal() = default;
    ~ZORSaveJournal();
    ZORSaveJournal(const ZORSaveJournal&) = delete;
    ZORSaveJournal& operator=(const ZORSaveJournal&) = delete;

    // Writes and syncs the journal at path for the file targetPath (status target, open for
    // reading at fd) with the original bytes of every range; errno tells why it failed.
    bool create(const QString& path, const QString& targetPath, const struct stat& target, int fd,
                const QList<std::pair<qint64, qint64>>& ranges);
    const QString& path() const { return m_path; }
    int fd() const { return m_fd; }
    const QList<Range>& ranges() const { return m_ranges; }
    // Removes the journal: the save it guarded is done.
    void discard();

    // Puts the bytes of the journal at path back into its file and cuts the file to its old
    // length, then removes the journal. A journal that does not hold together (a save killed
    // while writing it, before the file was touched) is removed; a file that is not ours, or a
    // target that has since been replaced, is left alone. Answers false, with why, when it
    // could not roll back.
    static bool rollBack(const QString& path, QString* why);

private:
    QString m_path;
    int m_fd = -1;
    QList<Range> m_ranges;
};

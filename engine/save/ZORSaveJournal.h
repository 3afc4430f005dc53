#pragma once

#include <QList>
#include <QString>

#include <sys/stat.h>

// The rollback journal of a save written into the file itself: the original bytes of every
// range about to be written and the file's old length, synced before the file is touched
// and let go once the written file is synced and checked. A journal left by a killed save
// puts the file back as it was.
//
// Journals live in slots, files in one folder of the user's kept from save to save: making
// and removing a file for every save costs the file system a commit of its own (and a
// discard where it trims), which takes longer than the save itself. One save holds a slot
// at a time, under a lock other processes see too; a free slot is one whose start is not a
// journal's. Where no slot can be had, the journal is a file of its own beside the saved file.
class ZORSaveJournal {
public:
    struct Range {
        qint64 offset;  // in the file
        qint64 length;
        qint64 stored;  // where its original bytes are in the journal
    };

    // $XDG_STATE_HOME/Orrelby/save-journals
    static QString slotsFolder();
    // The name of a journal of its own beside a file of the given name.
    static QString nameFor(const QString& fileName);
    static bool isJournalName(const QString& name);

    ZORSaveJournal() = default;
    ~ZORSaveJournal();
    ZORSaveJournal(const ZORSaveJournal&) = delete;
    ZORSaveJournal& operator=(const ZORSaveJournal&) = delete;

    // Takes a slot no other save holds and that keeps no journal still to be rolled back.
    bool takeSlot();
    // Makes a journal file of its own at path instead; errno tells why it failed.
    bool create(const QString& path);
    // Writes and syncs the journal for the file targetPath (status target, open for reading
    // at fd) with the original bytes of every range; errno tells why it failed.
    bool write(const QString& targetPath, const struct stat& target, int fd, const QList<std::pair<qint64, qint64>>& ranges);
    const QString& path() const { return m_path; }
    int fd() const { return m_fd; }
    const QList<Range>& ranges() const { return m_ranges; }
    // The save it guarded is done, or never touched its file: the slot is marked free, or
    // the file removed.
    void discard();
    // Syncs a discarded slot's mark, so that no crash can put the old bytes back over a
    // finished save, and lets the slot go. It waits for the disk.
    void release();
    // Puts the original bytes back into the file, cuts it to its old length and discards and
    // releases the journal; false, with why, when it could not, and the journal stays.
    bool rollBack(QString* why);

    // At start-up: rolls back the journals of killed saves in the slots no running save holds.
    static void recoverSlots();
    // Rolls back the journal of its own at path that a killed save left, and removes it; one
    // that does not hold together (a save killed while writing it, before the file was
    // touched) is just removed. A file that is not a journal, or whose target has since been
    // replaced, is left alone. Answers false, with why, when it could not roll back.
    static bool recoverFile(const QString& path, QString* why);

private:
    QString m_path;
    int m_fd = -1;
    bool m_slot = false;
    QList<Range> m_ranges;
};

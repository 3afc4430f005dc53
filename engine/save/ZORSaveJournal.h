#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

#include <sys/stat.h>

// The rollback journal of a save written into the file itself: the original bytes of every
// range about to be written and the file's old length, synced before the file is touched
// and let go once the written file is synced and checked. A journal left by a killed save
// puts the file back as it was, but only while the file holds nothing but what that save
// wrote: it also keeps a checksum of every part the save writes, one of each sector of those
// it writes over old ones and the length it gives the file, so that an edit another program
// made since is never written over, while a part a kill or a crash tore between its sectors
// is told from such an edit.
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
    // A part of the file the save writes, at most a block and all of it before or all of it
    // past the file's old end, with its new bytes and their checksum. The journal adds, to a
    // part before the old end, the checksum of each sector of its new bytes (sectors of
    // SectorSize bytes from the file's start, cut to the part); a journal read back keeps
    // those and no new bytes, but for one an earlier version wrote with them.
    struct Written {
        qint64 offset;
        qint64 length;
        quint64 checksum;
        QByteArray bytes;
        QList<quint64> sectors{};
    };
    // A crash tears a write between sectors, never inside one.
    static constexpr qint64 SectorSize = 512;

    static quint64 checksum(const char* data, qint64 size);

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
    // Makes a journal file of its own, to be named path once it is written whole; errno
    // tells why it failed. A file already there is never written over.
    bool create(const QString& path);
    // Writes and syncs the journal for the file targetPath (status target, open for reading
    // at fd) with the original bytes of every range, the parts the save writes and the length
    // it gives the file; errno tells why it failed. meanwhile, when given, runs while the
    // journal is synced (not at all when it could not be written).
    bool write(const QString& targetPath, const struct stat& target, int fd,
               const QList<std::pair<qint64, qint64>>& ranges, qint64 newLength, const QList<Written>& written,
               const std::function<void()>& meanwhile = {});

    // What a journal in a file the journals of other saves share holds of it: let go when the
    // journal is discarded. One dropped without that (its save was stopped) keeps them all.
    class Share {
    public:
        virtual ~Share() = default;
        virtual void letGo() = 0;
    };
    // A journal in such a file (ZORSaveGroup), at base of fd, which it takes over; it is synced
    // with the others.
    void attach(int fd, qint64 base, std::shared_ptr<Share> share);
    // write() without the sync; the checksum that ends the journal is endChecksum().
    bool writeUnsynced(const QString& targetPath, const struct stat& target, int fd,
                       const QList<std::pair<qint64, qint64>>& ranges, qint64 newLength, const QList<Written>& written);
    quint64 endChecksum() const { return m_endChecksum; }
    // How many bytes such a journal of a file oldLength bytes long takes.
    static qint64 sizeFor(const QString& targetPath, const QList<std::pair<qint64, qint64>>& ranges,
                          const QList<Written>& written, qint64 oldLength);
    const QString& path() const { return m_path; }
    int fd() const { return m_fd; }
    const QList<Range>& ranges() const { return m_ranges; }
    // The save it guarded is done, or never touched its file: the slot is marked free, or
    // the file removed.
    void discard();
    // Lets a discarded journal's slot or file go; a slot's mark reaches the disk later.
    void release();
    // Whether [from, to) of file holds the original bytes the journal keeps of it.
    bool holdsOriginal(int file, qint64 from, qint64 to) const;
    // Whether file, length bytes long, holds every part the save writes and, wherever else
    // the journal keeps old bytes, those: nothing but the save wrote it.
    bool holdsItsSave(int file, qint64 length) const;
    // Undoes the save's writes into file (open, and locked by the save), the first
    // partsWritten parts of which are done and which they left leftLength bytes long, as far
    // as the file holds nothing but them and the bytes it had before wherever the journal
    // keeps old bytes: it is then put back and cut to its old length, or, where something
    // else changed its length since, only the bytes the save wrote before the old end are put
    // back. Where something else wrote there, nothing is put back. Either way the journal is
    // discarded and released, unless putting back failed (why says how): then it stays for
    // the next start.
    enum class Undo { PutBack, LeftAlone, Failed };
    Undo undo(int file, qint64 leftLength, qsizetype partsWritten, QString* why);

    // At start-up: rolls back the journals of killed saves in the slots no running save holds,
    // and answers what the user must be told of those it could not.
    static QStringList recoverSlots();
    // Rolls back the journal of its own at path that a killed save left, and removes it; one
    // that a save was killed while writing (before the file was touched) is just removed.
    // A file that is not provably one of ours is left alone. Where the file it names is no
    // longer as its save left it, neither is touched: the journal is set aside, and the answer
    // says what the user must be told (empty when nothing).
    static QString recoverFile(const QString& path);
    // Where journals that could not be rolled back are kept.
    static QString keptFolder();

    // How the recovery of a journal in a shared file ended.
    enum class Recovery { Done, Busy, Left };
    // Rolls back the whole journal at base of fd that ends in endChecksum, as recoverSlots()
    // does; its file's path, and for Left why it was left, come back in target and why.
    static Recovery recoverAt(int fd, qint64 base, quint64 endChecksum, QString* target, QString* why);
    // Moves the journal file at path that could not be rolled back into the kept folder, and
    // answers what the user must be told of each target left with its reason (at least one).
    static QStringList keepApart(const QString& path, const QList<std::pair<QString, QString>>& left);
    // Opens the file of journals at path, locked for this process; -1 when another holds it.
    static int lockFile(const QString& path);

private:
    bool putBackParts(int file, qsizetype partsWritten, QString* why) const;
    // The original bytes [from, from + size) where they are at hand, else null.
    const char* originalAt(qint64 from, qint64 size) const;

    QString m_path;
    int m_fd = -1;
    bool m_slot = false;
    bool m_named = false; // a journal of its own has its name once it is written whole
    QList<Range> m_ranges;
    QList<Written> m_written;
    QList<QByteArray> m_original; // the original bytes of each range, where they are at hand
    qint64 m_oldLength = 0;
    qint64 m_base = 0;
    quint64 m_endChecksum = 0;
    std::shared_ptr<Share> m_share;
};

#pragma once

#include "engine/save/ZORSaveJournal.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include <sys/stat.h>

// Saves of many files at once that share their rollback journals and the syncs of them. A
// save written in place puts its journal into a file of journals beside those of the saves
// running with it, and one sync of that file serves every journal written before it began:
// the first save to wait syncs for all that wait with it. Each file's own write, check and
// sync stay its save's own, and the file of journals is freed once every save in it has
// discarded its journal and no new one may join them.
//
// A file of journals holds a head (a mark, a number drawn for this use of the file and their
// checksum) and an index, each entry with that number, where its journal lies and the
// checksum that ends it: a recovery takes neither a journal of an earlier use of the file
// nor one that was not written whole.
class ZORSaveGroup {
public:
    ZORSaveGroup() = default;
    ~ZORSaveGroup();
    ZORSaveGroup(const ZORSaveGroup&) = delete;
    ZORSaveGroup& operator=(const ZORSaveGroup&) = delete;

    // Runs saveOne(i) for each i in [0, count) on up to width threads, whose saves are all in
    // this group, starting no more once one answered false; returns when all have returned.
    void run(qsizetype count, int width, const std::function<bool(qsizetype index)>& saveOne);
    // How many saves at once the disk gains by.
    static int defaultWidth();

    // The group the saves of the calling thread are in, if any.
    static ZORSaveGroup* current();

    class JournalFile;
    struct Ticket {
        JournalFile* file = nullptr; // held by the journal it was written for
        quint64 sequence = 0;
    };
    // Writes the journal of a save, as ZORSaveJournal::write() would but unsynced, into a file
    // of the group; nothing, errno telling why, when it could not. The journal is to be
    // discarded either way once its file is safe.
    std::optional<Ticket> add(ZORSaveJournal& journal, const QString& targetPath, const struct stat& target, int fd,
                              const QList<std::pair<qint64, qint64>>& ranges, qint64 newLength,
                              const QList<ZORSaveJournal::Written>& written);
    // Waits until the journal is on the disk, syncing for everyone while no other save does;
    // false, errno telling why, when the sync failed.
    bool sync(const Ticket& ticket);

    // At start-up: rolls back the journals that killed saves left in files of journals, and
    // answers what the user must be told of those it could not.
    static QStringList recover();

private:
    std::mutex m_mutex;
    std::condition_variable m_synced;
    std::shared_ptr<JournalFile> m_open; // the file new journals go into
    QList<std::shared_ptr<JournalFile>> m_unsynced;
    quint64 m_written = 0; // journals written whole so far
    quint64 m_durable = 0; // of those, how many are on the disk
    bool m_syncing = false;
};

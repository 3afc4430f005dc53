#pragma once

#include "engine/save/ZORSaveJournal.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include <sys/stat.h>

// Saves of many files at once that share their rollback journals and the syncs of them. A
// save written in place puts its journal into a file of journals beside those of the saves
// running with it, and one sync of that file serves every journal written before it began.
// The first save to wait for it waits a little (never past the gathering time) for the other
// saves of the group to add theirs: those still preparing theirs and, while files are left
// to start, as many of its threads as will soon come with another: those done with their
// journals and those yet to begin their first save (not those away on a save that takes
// another way, such as a rewrite of the file). So the saves go in rounds: every running
// save's journal written, one sync, then each file's own write, check and sync, which stay
// its save's own. The file of journals is freed once every save in it has discarded its
// journal and no new one may join them.
//
// A file of journals holds a head (a mark, a number drawn for this use of the file and their
// checksum) and an index, each entry with that number, where its journal lies and the
// checksum that ends it: a recovery takes neither a journal of an earlier use of the file
// nor one that was not written whole.
class ZORSaveGroup {
public:
    // How long the first save to wait for a sync waits for the others' journals at most.
    static constexpr std::chrono::microseconds DefaultGathering{3000};

    explicit ZORSaveGroup(std::chrono::microseconds gathering = DefaultGathering);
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
    // The save of the calling thread adds no journal to its group: it takes another way,
    // which takes long, and the group's syncs wait no more for it until its next save.
    static void addsNoJournal();
    // Waits until the journal is on the disk, syncing for everyone while no other save does;
    // Failed, errno telling why, when the sync failed. goOn runs on the thread that synced,
    // once the sync is done and before any save it served goes on; where it answers false,
    // every one of those saves is Stopped there, as a kill would stop them (for tests).
    enum class Synced { Yes, Failed, Stopped };
    Synced sync(const Ticket& ticket, const std::function<bool()>& goOn = {});

    // At start-up: rolls back the journals that killed saves left in files of journals, and
    // answers what the user must be told of those it could not.
    static QStringList recover();

private:
    // Where the save of a thread of the group is: preparing (it may add a journal), its
    // journal added (it waits for the sync), done with journals for now (it starts another
    // save soon while there are any), or away on a save without one.
    enum class Phase { Outside, Preparing, Added, Done, Away };
    // The group the thread last saved in, and where its save is in it.
    struct Member {
        quint64 group = 0;
        Phase phase = Phase::Outside;
    };
    static thread_local Member t_member;
    void moveTo(Phase phase);
    // How many journals the next sync may still wait for.
    qsizetype awaited() const;

    quint64 m_id = 0; // the threads of a run of the group know it by this
    const std::chrono::microseconds m_gathering;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::shared_ptr<JournalFile> m_open; // the file new journals go into
    QList<std::shared_ptr<JournalFile>> m_unsynced;
    quint64 m_written = 0; // journals written whole so far
    quint64 m_durable = 0; // of those, how many are on the disk
    bool m_syncing = false;
    QList<std::pair<quint64, quint64>> m_stopped; // the journals (after first, up to second) whose saves a sync stopped
    qsizetype m_toStart = 0;                      // saves not begun yet
    qsizetype m_unjoined = 0;                     // threads of the run that have not begun a save yet
    qsizetype m_preparing = 0;
    qsizetype m_done = 0;
};

#include "engine/save/ZORSaveGroup.h"

#include "engine/save/ZORFileIO.h"
#include "platform/core/Workers.h"

#include <QFile>
#include <QRandomGenerator>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

using ZORFileIO::readAt;
using ZORFileIO::writeAt;

// The second form is the first with the journals' checksums of their third form; a file of
// the first form is not taken.
const QByteArray Mark("ORRELBYJOURNALG2");
const QByteArray FirstFormMark("ORRELBYJOURNALG1");
constexpr int FileCount = 64;
// Journals a file takes; the index follows the head, the journals the first page.
constexpr int Capacity = 64;
constexpr qint64 HeadSize = 32;      // mark, number, checksum
constexpr qint64 IndexStart = 64;
constexpr qint64 EntrySize = 40;     // number, where, length, end checksum, checksum
constexpr qint64 FirstJournal = 4096;
// A file a large group grew past this is emptied when let go.
constexpr qint64 KeptSize = 1 << 20;
constexpr int WidestGroup = 16;

static_assert(IndexStart + Capacity * EntrySize <= FirstJournal);

thread_local ZORSaveGroup* t_current = nullptr;
std::atomic<quint64> runsMade{0};

QString filePath(int index)
{
    return ZORSaveJournal::slotsFolder() + QStringLiteral("/group-%1.orrelby-journal").arg(index);
}

struct Entry {
    quint64 number;
    qint64 base;
    qint64 length;
    quint64 endChecksum;
    quint64 checksum;

    quint64 expected() const { return ZORSaveJournal::checksum(reinterpret_cast<const char*>(this), 32); }
};
static_assert(sizeof(Entry) == EntrySize);

// The number of this use of the file, when its head holds.
std::optional<quint64> numberOf(int fd)
{
    QByteArray head(HeadSize, Qt::Uninitialized);
    if (readAt(fd, head.data(), HeadSize, 0) != HeadSize || !head.startsWith(Mark))
        return std::nullopt;
    quint64 number = 0, checksum = 0;
    std::memcpy(&number, head.constData() + 16, 8);
    std::memcpy(&checksum, head.constData() + 24, 8);
    if (checksum != ZORSaveJournal::checksum(head.constData(), 24))
        return std::nullopt;
    return number;
}

bool holdsFirstForm(int fd)
{
    QByteArray head(FirstFormMark.size(), Qt::Uninitialized);
    return readAt(fd, head.data(), head.size(), 0) == head.size() && head == FirstFormMark;
}

// Overwrites the mark, so that the file holds no journals any more, and waits for the disk.
void markFree(int fd)
{
    const QByteArray blank(Mark.size(), '\0');
    struct stat status {};
    const bool large = ::fstat(fd, &status) == 0 && status.st_size > KeptSize;
    if (!writeAt(fd, blank.constData(), blank.size(), 0) || !ZORFileIO::sync(fd, ZORFileIO::SyncFor::Release)
        || (large && ::ftruncate(fd, 0) != 0))
        qWarning("A file of save journals could not be let go: %s", std::strerror(errno));
}

} // namespace

// A file of journals in use: the group hands out its places, the journals in it hold it.
class ZORSaveGroup::JournalFile : public ZORSaveJournal::Share {
public:
    // A file no other save uses and that holds no journals still to be rolled back, with its
    // head written; null, errno telling why, when there is none.
    static std::shared_ptr<JournalFile> take()
    {
        for (int index = 0; index < FileCount; ++index) {
            const int fd = ZORSaveJournal::lockFile(filePath(index));
            if (fd < 0)
                continue;
            if (numberOf(fd) || holdsFirstForm(fd)) {
                ::close(fd);
                continue;
            }
            const quint64 number = QRandomGenerator::system()->generate64();
            QByteArray head = Mark;
            head.append(reinterpret_cast<const char*>(&number), 8);
            const quint64 checksum = ZORSaveJournal::checksum(head.constData(), head.size());
            head.append(reinterpret_cast<const char*>(&checksum), 8);
            if (!writeAt(fd, head.constData(), head.size(), 0)) {
                const int code = errno;
                ::close(fd);
                errno = code;
                return nullptr;
            }
            return std::make_shared<JournalFile>(fd, number);
        }
        errno = EBUSY;
        return nullptr;
    }

    JournalFile(int fd, quint64 number) : m_fd(fd), m_number(number) {}
    // Once every journal in it was let go, the file is freed; else a save in it was stopped
    // before it was done, and it is left for the recovery.
    ~JournalFile() override
    {
        if (m_held.load() == 0)
            markFree(m_fd);
        ::close(m_fd);
    }
    JournalFile(const JournalFile&) = delete;
    JournalFile& operator=(const JournalFile&) = delete;

    void letGo() override { m_held.fetch_sub(1); }

    int fd() const { return m_fd; }
    bool isFull() const { return m_used == Capacity; }
    // The place of a journal of length bytes and its entry in the index. Under the group's lock.
    std::pair<int, qint64> reserve(qint64 length)
    {
        m_held.fetch_add(1);
        const qint64 base = m_end;
        m_end += length;
        return {m_used++, base};
    }
    // Enters the journal at base into the index once it is written whole.
    bool enter(int index, qint64 base, qint64 length, quint64 endChecksum) const
    {
        Entry entry{m_number, base, length, endChecksum, 0};
        entry.checksum = entry.expected();
        return writeAt(m_fd, reinterpret_cast<const char*>(&entry), EntrySize, IndexStart + index * EntrySize);
    }
    // Syncs what was written into it; the errno a sync failed with is kept for the journals it
    // was to sync.
    void sync()
    {
        if (!ZORFileIO::sync(m_fd, ZORFileIO::SyncFor::Journal))
            m_failed.store(errno);
    }
    int failed() const { return m_failed.load(); }

private:
    int m_fd;
    quint64 m_number;
    int m_used = 0;
    qint64 m_end = FirstJournal;
    std::atomic<int> m_held{0};
    std::atomic<int> m_failed{0};
};

thread_local ZORSaveGroup::Member ZORSaveGroup::t_member;

ZORSaveGroup::ZORSaveGroup(std::chrono::microseconds gathering)
    : m_gathering(gathering)
{
}

ZORSaveGroup::~ZORSaveGroup() = default;

void ZORSaveGroup::moveTo(Phase phase)
{
    if (t_member.group != m_id) {
        t_member = {m_id, Phase::Outside};
        --m_unjoined;
    }
    const auto count = [this](Phase of) -> qsizetype* {
        return of == Phase::Preparing ? &m_preparing : of == Phase::Done ? &m_done : nullptr;
    };
    if (qsizetype* from = count(t_member.phase))
        --*from;
    if (qsizetype* to = count(phase))
        ++*to;
    t_member.phase = phase;
    // The saves waiting to sync are woken once there is nothing more to wait for.
    if (awaited() == 0)
        m_changed.notify_all();
}

qsizetype ZORSaveGroup::awaited() const
{
    return m_preparing + std::min(m_done + std::max<qsizetype>(m_unjoined, 0), m_toStart);
}

void ZORSaveGroup::addsNoJournal()
{
    ZORSaveGroup* const group = t_current;
    if (!group)
        return;
    const std::lock_guard lock(group->m_mutex);
    if (t_member.group == group->m_id && t_member.phase != Phase::Outside)
        group->moveTo(Phase::Away);
}

ZORSaveGroup* ZORSaveGroup::current()
{
    return t_current;
}

int ZORSaveGroup::defaultWidth()
{
    return std::clamp(QThread::idealThreadCount(), 1, WidestGroup);
}

void ZORSaveGroup::run(qsizetype count, int width, const std::function<bool(qsizetype index)>& saveOne)
{
    count = std::max<qsizetype>(count, 0);
    {
        const std::lock_guard lock(m_mutex);
        m_id = ++runsMade;
        m_toStart = count;
        m_unjoined = std::min<qsizetype>(count, std::max(width, 1));
        m_preparing = m_done = 0;
    }
    platform::Workers::forEach(size_t(count), size_t(std::max(width, 1)), [&](size_t index) {
        ZORSaveGroup* const outer = std::exchange(t_current, this);
        {
            const std::lock_guard lock(m_mutex);
            --m_toStart;
            moveTo(Phase::Preparing);
        }
        const bool goOn = saveOne(qsizetype(index));
        {
            // Once one answered false no save starts any more: none is to be waited for.
            const std::lock_guard lock(m_mutex);
            if (!goOn)
                m_toStart = 0;
            moveTo(Phase::Done);
        }
        t_current = outer;
        return goOn;
    });
    // The journals still in the open file hold it; it is freed with the last of them.
    const std::lock_guard lock(m_mutex);
    m_open.reset();
}

std::optional<ZORSaveGroup::Ticket> ZORSaveGroup::add(ZORSaveJournal& journal, const QString& targetPath,
                                                      const struct stat& target, int fd,
                                                      const QList<std::pair<qint64, qint64>>& ranges, qint64 newLength,
                                                      const QList<ZORSaveJournal::Written>& written)
{
    const qint64 length = ZORSaveJournal::sizeFor(targetPath, ranges, written, target.st_size);
    std::shared_ptr<JournalFile> file;
    std::pair<int, qint64> place;
    {
        const std::lock_guard lock(m_mutex);
        if (!m_open && !(m_open = JournalFile::take())) {
            const int code = errno;
            moveTo(Phase::Done);
            errno = code;
            return std::nullopt;
        }
        file = m_open;
        place = file->reserve(length);
        if (file->isFull())
            m_open.reset();
    }
    const int own = ::fcntl(file->fd(), F_DUPFD_CLOEXEC, 0);
    if (own < 0)
        file->letGo();
    else
        journal.attach(own, place.second, file);
    const bool whole = own >= 0 && journal.writeUnsynced(targetPath, target, fd, ranges, newLength, written)
        && file->enter(place.first, place.second, length, journal.endChecksum());
    const int code = errno;
    const std::lock_guard lock(m_mutex);
    if (!whole) {
        moveTo(Phase::Done);
        errno = code;
        return std::nullopt;
    }
    if (!m_unsynced.contains(file))
        m_unsynced.append(file);
    moveTo(Phase::Added);
    return Ticket{file.get(), ++m_written};
}

ZORSaveGroup::Synced ZORSaveGroup::sync(const Ticket& ticket, const std::function<bool()>& goOn)
{
    std::unique_lock lock(m_mutex);
    const auto gatheredBy = std::chrono::steady_clock::now() + m_gathering;
    while (m_durable < ticket.sequence) {
        if (m_syncing) {
            m_changed.wait(lock);
            continue;
        }
        // One sync is to serve the journals the other saves are about to add as well.
        if (awaited() > 0 && std::chrono::steady_clock::now() < gatheredBy) {
            m_changed.wait_until(lock, gatheredBy);
            continue;
        }
        m_syncing = true;
        const quint64 before = m_durable;
        const quint64 written = m_written;
        const QList<std::shared_ptr<JournalFile>> files = std::exchange(m_unsynced, {});
        lock.unlock();
        for (const std::shared_ptr<JournalFile>& file : files)
            file->sync();
        const bool stop = goOn && !goOn();
        lock.lock();
        m_syncing = false;
        m_durable = written;
        if (stop)
            m_stopped.append({before, written});
        m_changed.notify_all();
    }
    moveTo(Phase::Done);
    if (std::any_of(m_stopped.cbegin(), m_stopped.cend(), [&ticket](const std::pair<quint64, quint64>& stopped) {
            return ticket.sequence > stopped.first && ticket.sequence <= stopped.second;
        }))
        return Synced::Stopped;
    if (const int code = ticket.file->failed()) {
        errno = code;
        return Synced::Failed;
    }
    return Synced::Yes;
}

QStringList ZORSaveGroup::recover()
{
    QStringList messages;
    for (int index = 0; index < FileCount; ++index) {
        const QString path = filePath(index);
        if (!QFile::exists(path))
            continue;
        const ZORFileIO::FileHandle file(ZORSaveJournal::lockFile(path));
        const std::optional<quint64> number = file.isOpen() ? numberOf(file.fd()) : std::nullopt;
        if (!number)
            continue;
        // The later of two saves of one file is undone first.
        QList<std::pair<QString, QString>> left;
        bool busy = false;
        for (int at = Capacity - 1; at >= 0; --at) {
            Entry entry{};
            if (readAt(file.fd(), reinterpret_cast<char*>(&entry), EntrySize, IndexStart + at * EntrySize) != EntrySize
                || entry.number != *number || entry.checksum != entry.expected())
                continue;
            QString target, why;
            switch (ZORSaveJournal::recoverAt(file.fd(), entry.base, entry.endChecksum, &target, &why)) {
            case ZORSaveJournal::Recovery::Left:
                left.append({target, why});
                break;
            case ZORSaveJournal::Recovery::Busy:
                busy = true;
                break;
            case ZORSaveJournal::Recovery::Done:
                break;
            }
        }
        // A running save holds one of its files: all of it waits for the next start.
        if (busy)
            continue;
        if (left.isEmpty())
            markFree(file.fd());
        else
            messages.append(ZORSaveJournal::keepApart(path, left));
    }
    return messages;
}

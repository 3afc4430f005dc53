#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QtGlobal>

#include <array>
#include <chrono>
#include <functional>

#include <sys/stat.h>

// Positioned reads and writes that go on after interruptions and short counts (errno tells
// why one failed), a window for many small reads, a descriptor that closes itself, and the
// lock and stamp by which a save knows that nothing else changes its file.
namespace ZORFileIO {

// How many of size bytes were read at offset (fewer at the end of the file or on an error).
qint64 readAt(int fd, char* out, qint64 size, qint64 offset);
// Whether all size bytes were written at offset.
bool writeAt(int fd, const char* data, qint64 size, qint64 offset);
// Whether all the pieces were written one after the other from offset, in as few writes as
// the system takes.
bool writeAt(int fd, QList<QByteArrayView> pieces, qint64 offset);

// Many small reads of a file that does not change meanwhile, through a window that grows
// while the reads go on through the file and falls back to a page when they jump. A reader
// takes turns between a few places (the tags, the first audio frame, the end): a window is
// kept for each of the last few.
class ReadWindow {
public:
    static constexpr qint64 Longest = 1 << 20;

    // fd stays open for as long as the window is used; size is the file's length.
    ReadWindow(int fd, qint64 size) : m_fd(fd), m_size(size) {}

    qint64 size() const { return m_size; }
    // The length bytes at offset (at most Longest), or null when they do not all lie in the
    // file or cannot be read; valid until the next read.
    const char* at(qint64 offset, qint64 length);
    // How many of length bytes at offset were read into out (fewer at the end of the file or
    // on an error).
    qint64 read(qint64 offset, char* out, qint64 length);

private:
    static constexpr qint64 Shortest = 4096;
    static constexpr qint64 DirectRead = 16 << 10;
    static constexpr int Kept = 3;

    struct Window {
        QByteArray bytes;
        qint64 start = 0;
        qint64 span = Shortest;

        bool holds(qint64 offset, qint64 length) const;
    };

    int m_fd;
    qint64 m_size;
    std::array<Window, Kept> m_windows; // the one used last first
};

// What a save syncs a file for. The syncs of each are counted, so that a bench or a test can
// tell how many a save of many files costs the disk.
enum class SyncFor { Journal, Data, Release, Folder };
// fsync() of fd, or fdatasync() where dataOnly, counted under what it is for; false, errno
// telling why, when it failed.
bool sync(int fd, SyncFor what, bool dataOnly = true);
// Hands what was written to fd to the disk at once, runs work meanwhile, then syncs as sync()
// does: the disk takes the data while the checks a save makes run, and the sync waits only
// for what is left.
bool syncWhile(int fd, SyncFor what, bool dataOnly, const std::function<void()>& work);
// How many syncs for that were asked of the disk so far in this process.
quint64 syncCount(SyncFor what);

// Whether two looks at a file see the same file with the same content: device, inode,
// length, modification and change time.
bool sameStamp(const struct stat& one, const struct stat& other);

// Takes the lock of the file open for writing at fd that every save holds, waiting at most
// wait for another process's save to let it go; 0, or the errno it failed with (EWOULDBLOCK
// when the wait ran out). It lasts while the descriptor stays open.
int lockForSave(int fd, std::chrono::milliseconds wait);
// Takes it only when no save holds it.
inline int tryLockForSave(int fd)
{
    return lockForSave(fd, std::chrono::milliseconds(0));
}

// Opens a new file without a name in folder, for reading and writing; -1 with errno when it
// cannot (EOPNOTSUPP, EISDIR or EINVAL where the file system makes none).
int openNameless(const QByteArray& folder);
// Whether errno, after openNameless() failed, says that the file system makes no nameless file.
bool namelessUnsupported(int code);
// Gives the file open at fd that name; false with errno when it cannot.
bool giveName(int fd, const QByteArray& path);

// Closes its descriptor when it goes.
class FileHandle {
public:
    explicit FileHandle(int fd = -1) : m_fd(fd) {}
    ~FileHandle();
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    int fd() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }

private:
    int m_fd;
};

} // namespace ZORFileIO

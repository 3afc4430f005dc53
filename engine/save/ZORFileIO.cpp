#include "engine/save/ZORFileIO.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <vector>

#include <thread>

#include <fcntl.h>
#include <limits.h>
#include <sys/uio.h>
#include <unistd.h>

namespace ZORFileIO {

namespace {

std::array<std::atomic<quint64>, 4> syncCounts;

} // namespace

bool sync(int fd, SyncFor what, bool dataOnly)
{
    syncCounts[size_t(what)].fetch_add(1, std::memory_order_relaxed);
    return (dataOnly ? ::fdatasync(fd) : ::fsync(fd)) == 0;
}

bool syncWhile(int fd, SyncFor what, bool dataOnly, const std::function<void()>& work)
{
    // The disk starts taking the data at once; the sync then waits for what is left of it.
    ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    work();
    return sync(fd, what, dataOnly);
}

quint64 syncCount(SyncFor what) { return syncCounts[size_t(what)].load(std::memory_order_relaxed); }

bool sameStamp(const struct stat& one, const struct stat& other)
{
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino && one.st_size == other.st_size
        && one.st_mtim.tv_sec == other.st_mtim.tv_sec && one.st_mtim.tv_nsec == other.st_mtim.tv_nsec
        && one.st_ctim.tv_sec == other.st_ctim.tv_sec && one.st_ctim.tv_nsec == other.st_ctim.tv_nsec;
}

int lockForSave(int fd, std::chrono::milliseconds wait)
{
    // A lock of the open file description, not of the process: two saves in one process
    // exclude each other as two processes do, and closing another descriptor of the same
    // file does not let it go.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (auto pause = std::chrono::milliseconds(2);; pause = std::min(pause * 2, std::chrono::milliseconds(50))) {
        if (::fcntl(fd, F_OFD_SETLK, &lock) == 0)
            return 0;
        if (errno != EAGAIN && errno != EACCES && errno != EINTR)
            return errno;
        if (std::chrono::steady_clock::now() >= deadline)
            return EWOULDBLOCK;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, deadline - std::chrono::steady_clock::now()));
    }
}

qint64 readAt(int fd, char* out, qint64 size, qint64 offset)
{
    qint64 done = 0;
    while (done < size) {
        const ssize_t got = ::pread(fd, out + done, size_t(size - done), offset + done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            if (got == 0)
                errno = EIO;
            break;
        }
        done += got;
    }
    return done;
}

bool writeAt(int fd, const char* data, qint64 size, qint64 offset)
{
    return size <= 0 || writeAt(fd, QList<QByteArrayView>{QByteArrayView(data, size)}, offset);
}

bool writeAt(int fd, QList<QByteArrayView> pieces, qint64 offset)
{
    std::vector<iovec> vectors;
    vectors.reserve(size_t(std::min<qsizetype>(pieces.size(), IOV_MAX)));
    for (qsizetype first = 0;;) {
        // Empty pieces write nothing: a write of nothing but them would read as a full disk.
        while (first < pieces.size() && pieces[first].isEmpty())
            ++first;
        if (first == pieces.size())
            return true;
        vectors.clear();
        for (qsizetype index = first; index < pieces.size() && vectors.size() < IOV_MAX; ++index)
            vectors.push_back({const_cast<char*>(pieces[index].data()), size_t(pieces[index].size())});
        const ssize_t written = ::pwritev(fd, vectors.data(), int(vectors.size()), offset);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = ENOSPC;
            return false;
        }
        offset += written;
        // What a short write left of its pieces goes first in the next.
        for (qint64 left = written; left > 0;) {
            const qint64 taken = std::min<qint64>(left, pieces[first].size());
            pieces[first] = pieces[first].sliced(taken);
            left -= taken;
            if (pieces[first].isEmpty())
                ++first;
        }
    }
}

bool ReadWindow::Window::holds(qint64 offset, qint64 length) const
{
    return offset >= start && offset + length <= start + bytes.size();
}

const char* ReadWindow::at(qint64 offset, qint64 length)
{
    if (offset < 0 || length < 0 || length > m_size - offset || length > Longest)
        return nullptr;
    const auto holds = [&](const Window& window) { return window.holds(offset, length); };
    const auto onward = [&](const Window& window) {
        return offset >= window.start && offset < window.start + 2 * window.bytes.size();
    };
    // A read another window holds uses it. Any other takes the place of the one used longest
    // ago, twice as long as a window it goes on from, which stays: what it holds may be read
    // again.
    auto used = std::find_if(m_windows.begin(), m_windows.end(), holds);
    if (used != m_windows.end()) {
        std::rotate(m_windows.begin(), used, used + 1);
        return m_windows.front().bytes.constData() + (offset - m_windows.front().start);
    }
    const auto from = std::find_if(m_windows.begin(), m_windows.end(), onward);
    const qint64 span = from != m_windows.end() ? std::min(2 * from->span, Longest) : Shortest;
    std::rotate(m_windows.begin(), m_windows.end() - 1, m_windows.end());
    Window& window = m_windows.front();
    window.span = span;
    // Readers look for trailing tags from the end back: a first look there reads the file's
    // last bytes.
    const qint64 start = from == m_windows.end() && offset + length > m_size - span
        ? std::clamp<qint64>(m_size - span, 0, offset)
        : offset;
    const qint64 wanted = std::min(std::max(window.span, offset + length - start), m_size - start);
    window.bytes.resize(qsizetype(wanted));
    window.bytes.resize(qsizetype(std::max<qint64>(readAt(m_fd, window.bytes.data(), wanted, start), 0)));
    window.start = start;
    if (!holds(window))
        return nullptr;
    return window.bytes.constData() + (offset - start);
}

qint64 ReadWindow::read(qint64 offset, char* out, qint64 length)
{
    length = std::min(length, m_size - offset);
    if (length <= 0)
        return 0;
    // A long read that no window holds goes straight into out, not through a window and a
    // copy: a picture is read once.
    const bool held = std::any_of(m_windows.begin(), m_windows.end(),
                                  [&](const Window& window) { return window.holds(offset, length); });
    if (length > Longest || (length >= DirectRead && !held))
        return readAt(m_fd, out, length, offset);
    const char* data = at(offset, length);
    if (!data)
        return readAt(m_fd, out, length, offset);
    std::memcpy(out, data, size_t(length));
    return length;
}

int openNameless(const QByteArray& folder)
{
    return ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
}

bool namelessUnsupported(int code)
{
    return code == EOPNOTSUPP || code == EISDIR || code == EINVAL;
}

bool giveName(int fd, const QByteArray& path)
{
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    return ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, path.constData(), AT_SYMLINK_FOLLOW) == 0;
}

FileHandle::~FileHandle()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

} // namespace ZORFileIO

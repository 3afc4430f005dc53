#pragma once

#include <QtGlobal>

// Positioned reads and writes that go on after interruptions and short counts, and a
// descriptor that closes itself; errno tells why one failed.
namespace ZORFileIO {

// How many of size bytes were read at offset (fewer at the end of the file or on an error).
qint64 readAt(int fd, char* out, qint64 size, qint64 offset);
// Whether all size bytes were written at offset.
bool writeAt(int fd, const char* data, qint64 size, qint64 offset);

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

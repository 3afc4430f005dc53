#include "engine/ZORFileReadStream.h"

#include <algorithm>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Reads this long or longer (a cover, a whole tag) go straight into TagLib's block, not
// through the window and a copy.
constexpr qint64 DirectRead = 16 << 10;

// The descriptor of the regular file at path, its state in status; -1 for anything else. Not
// blocking, so that opening a pipe does not wait for a writer.
int openRegular(const QByteArray& path, struct stat* status)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return -1;
    if (::fstat(fd, status) == 0 && S_ISREG(status->st_mode))
        return fd;
    ::close(fd);
    *status = {};
    return -1;
}

} // namespace

ZORFileReadStream::ZORFileReadStream(const QByteArray& path)
    : m_name(path)
    , m_file(openRegular(path, &m_status))
    , m_window(m_file.fd(), m_file.isOpen() ? qint64(m_status.st_size) : 0)
{
}

TagLib::ByteVector ZORFileReadStream::readBlock(unsigned long length)
{
    const qint64 wanted = std::clamp<qint64>(qint64(length), 0, std::max<qint64>(m_window.size() - m_position, 0));
    if (wanted == 0)
        return TagLib::ByteVector();
    // A small read is made from the window's bytes at once, without a block to clear first.
    if (const char* bytes = wanted < DirectRead ? m_window.at(m_position, wanted) : nullptr) {
        m_position += wanted;
        return TagLib::ByteVector(bytes, static_cast<unsigned int>(wanted));
    }
    TagLib::ByteVector block(static_cast<unsigned int>(wanted));
    const qint64 got = readAt(m_position, block.data(), wanted);
    block.resize(static_cast<unsigned int>(std::max<qint64>(got, 0)));
    m_position += block.size();
    return block;
}

qint64 ZORFileReadStream::readAt(qint64 offset, char* out, qint64 length)
{
    return length >= DirectRead ? ZORFileIO::readAt(m_file.fd(), out, length, offset)
                                : m_window.read(offset, out, length);
}

void ZORFileReadStream::seek(long offset, Position position)
{
    const qint64 base = position == Beginning ? 0 : position == Current ? m_position : m_window.size();
    m_position = std::max<qint64>(base + offset, 0);
}

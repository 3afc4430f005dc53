#pragma once

#include "engine/save/ZORFileIO.h"
#include "engine/save/ZORStreamBytes.h"

#include <QByteArray>

#include <taglib/tiostream.h>

#include <sys/stat.h>

// A read-only TagLib stream over a regular file. TagLib seeks and reads a few bytes at a time;
// here a seek costs no system call and the small reads come through one window, so a read of
// the tags takes a few positioned reads instead of a seek for each header. Anything that is not
// a regular file (a pipe, a device, a folder) does not open, so a read never blocks on one.
class ZORFileReadStream : public TagLib::IOStream, public ZORPositionedReads {
public:
    explicit ZORFileReadStream(const QByteArray& path);

    // The state of the opened file, taken when it opened.
    const struct stat& status() const { return m_status; }
    // The opened file, for as long as the stream lives.
    int fd() const { return m_file.fd(); }
    // The length bytes at offset, read through the window without a copy; null when they do
    // not all lie in the file. Valid until the next read.
    const char* peek(qint64 offset, qint64 length) override { return m_window.at(offset, length); }

    TagLib::FileName name() const override { return m_name.constData(); }
    TagLib::ByteVector readBlock(unsigned long length) override;
    qint64 readAt(qint64 offset, char* out, qint64 length) override;
    // Nothing is ever written through this stream.
    void writeBlock(const TagLib::ByteVector&) override {}
    void insert(const TagLib::ByteVector&, unsigned long = 0, unsigned long = 0) override {}
    void removeBlock(unsigned long = 0, unsigned long = 0) override {}
    bool readOnly() const override { return true; }
    bool isOpen() const override { return m_file.isOpen(); }
    void seek(long offset, Position position = Beginning) override;
    long tell() const override { return long(m_position); }
    long length() override { return long(m_window.size()); }
    void truncate(long) override {}

private:
    QByteArray m_name;
    struct stat m_status {};
    ZORFileIO::FileHandle m_file;
    ZORFileIO::ReadWindow m_window;
    qint64 m_position = 0;
};

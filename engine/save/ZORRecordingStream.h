#pragma once

#include <QByteArray>
#include <QString>

#include "engine/save/ZORFileIO.h"
#include "engine/save/ZORStreamBytes.h"

#include <taglib/tiostream.h>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

// A TagLib stream over a file opened for reading that keeps what TagLib writes, inserts
// and removes in memory instead of touching the file. The file reads back as TagLib left
// it, so the save can look at the outcome before anything reaches the disk.
class ZORRecordingStream : public TagLib::IOStream, public ZORPositionedReads {
public:
    // Thrown out of TagLib's write when it passes the stream's bounds; TagLib has no other
    // way to be stopped in the middle of a loop over a damaged table.
    struct Stopped {
        bool pastDeadline; // else past the write budget
    };

    // One run of the new file: bytes of the original file, or bytes TagLib wrote.
    struct Piece {
        qint64 start;   // in the new file
        qint64 length;
        qint64 source;  // in the original file, or in the written bytes
        bool original;
    };

    // fd stays open for as long as the stream lives; size is the file's length.
    ZORRecordingStream(int fd, qint64 size, const QByteArray& name);
    // Reads the file's bytes through original, a window over fd that others may share while
    // the file does not change.
    ZORRecordingStream(int fd, std::shared_ptr<ZORFileIO::ReadWindow> original, const QByteArray& name);

    // At most writeBudget bytes may be written in all, and none after the deadline.
    void setBounds(qint64 writeBudget, std::chrono::steady_clock::time_point deadline);

    TagLib::FileName name() const override;
    TagLib::ByteVector readBlock(unsigned long length) override;
    void writeBlock(const TagLib::ByteVector& data) override;
    void insert(const TagLib::ByteVector& data, unsigned long start = 0, unsigned long replace = 0) override;
    void removeBlock(unsigned long start = 0, unsigned long length = 0) override;
    bool readOnly() const override { return false; }
    bool isOpen() const override { return m_fd >= 0; }
    void seek(long offset, Position position = Beginning) override;
    long tell() const override { return long(m_position); }
    long length() override { return long(m_length); }
    void truncate(long length) override;

    // Puts length bytes of the original file, from source on, in place of the removed bytes at
    // position, without a copy of them: for bytes kept out of TagLib's sight while it wrote.
    void insertOriginal(qint64 position, qint64 removed, qint64 source, qint64 length);
    // Where the new file's bytes [position, position + length) lie in the original file, where
    // they are original bytes in one run.
    std::optional<qint64> originalAt(qint64 position, qint64 length) const;

    qint64 originalLength() const { return m_originalLength; }
    qint64 newLength() const { return m_length; }
    qint64 bytesWritten() const { return m_written; }
    const std::vector<Piece>& pieces() const { return m_pieces; }
    // The bytes TagLib wrote, at a piece's source.
    const char* writtenBytes(qint64 source) const { return m_added.constData() + source; }
    // Whether the new file holds exactly the original bytes, every one where it was.
    bool isUnchanged() const;
    // Where the original bytes [from, to) start in the new file, when all of them are still
    // there, in one run and in order.
    std::optional<qint64> locate(qint64 from, qint64 to) const;
    // Reads length bytes of the new file at offset into out (fewer at its end).
    qint64 read(qint64 offset, char* out, qint64 length) const;
    qint64 readAt(qint64 offset, char* out, qint64 length) override { return read(offset, out, length); }
    const char* peek(qint64 offset, qint64 length) override { return inOnePiece(offset, length); }

private:
    void replace(qint64 position, qint64 removed, const char* data, qint64 size);
    // Puts piece (none: nothing) in place of the removed bytes at its position.
    void splice(qint64 position, qint64 removed, const std::optional<Piece>& piece);
    bool extendLastWrite(qint64 position, const char* data, qint64 size);
    void checkBounds(qint64 adding);
    // Index of the piece holding position, after cutting a piece so that one starts there.
    size_t cutAt(qint64 position);
    size_t pieceAt(qint64 position) const;
    // The new file's bytes [offset, offset + length) where one piece holds them all and they
    // can be had without a copy; valid until the next read or write.
    const char* inOnePiece(qint64 offset, qint64 length) const;

    int m_fd;
    // TagLib reads a header at a time; the original file's bytes come through a window.
    std::shared_ptr<ZORFileIO::ReadWindow> m_original;
    QByteArray m_name;
    qint64 m_originalLength;
    qint64 m_length;
    qint64 m_position = 0;
    qint64 m_written = 0;
    qint64 m_writeBudget = -1;
    std::optional<std::chrono::steady_clock::time_point> m_deadline;
    std::vector<Piece> m_pieces;
    QByteArray m_added;
};

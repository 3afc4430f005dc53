#pragma once

#include <QByteArray>

#include <taglib/tiostream.h>

// A stream of ours that reads at any offset without moving. What the checks around a save
// read of it comes into a QByteArray straight, not through the block readBlock() makes and a
// copy of that.
class ZORPositionedReads {
public:
    // Reads length bytes at offset into out; answers how many it read (fewer at the end).
    virtual qint64 readAt(qint64 offset, char* out, qint64 length) = 0;
    // The length bytes at offset where they can be looked at in place, valid until the next
    // read; null where they cannot (or do not all lie in the stream).
    virtual const char* peek(qint64 offset, qint64 length) = 0;

protected:
    ~ZORPositionedReads() = default;
};

namespace ZORStreamBytes {

// The next length bytes of stream, fewer at its end, as readBlock() gives them; the stream's
// position moves past them.
QByteArray next(TagLib::IOStream* stream, qint64 length);
// The length bytes at offset, fewer at the end; the position is left past them.
QByteArray at(TagLib::IOStream* stream, qint64 offset, qint64 length);

} // namespace ZORStreamBytes

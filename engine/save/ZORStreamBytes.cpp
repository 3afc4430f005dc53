/*
 * Reads stream bytes into a QByteArray, directly where the stream offers positioned reads and
 * through a readBlock() copy otherwise.
 */
#include "engine/save/ZORStreamBytes.h"

#include <algorithm>

QByteArray ZORStreamBytes::next(TagLib::IOStream* stream, qint64 length)
{
    auto* reads = dynamic_cast<ZORPositionedReads*>(stream);
    if (!reads) {
        const TagLib::ByteVector block = stream->readBlock(static_cast<unsigned long>(std::max<qint64>(length, 0)));
        return QByteArray(block.data(), qsizetype(block.size()));
    }
    const qint64 from = stream->tell();
    // Bounds the allocation by what is left: 16 bytes asked at 90 of 100 give 10, past the end 0.
    const qint64 wanted = std::clamp<qint64>(length, 0, std::max<qint64>(stream->length() - from, 0));
    QByteArray bytes(wanted, Qt::Uninitialized);
    bytes.resize(std::max<qint64>(reads->readAt(from, bytes.data(), wanted), 0));
    // readAt() leaves the position alone, so it is moved here by the bytes actually read.
    stream->seek(long(from + bytes.size()));
    return bytes;
}

QByteArray ZORStreamBytes::at(TagLib::IOStream* stream, qint64 offset, qint64 length)
{
    stream->seek(long(offset));
    return next(stream, length);
}

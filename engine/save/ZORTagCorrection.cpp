#include "engine/save/ZORTagCorrection.h"

#include "engine/save/ZORTagInventory.h"

#include <taglib/tiostream.h>

namespace {

constexpr qint64 HeaderSize = 10;
constexpr qint64 MaxTagSize = 64 << 20;
constexpr char ExtendedHeaderFlag = 0x40;
constexpr char FooterFlag = 0x10;
constexpr char UnsynchronisationFlag = char(0x80);

void setSyncSafe(QByteArray& data, qsizetype at, qint64 value)
{
    for (int i = 0; i < 4; ++i)
        data[at + i] = char((value >> (21 - 7 * i)) & 0x7f);
}

QByteArray bytesAt(TagLib::IOStream* stream, qint64 length)
{
    const TagLib::ByteVector data = stream->readBlock((unsigned long)length);
    return QByteArray(data.data(), qsizetype(data.size()));
}

constexpr int MaxChunks = 4096;

// Where the ID3v2 chunk of a RIFF or AIFF file starts, and its name; nothing without one.
std::optional<std::pair<qint64, QByteArray>> id3Chunk(TagLib::IOStream* stream)
{
    stream->seek(0);
    const QByteArray head = bytesAt(stream, 12);
    const bool riff = head.startsWith("RIFF"), aiff = head.startsWith("FORM");
    qint64 at = 12;
    for (int i = 0; (riff || aiff) && i < MaxChunks && at + 8 <= stream->length(); ++i) {
        stream->seek(at);
        const QByteArray header = bytesAt(stream, 8);
        if (header.size() < 8)
            break;
        qint64 size = 0;
        for (int b = 0; b < 4; ++b)
            size = size << 8 | quint8(header.at(riff ? 7 - b : 4 + b));
        if (header.startsWith("ID3 ") || header.startsWith("id3 "))
            return std::pair{at, header.left(4)};
        at += 8 + size + (size & 1);
    }
    return std::nullopt;
}

} // namespace

std::optional<ZORTagCorrection::Replacement> ZORTagCorrection::of(TagLib::IOStream* stream)
{
    stream->seek(0);
    QByteArray header = bytesAt(stream, HeaderSize);
    stream->seek(0);
    if (header.size() < HeaderSize || !header.startsWith("ID3"))
        return std::nullopt;
    const int major = header.at(3);
    const char flags = header.at(5);
    const qint64 tagSize = ZORTagInventory::syncSafe(header, 6);
    const bool extended = major == 3 && (flags & ExtendedHeaderFlag);
    const bool footer = major == 4 && (flags & FooterFlag);
    if ((!extended && !footer) || tagSize > MaxTagSize)
        return std::nullopt;
    stream->seek(HeaderSize);
    QByteArray body = bytesAt(stream, tagSize + (footer ? HeaderSize : 0));
    stream->seek(0);
    if (body.size() < tagSize + (footer ? HeaderSize : 0))
        return std::nullopt;
    const qint64 length = HeaderSize + body.size();
    if (footer) {
        // The footer's ten bytes become padding after the frames.
        body.replace(tagSize, HeaderSize, QByteArray(HeaderSize, '\0'));
        header[5] = char(flags & ~FooterFlag);
    } else {
        body.truncate(tagSize);
        if (flags & UnsynchronisationFlag)
            body = ZORTagInventory::removeUnsynchronisation(body);
        const qint64 extendedSize = body.size() >= 4 ? (qint64(quint8(body.at(0))) << 24 | quint8(body.at(1)) << 16
                                                        | quint8(body.at(2)) << 8 | quint8(body.at(3))) + 4
                                                     : 0;
        if (extendedSize <= 4 || extendedSize > body.size())
            return std::nullopt;
        body = body.mid(extendedSize);
        body.append(QByteArray(tagSize - body.size(), '\0'));
        header[5] = char(flags & ~(ExtendedHeaderFlag | UnsynchronisationFlag));
    }
    setSyncSafe(header, 6, body.size());
    return Replacement{length, header + body};
}

bool ZORTagCorrection::apply(TagLib::IOStream* stream)
{
    const std::optional<Replacement> corrected = of(stream);
    if (!corrected)
        return false;
    stream->insert(TagLib::ByteVector(corrected->bytes.constData(), (unsigned int)corrected->bytes.size()), 0,
                   (unsigned long)corrected->length);
    stream->seek(0);
    return true;
}

bool ZORTagCorrection::keepingID3ChunkName(TagLib::IOStream* stream, const std::function<bool()>& save)
{
    const std::optional<std::pair<qint64, QByteArray>> before = id3Chunk(stream);
    if (!save())
        return false;
    const std::optional<std::pair<qint64, QByteArray>> after = before ? id3Chunk(stream) : std::nullopt;
    if (after && after->second != before->second) {
        stream->seek(after->first);
        stream->writeBlock(TagLib::ByteVector(before->second.constData(), 4));
    }
    stream->seek(0);
    return true;
}

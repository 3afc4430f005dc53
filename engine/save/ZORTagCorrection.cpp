#include "engine/save/ZORTagCorrection.h"

#include "engine/ZORASFHeader.h"
#include "engine/save/ZORID3v2Extent.h"
#include "engine/save/ZORStreamBytes.h"
#include "engine/save/ZORTagInventory.h"

#include <QHash>
#include <QSet>

#include <algorithm>

#include <taglib/tiostream.h>

namespace {

constexpr qint64 HeaderSize = 10;
constexpr qint64 MaxTagSize = 64 << 20;
constexpr char ExtendedHeaderFlag = 0x40;
using ZORID3v2Extent::FooterFlag;
constexpr char UnsynchronisationFlag = char(0x80);
constexpr qint64 ASFObjectHeaderSize = 24;
constexpr int MaxMP4Atoms = 4096;

void setSyncSafe(QByteArray& data, qsizetype at, qint64 value)
{
    for (int i = 0; i < 4; ++i)
        data[at + i] = char((value >> (21 - 7 * i)) & 0x7f);
}

QByteArray bytesAt(TagLib::IOStream* stream, qint64 length) { return ZORStreamBytes::next(stream, length); }

quint32 sizeAt(const QByteArray& data, qsizetype at, bool bigEndian)
{
    quint32 value = 0;
    for (int i = 0; i < 4; ++i)
        value |= quint32(quint8(data.at(at + i))) << (8 * (bigEndian ? 3 - i : i));
    return value;
}

QByteArray sizeBytes(quint32 value, bool bigEndian)
{
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[bigEndian ? 3 - i : i] = char((value >> (8 * i)) & 0xff);
    return bytes;
}

constexpr qint64 ChunkHeaderSize = 8;

// A chunk of a RIFF or AIFF file: where it starts, its name, the size it claims and where the
// next one starts (after its pad, where it has one).
struct Chunk {
    qint64 at;
    QByteArray id;
    qint64 size;
    qint64 next;
};

// The top-level chunks of a WAV or AIFF file, in order; none for another file.
std::optional<std::pair<bool, QList<Chunk>>> chunksOf(TagLib::IOStream* stream)
{
    stream->seek(0);
    const QByteArray head = bytesAt(stream, 12);
    stream->seek(0);
    const bool wave = head.startsWith("RIFF") && head.mid(8, 4) == "WAVE";
    const bool aiff = head.startsWith("FORM") && (head.mid(8, 4) == "AIFF" || head.mid(8, 4) == "AIFC");
    if (head.size() < 12 || (!wave && !aiff))
        return std::nullopt;
    // A damaged file of tiny chunks is not walked to its end.
    constexpr int MaxChunks = 1024;
    QList<Chunk> chunks;
    const qint64 end = stream->length();
    for (qint64 at = 12; at + ChunkHeaderSize <= end && chunks.size() < MaxChunks;) {
        stream->seek(at);
        const QByteArray header = bytesAt(stream, ChunkHeaderSize);
        if (header.size() < ChunkHeaderSize)
            break;
        const qint64 size = sizeAt(header, 4, aiff);
        qint64 next = at + ChunkHeaderSize + size;
        if (size & 1) {
            stream->seek(next);
            next += ZORTagInventory::isChunkPad(bytesAt(stream, 4)) ? 1 : 0;
        }
        chunks.append({at, header.left(4), size, next});
        at = next;
    }
    stream->seek(0);
    return std::pair{aiff, chunks};
}

// An INFO list of a WAV file: where it starts and ends, and its bytes without its pad.
struct InfoList {
    qint64 at;
    qint64 next;
    QByteArray bytes;
};

QList<InfoList> infoLists(TagLib::IOStream* stream)
{
    QList<InfoList> lists;
    const auto layout = chunksOf(stream);
    if (!layout || layout->first)
        return lists;
    const qint64 end = stream->length();
    for (const Chunk& chunk : layout->second) {
        if (chunk.id != "LIST" || chunk.size < 4 || chunk.size > MaxTagSize
            || chunk.at + ChunkHeaderSize + chunk.size > end)
            continue;
        stream->seek(chunk.at);
        QByteArray bytes = bytesAt(stream, ChunkHeaderSize + chunk.size);
        if (bytes.mid(ChunkHeaderSize, 4) == "INFO")
            lists.append({chunk.at, chunk.next, std::move(bytes)});
    }
    stream->seek(0);
    return lists;
}

// The fields of an INFO list by identifier, each with its bytes, padded where the list left a
// pad out.
struct InfoFields {
    QList<std::pair<QByteArray, QByteArray>> fields;
    bool unpadded = false; // a field's pad was left out
};

InfoFields infoFields(const QByteArray& list)
{
    InfoFields parsed;
    for (qint64 at = ChunkHeaderSize + 4; at + ChunkHeaderSize <= list.size();) {
        const qint64 size = sizeAt(list, at + 4, false);
        if (at + ChunkHeaderSize + size > list.size())
            break;
        qint64 next = at + ChunkHeaderSize + size;
        const bool pad = (size & 1) && ZORTagInventory::isChunkPad(list.mid(next, 4));
        parsed.unpadded = parsed.unpadded || ((size & 1) && !pad);
        parsed.fields.append({list.mid(at, 4), list.mid(at, ChunkHeaderSize + size) + QByteArray(size & 1, '\0')});
        at = next + (pad ? 1 : 0);
    }
    return parsed;
}

// The first INFO list as TagLib reads it whole: its fields each padded, joined by the fields of
// the later lists that it lacks; and how much it grows.
std::optional<std::pair<ZORTagCorrection::Replacement, qint64>> mergedInfoList(TagLib::IOStream* stream)
{
    const QList<InfoList> lists = infoLists(stream);
    if (lists.isEmpty())
        return std::nullopt;
    const InfoList& first = lists.front();
    const InfoFields own = infoFields(first.bytes);
    QSet<QByteArray> held;
    QByteArray body("INFO");
    for (const auto& field : own.fields) {
        held.insert(field.first);
        body += field.second;
    }
    // The list's own bytes stay as they are where they read whole.
    if (!own.unpadded)
        body = first.bytes.mid(ChunkHeaderSize) + QByteArray(first.bytes.size() & 1, '\0');
    QByteArray joined;
    for (qsizetype i = 1; i < lists.size(); ++i) {
        for (const auto& [id, bytes] : infoFields(lists.at(i).bytes).fields) {
            if (!held.contains(id)) {
                held.insert(id);
                joined += bytes;
            }
        }
    }
    if (joined.isEmpty() && !own.unpadded)
        return std::nullopt;
    body += joined;
    const QByteArray list = QByteArray("LIST") + sizeBytes(quint32(body.size()), false) + body;
    const qint64 length = first.next - first.at;
    return std::pair{ZORTagCorrection::Replacement{first.at, length, list}, qint64(list.size()) - length};
}

// The ID3v2 tag at the file's start as TagLib reads it whole.
std::optional<ZORTagCorrection::Replacement> correctedID3v2Tag(TagLib::IOStream* stream)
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
    const bool footer = ZORID3v2Extent::hasFooter(header);
    // TagLib takes the footer flag of an older version for a footer too, and so would cut ten
    // bytes of what follows the tag: the flag goes, the tag stays as long as it is.
    const bool strayFooter = ZORID3v2Extent::hasStrayFooterFlag(header);
    if ((!extended && !footer && !strayFooter) || tagSize > MaxTagSize)
        return std::nullopt;
    if (strayFooter)
        header[5] = char(flags & ~FooterFlag);
    if (!extended && !footer) {
        stream->seek(0);
        QByteArray tag = bytesAt(stream, HeaderSize + tagSize);
        stream->seek(0);
        if (tag.size() < HeaderSize + tagSize)
            return std::nullopt;
        tag.replace(0, HeaderSize, header);
        return ZORTagCorrection::Replacement{0, tag.size(), tag};
    }
    stream->seek(HeaderSize);
    QByteArray body = bytesAt(stream, tagSize + (footer ? HeaderSize : 0));
    stream->seek(0);
    if (body.size() < tagSize + (footer ? HeaderSize : 0))
        return std::nullopt;
    const qint64 length = HeaderSize + body.size();
    if (footer) {
        // The footer's ten bytes become padding after the frames.
        body.replace(tagSize, HeaderSize, QByteArray(HeaderSize, '\0'));
        header[5] = char(header.at(5) & ~FooterFlag);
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
        header[5] = char(header.at(5) & ~(ExtendedHeaderFlag | UnsynchronisationFlag));
    }
    setSyncSafe(header, 6, body.size());
    return ZORTagCorrection::Replacement{0, length, header + body};
}

// One frame header of an ID3v2.3 or 2.4 tag.
struct FrameHeader {
    QByteArray id;
    qint64 size;
    bool plain; // neither compressed, encrypted, unsynchronised nor grouped
    // A text frame flagged to be dropped when the tag changes, which TagLib drops on every
    // write; the flag is meant for frames a writer does not know, and readers keep the frame.
    bool droppedOnChange;
};

// The status flag that asks for a frame to be dropped when the tag changes.
char dropOnChangeFlag(int major) { return char(major == 4 ? 0x40 : 0x80); }

FrameHeader frameHeaderOf(const QByteArray& header, int major)
{
    const qint64 size = major == 4 ? ZORTagInventory::syncSafe(header, 4)
                                   : qint64(quint8(header.at(4))) << 24 | quint8(header.at(5)) << 16
                                         | quint8(header.at(6)) << 8 | quint8(header.at(7));
    const quint8 format = quint8(header.at(9));
    return {header.left(4), size, (format & (major == 4 ? 0x0f : 0xe0)) == 0,
            header.startsWith('T') && (header.at(8) & dropOnChangeFlag(major))};
}

// A comment or lyrics frame's body with a description and nothing after it, which TagLib
// 1.13 reads as neither (its split finds no text): with a second text delimiter it reads the
// description and an empty text.
std::optional<QByteArray> delimitedEmptyText(const QByteArray& body)
{
    if (body.size() < 5)
        return std::nullopt;
    const char encoding = body.at(0);
    const qsizetype width = encoding == 0 || encoding == 3 ? 1 : 2;
    const QByteArray delimiter(width, '\0');
    qsizetype end = 4;
    while (end + width <= body.size() && body.mid(end, width) != delimiter)
        end += width;
    const QByteArray description = body.mid(4, end - 4);
    const bool onlyMark = width == 2 && (description == "\xff\xfe" || description == "\xfe\xff");
    if (description.isEmpty() || onlyMark || end + width != body.size())
        return std::nullopt;
    return body + delimiter;
}

bool isDescribedText(const FrameHeader& frame)
{
    return frame.plain && (frame.id == "COMM" || frame.id == "USLT");
}

// Where the frames of an ID3v2.3 or 2.4 tag start; none for a tag whose frames are not read
// here (other versions, a tag unsynchronised as a whole, an ID3v2.3 extended header, which
// correctedID3v2Tag() takes out first). start: the tag's first bytes, the header and, where
// there is one, the ID3v2.4 extended header's size.
std::optional<qint64> firstFrameOf(const QByteArray& start)
{
    const int major = start.at(3);
    const char flags = start.at(5);
    if ((major != 3 && major != 4) || (flags & UnsynchronisationFlag) || (major == 3 && (flags & ExtendedHeaderFlag)))
        return std::nullopt;
    if (!(flags & ExtendedHeaderFlag))
        return HeaderSize;
    return start.size() >= HeaderSize + 4 ? std::optional<qint64>(HeaderSize + ZORTagInventory::syncSafe(start, HeaderSize))
                                          : std::nullopt;
}

// Whether a frame of the ID3v2 tag at offset needs mending: an empty frame (which ends TagLib's
// parse, and which readers drop), a text frame TagLib would drop on a write, or one that needs
// delimitedEmptyText(). The tag's first bytes are read at once; beyond them, only frame headers
// and the bodies of comment and lyrics frames (a tag's pictures are not read).
bool hasFrameToMend(TagLib::IOStream* stream, qint64 offset)
{
    constexpr qint64 FirstRead = 16 << 10;
    stream->seek(offset);
    const QByteArray header = bytesAt(stream, HeaderSize);
    if (header.size() < HeaderSize || !header.startsWith("ID3"))
        return false;
    // Most tags are smaller than the first read: no more of the file than the tag is copied.
    const qint64 end = HeaderSize + ZORTagInventory::syncSafe(header, 6);
    stream->seek(offset);
    const QByteArray start = bytesAt(stream, std::min(FirstRead, end));
    const auto bytesOfTag = [&](qint64 at, qint64 length) {
        if (at + length <= start.size())
            return start.mid(at, length);
        stream->seek(offset + at);
        return bytesAt(stream, length);
    };
    const std::optional<qint64> first = firstFrameOf(start);
    for (qint64 at = first.value_or(end); at + HeaderSize <= end;) {
        const QByteArray bytes = bytesOfTag(at, HeaderSize);
        if (bytes.size() < HeaderSize || bytes.at(0) == '\0')
            break;
        const FrameHeader frame = frameHeaderOf(bytes, start.at(3));
        if (frame.size > end - at - HeaderSize)
            break;
        if (frame.size == 0 || frame.droppedOnChange
            || (isDescribedText(frame) && delimitedEmptyText(bytesOfTag(at + HeaderSize, frame.size))))
            return true;
        at += HeaderSize + frame.size;
    }
    return false;
}

// The frames of a whole tag in memory, each with its header, delimitedEmptyText() applied, the
// flag that drops a text frame on a change cleared and empty frames left out; and what follows
// them up to the tag's end: its padding, or the bytes of a frame that runs past it.
// A frame's bodies are read where they lie in the tag, which outlives them (a tag may be tens
// of megabytes); a mended one is a copy.
struct FrameBytes {
    QByteArray id;
    QByteArray header;
    QByteArray body;
};

struct TagFrames {
    QByteArray head; // the tag's header and whatever comes before its first frame
    QList<FrameBytes> frames;
    QByteArray rest;
    bool isPadding() const { return rest.count('\0') == rest.size(); }
};

TagFrames framesOf(const QByteArray& tag, qint64 firstFrame)
{
    const int major = tag.at(3);
    const qint64 end = std::min<qint64>(tag.size(), HeaderSize + ZORTagInventory::syncSafe(tag, 6));
    TagFrames parsed{tag.left(firstFrame), {}, {}};
    qint64 at = firstFrame;
    while (at + HeaderSize <= end && tag.at(at) != '\0') {
        QByteArray header = tag.mid(at, HeaderSize);
        const FrameHeader frame = frameHeaderOf(header, major);
        if (frame.size > end - at - HeaderSize)
            break;
        QByteArray body = QByteArray::fromRawData(tag.constData() + at + HeaderSize, frame.size);
        if (frame.droppedOnChange)
            header[8] = char(header.at(8) & ~dropOnChangeFlag(major));
        if (const std::optional<QByteArray> fixed = isDescribedText(frame) ? delimitedEmptyText(body) : std::nullopt) {
            body = *fixed;
            if (major == 4) {
                setSyncSafe(header, 4, body.size());
            } else {
                for (int i = 0; i < 4; ++i)
                    header[4 + i] = char((body.size() >> (24 - 8 * i)) & 0xff);
            }
        }
        if (frame.size > 0)
            parsed.frames.append({frame.id, header, body});
        at += HeaderSize + frame.size;
    }
    parsed.rest = tag.mid(at, end - at);
    return parsed;
}

// The tag of frames, as long as length where its padding gives room (else longer); other bytes
// after the frames stay as they are.
QByteArray tagOf(const TagFrames& parsed, qint64 length)
{
    QByteArray out;
    out.reserve(length);
    out += parsed.head;
    for (const FrameBytes& frame : parsed.frames) {
        out += frame.header;
        out += frame.body;
    }
    out += parsed.isPadding() ? QByteArray(std::max<qint64>(0, length - out.size()), '\0') : parsed.rest;
    setSyncSafe(out, 6, out.size() - HeaderSize);
    return out;
}

// The whole tag with its frames mended as framesOf() mends them.
QByteArray withFramesMended(const QByteArray& tag, qint64 firstFrame)
{
    return tagOf(framesOf(tag, firstFrame), tag.size());
}

// The tag of an ID3v2 chunk whose data of length bytes starts at offset, with its frames mended
// where that keeps its length; none where it needs no mending.
std::optional<ZORTagCorrection::Replacement> mendedChunkTag(TagLib::IOStream* stream, qint64 offset, qint64 length)
{
    if (!hasFrameToMend(stream, offset))
        return std::nullopt;
    stream->seek(offset);
    const QByteArray header = bytesAt(stream, HeaderSize + 4);
    const qint64 tagLength = std::min<qint64>(length, HeaderSize + ZORTagInventory::syncSafe(header, 6));
    const std::optional<qint64> first = tagLength <= MaxTagSize ? firstFrameOf(header) : std::nullopt;
    if (!first)
        return std::nullopt;
    stream->seek(offset);
    const QByteArray tag = bytesAt(stream, tagLength);
    stream->seek(0);
    const QByteArray mended = withFramesMended(tag, *first);
    if (mended.size() != tag.size())
        return std::nullopt;
    return ZORTagCorrection::Replacement{offset, tagLength, mended};
}

// A WAV or AIFF file as TagLib reads it whole: an ID3v2 chunk that runs past the end of the file
// (which TagLib passes over) ends there, the first chunk's tag has its frames mended, and the
// INFO lists read as mergedInfoList() gives them; the file's size grows as much.
std::optional<ZORTagCorrection::Replacements> correctedRIFF(TagLib::IOStream* stream)
{
    const auto layout = chunksOf(stream);
    if (!layout)
        return std::nullopt;
    const bool bigEndian = layout->first;
    const qint64 end = stream->length();
    ZORTagCorrection::Replacements tail;
    bool clamped = false, tagChunk = false;
    for (const Chunk& chunk : layout->second) {
        if (chunk.id != "ID3 " && chunk.id != "id3 ")
            continue;
        const qint64 data = chunk.at + ChunkHeaderSize;
        if (data + chunk.size > end) {
            tail.append({chunk.at + 4, 4, sizeBytes(quint32(end - data), bigEndian)});
            clamped = true;
        }
        // TagLib reads the first chunk's tag.
        if (!std::exchange(tagChunk, true)) {
            if (std::optional<ZORTagCorrection::Replacement> mended
                = mendedChunkTag(stream, data, std::min(chunk.size, end - data)))
                tail.append(std::move(*mended));
        }
    }
    const std::optional<std::pair<ZORTagCorrection::Replacement, qint64>> info
        = bigEndian ? std::nullopt : mergedInfoList(stream);
    if (tail.isEmpty() && !info)
        return std::nullopt;
    stream->seek(4);
    const qint64 claimed = sizeAt(bytesAt(stream, 4), 0, bigEndian);
    stream->seek(0);
    const qint64 size = (clamped ? std::min(claimed, end - ChunkHeaderSize) : claimed) + (info ? info->second : 0);
    ZORTagCorrection::Replacements corrected;
    if (size != claimed)
        corrected.append({4, 4, sizeBytes(quint32(size), bigEndian)});
    if (info)
        corrected.append(info->first);
    return corrected + tail;
}

// A second ID3v2 tag of the same version right after the first, which TagLib neither reads
// nor keeps: the frames of both in one tag as long as the two, where the second holds only
// frames of identifiers the first lacks and both end in padding; none otherwise.
std::optional<ZORTagCorrection::Replacement> joinedWithNextTag(TagLib::IOStream* stream, const QByteArray& first,
                                                               qint64 firstLength)
{
    stream->seek(firstLength);
    const QByteArray header = bytesAt(stream, HeaderSize + 4);
    stream->seek(0);
    if (header.size() < HeaderSize || !header.startsWith("ID3") || header.at(3) != first.at(3))
        return std::nullopt;
    const qint64 secondLength = HeaderSize + ZORTagInventory::syncSafe(header, 6);
    const std::optional<qint64> firstFrame = firstFrameOf(first);
    const std::optional<qint64> secondFrame = firstFrameOf(header);
    if (!firstFrame || !secondFrame || secondLength > MaxTagSize || ZORID3v2Extent::hasFooter(header))
        return std::nullopt;
    stream->seek(firstLength);
    const QByteArray second = bytesAt(stream, secondLength);
    stream->seek(0);
    TagFrames joined = framesOf(first, *firstFrame);
    const TagFrames next = framesOf(second, *secondFrame);
    if (second.size() < secondLength || !joined.isPadding() || !next.isPadding())
        return std::nullopt;
    QSet<QByteArray> held;
    for (const FrameBytes& frame : std::as_const(joined.frames))
        held.insert(frame.id);
    for (const FrameBytes& frame : next.frames) {
        if (held.contains(frame.id))
            return std::nullopt;
    }
    joined.frames += next.frames;
    return ZORTagCorrection::Replacement{0, firstLength + secondLength, tagOf(joined, firstLength + secondLength)};
}

// ---- ASF

ZORASFHeader::Reader readerOf(TagLib::IOStream* stream)
{
    return [stream](qint64 offset, char* out, qint64 length) {
        stream->seek(long(offset));
        const TagLib::ByteVector bytes = stream->readBlock((unsigned long)length);
        std::copy(bytes.begin(), bytes.end(), out);
        return qint64(bytes.size());
    };
}

// A content description whose string lengths run past the object, after which TagLib reads
// the objects that follow from the wrong place: the lengths end with the object, as tolerant
// readers take them.
std::optional<ZORTagCorrection::Replacements> correctedASF(TagLib::IOStream* stream)
{
    const std::optional<ZORASFHeader> header = ZORASFHeader::of(readerOf(stream));
    const std::optional<ZORASFHeader::ContentDescription> description
        = header ? header->contentDescription() : std::nullopt;
    if (!description || !description->runsPast())
        return std::nullopt;
    QByteArray lengths;
    for (const quint16 length : description->clamped)
        lengths.append(char(length & 0xff)).append(char(length >> 8));
    return ZORTagCorrection::Replacements{{description->at + ASFObjectHeaderSize, lengths.size(), lengths}};
}

// ---- MP4

QByteArray mp4Atom(const QByteArray& type, const QByteArray& body)
{
    return sizeBytes(quint32(8 + body.size()), true) + type + body;
}

// An atom of the stream: where it starts, its size and header length, and its type.
struct MP4Atom {
    qint64 at;
    ZORTagInventory::AtomSize size;
    QByteArray type;
    qint64 end() const { return at + size.size; }
};

// The atoms in [from, to) of the stream, from their headers alone, up to one that does not fit.
QList<MP4Atom> mp4Atoms(TagLib::IOStream* stream, qint64 from, qint64 to)
{
    QList<MP4Atom> atoms;
    while (atoms.size() < MaxMP4Atoms && from + 8 <= to) {
        stream->seek(long(from));
        const QByteArray header = bytesAt(stream, 16);
        const std::optional<ZORTagInventory::AtomSize> size = ZORTagInventory::mp4AtomSize(header, to - from);
        if (!size)
            break;
        atoms.append({from, *size, header.mid(4, 4)});
        from += size->size;
    }
    return atoms;
}

// The atoms of data, each in a 32-bit header, their children too where down is; none where one
// does not fit in 32 bits or the atoms do not fill the data.
std::optional<QByteArray> mp4AtomsIn32Bits(const QByteArray& data, bool down)
{
    QByteArray out;
    for (qsizetype at = 0; at < data.size();) {
        const std::optional<ZORTagInventory::AtomSize> atom
            = ZORTagInventory::mp4AtomSize(data.mid(at, 16), data.size() - at);
        if (!atom || atom->size - atom->headerSize > 0xffffffffLL - 8)
            return std::nullopt;
        QByteArray body = data.mid(at + atom->headerSize, qsizetype(atom->size) - atom->headerSize);
        // An item's children are atoms too; a body that is not made of them stays as it is.
        if (down)
            body = mp4AtomsIn32Bits(body, false).value_or(body);
        out += mp4Atom(data.mid(at + 4, 4), body);
        at += qsizetype(atom->size);
    }
    return out;
}

// An item list whose items (or their data, name or mean atoms) have 64-bit headers, which
// TagLib reads as 32-bit ones, so that it reads nothing from them and drops them on a save:
// every header in 32 bits, and the bytes saved as a free atom after the list, so that no size
// or offset elsewhere changes.
std::optional<ZORTagCorrection::Replacements> correctedMP4(TagLib::IOStream* stream)
{
    stream->seek(0);
    if (bytesAt(stream, 8).mid(4, 4) != "ftyp")
        return std::nullopt;
    MP4Atom ilst{0, {stream->length(), 0}, {}};
    for (const char* type : {"moov", "udta", "meta", "ilst"}) {
        // The meta atom is a full atom: its children follow its version and flags, as TagLib
        // takes them. TagLib follows the first atom of each name.
        const qint64 children = ilst.at + ilst.size.headerSize + (qstrcmp(type, "ilst") == 0 ? 4 : 0);
        const QList<MP4Atom> atoms = mp4Atoms(stream, children, ilst.end());
        const auto found
            = std::find_if(atoms.cbegin(), atoms.cend(), [type](const MP4Atom& atom) { return atom.type == type; });
        if (found == atoms.cend())
            return std::nullopt;
        ilst = *found;
    }
    // Only the headers are looked at until one is found long.
    const auto isLong = [](const MP4Atom& atom) { return atom.size.headerSize > 8; };
    const QList<MP4Atom> items = mp4Atoms(stream, ilst.at + ilst.size.headerSize, ilst.end());
    const bool longHeaders = std::any_of(items.cbegin(), items.cend(), [&](const MP4Atom& item) {
        const QList<MP4Atom> children = mp4Atoms(stream, item.at + item.size.headerSize, item.end());
        return isLong(item) || std::any_of(children.cbegin(), children.cend(), isLong);
    });
    if (!longHeaders || ilst.size.size > MaxTagSize)
        return std::nullopt;
    stream->seek(long(ilst.at + ilst.size.headerSize));
    const std::optional<QByteArray> items32
        = mp4AtomsIn32Bits(bytesAt(stream, ilst.size.size - ilst.size.headerSize), true);
    if (!items32)
        return std::nullopt;
    const QByteArray corrected = mp4Atom("ilst", *items32);
    const qint64 saved = ilst.size.size - corrected.size();
    if (saved < 8)
        return std::nullopt;
    return ZORTagCorrection::Replacements{
        {ilst.at, ilst.size.size, corrected + mp4Atom("free", QByteArray(qsizetype(saved - 8), '\0'))}};
}

} // namespace

std::optional<ZORTagCorrection::Replacements> ZORTagCorrection::of(TagLib::IOStream* stream)
{
    std::optional<Replacement> tag = correctedID3v2Tag(stream);
    stream->seek(0);
    const QByteArray header = bytesAt(stream, HeaderSize);
    const bool id3v2 = header.size() == HeaderSize && header.startsWith("ID3");
    const qint64 length = id3v2 ? HeaderSize + ZORTagInventory::syncSafe(header, 6) : 0;
    // Only a tag directly followed by another is read whole to look at it.
    stream->seek(length);
    const bool followed
        = id3v2 && !ZORID3v2Extent::hasFooter(header) && length <= MaxTagSize && bytesAt(stream, 3) == "ID3";
    if (!tag && (followed || hasFrameToMend(stream, 0))) {
        stream->seek(0);
        tag = Replacement{0, length, bytesAt(stream, length)};
    }
    stream->seek(0);
    if (!tag) {
        std::optional<Replacements> corrected = correctedRIFF(stream);
        if (!corrected)
            corrected = correctedASF(stream);
        if (!corrected)
            corrected = correctedMP4(stream);
        stream->seek(0);
        return corrected;
    }
    if (const std::optional<Replacement> joined = followed ? joinedWithNextTag(stream, tag->bytes, tag->length) : std::nullopt)
        return Replacements{*joined};
    if (const std::optional<qint64> first = firstFrameOf(tag->bytes))
        tag->bytes = withFramesMended(tag->bytes, *first);
    return Replacements{*tag};
}

bool ZORTagCorrection::apply(TagLib::IOStream* stream)
{
    const std::optional<Replacements> corrected = of(stream);
    if (corrected)
        apply(stream, *corrected);
    return corrected.has_value();
}

void ZORTagCorrection::apply(TagLib::IOStream* stream, const Replacements& corrected)
{
    // From the end, so that each offset still stands where it was read.
    for (auto it = corrected.crbegin(); it != corrected.crend(); ++it)
        stream->insert(TagLib::ByteVector(it->bytes.constData(), (unsigned int)it->bytes.size()),
                       (unsigned long)it->offset, (unsigned long)it->length);
    stream->seek(0);
}

QStringList ZORTagCorrection::framesOfSecondTag(TagLib::IOStream* stream)
{
    QStringList names;
    stream->seek(0);
    const QByteArray header = bytesAt(stream, HeaderSize);
    if (header.size() == HeaderSize && header.startsWith("ID3") && !ZORID3v2Extent::hasFooter(header)) {
        stream->seek(HeaderSize + ZORTagInventory::syncSafe(header, 6));
        const QByteArray start = bytesAt(stream, HeaderSize + 4);
        const bool second = start.size() == HeaderSize + 4 && start.startsWith("ID3");
        const std::optional<qint64> first = second ? firstFrameOf(start) : std::nullopt;
        const qint64 length = second ? HeaderSize + ZORTagInventory::syncSafe(start, 6) : 0;
        if (first && length <= MaxTagSize) {
            stream->seek(HeaderSize + ZORTagInventory::syncSafe(header, 6));
            const QByteArray tag = bytesAt(stream, length);
            for (const FrameBytes& frame : framesOf(tag, *first).frames)
                names.append(QString::fromLatin1(frame.id));
        } else if (second) {
            names.append(QStringLiteral("ID3v2"));
        }
    }
    stream->seek(0);
    return names;
}

QStringList ZORTagCorrection::clashingInfoFields(TagLib::IOStream* stream)
{
    QStringList names;
    QHash<QByteArray, QByteArray> held; // identifier to text, up to its terminator
    for (const auto& list : infoLists(stream)) {
        for (const auto& [id, bytes] : infoFields(list.bytes).fields) {
            const QByteArray text = bytes.mid(ChunkHeaderSize).split('\0').constFirst();
            const auto it = held.constFind(id);
            if (it == held.cend())
                held.insert(id, text);
            else if (it.value() != text && !names.contains(QString::fromLatin1(id)))
                names.append(QString::fromLatin1(id));
        }
    }
    stream->seek(0);
    return names;
}

// The content description as TagLib writes it, where each string has its terminator, an empty
// one too, so that readers show empty fields the file never had: an empty string takes no bytes.
ZORTagCorrection::HeldStrings ZORTagCorrection::heldStrings(TagLib::IOStream* stream)
{
    HeldStrings held{};
    const std::optional<ZORASFHeader> header = ZORASFHeader::of(readerOf(stream));
    if (const auto description = header ? header->contentDescription() : std::nullopt) {
        for (int field = 0; field < 5; ++field)
            held[field] = description->clamped[field] > 0;
    }
    stream->seek(0);
    return held;
}

bool ZORTagCorrection::tidyWritten(TagLib::IOStream* stream, const HeldStrings& heldBefore)
{
    const std::optional<ZORASFHeader> header = ZORASFHeader::of(readerOf(stream));
    const std::optional<ZORASFHeader::ContentDescription> description
        = header ? header->contentDescription() : std::nullopt;
    if (!description) {
        stream->seek(0);
        return false;
    }
    const auto object = std::find_if(header->objects().cbegin(), header->objects().cend(),
                                     [&](const ZORASFHeader::Object& o) { return o.at == description->at; });
    const QByteArray payload = header->payload(*object);
    QByteArray lengths, strings;
    qsizetype text = 10;
    for (int field = 0; field < 5; ++field) {
        const bool dropped = description->texts[field].isEmpty() && !heldBefore[field];
        const quint16 length = dropped ? 0 : description->clamped[field];
        lengths.append(char(length & 0xff)).append(char(length >> 8));
        strings += payload.mid(text, length);
        text += description->clamped[field];
    }
    const QByteArray tidy = lengths + strings;
    if (tidy == payload) {
        stream->seek(0);
        return false;
    }
    const qint64 shrink = payload.size() - tidy.size();
    QByteArray objectHeader = object->guid;
    QByteArray headerSize;
    for (int i = 0; i < 8; ++i) {
        objectHeader.append(char(quint64(ASFObjectHeaderSize + tidy.size()) >> (8 * i)));
        headerSize.append(char(quint64(header->size() - shrink) >> (8 * i)));
    }
    stream->insert(
        TagLib::ByteVector((objectHeader + tidy).constData(), (unsigned int)(objectHeader.size() + tidy.size())),
        (unsigned long)object->at, (unsigned long)object->size);
    stream->seek(16);
    stream->writeBlock(TagLib::ByteVector(headerSize.constData(), (unsigned int)headerSize.size()));
    stream->seek(0);
    return true;
}

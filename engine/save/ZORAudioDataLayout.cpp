#include "engine/save/ZORAudioDataLayout.h"

#include "engine/save/ZORFileIO.h"
#include "engine/save/ZORID3v2Extent.h"
#include "engine/save/ZORNestingLimit.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

using Range = ZORAudioDataLayout::Range;

// The file's bytes. A walk from frame to frame reads on through the window, which grows
// with it; a look here and there reads a page each. Mapping the file instead costs more
// than the reads for all but the longest walks.
class ByteSource {
public:
    ByteSource(int fd, qint64 size)
        : m_own(std::in_place, fd, size)
        , m_window(*m_own)
    {
    }
    explicit ByteSource(ZORFileIO::ReadWindow& window)
        : m_window(window)
    {
    }
    ByteSource(const ByteSource&) = delete;
    ByteSource& operator=(const ByteSource&) = delete;

    qint64 size() const { return m_window.size(); }

    // The bytes at [offset, offset + length), fewer at the end of the file or where it cannot
    // be read.
    QByteArray bytes(qint64 offset, qint64 length) const
    {
        if (offset < 0 || offset >= size() || length <= 0)
            return {};
        QByteArray read(qsizetype(std::min(length, size() - offset)), Qt::Uninitialized);
        read.resize(qsizetype(std::max<qint64>(m_window.read(offset, read.data(), read.size()), 0)));
        return read;
    }
    // The length bytes at offset, or null when they do not all lie in the file; valid until
    // the next read.
    const quint8* at(qint64 offset, qint64 length) const
    {
        return reinterpret_cast<const quint8*>(m_window.at(offset, length));
    }
    bool has(qint64 offset, const char* text) const
    {
        const qsizetype length = qsizetype(std::strlen(text));
        const quint8* data = at(offset, length);
        return data && std::memcmp(data, text, size_t(length)) == 0;
    }
    quint64 number(qint64 offset, int width, bool bigEndian) const
    {
        const quint8* data = at(offset, width);
        if (!data)
            return 0;
        quint64 value = 0;
        for (int i = 0; i < width; ++i)
            value |= quint64(data[bigEndian ? i : width - 1 - i]) << (8 * (width - 1 - i));
        return value;
    }
    quint64 be(qint64 offset, int width) const { return number(offset, width, true); }
    quint64 le(qint64 offset, int width) const { return number(offset, width, false); }

private:
    std::optional<ZORFileIO::ReadWindow> m_own;
    ZORFileIO::ReadWindow& m_window;
};

using Layout = std::optional<ZORAudioDataLayout>;

Layout damaged(QString* why, const QString& reason)
{
    if (why)
        *why = reason;
    return std::nullopt;
}

ZORAudioDataLayout layout(const char* container, QList<Range> audio)
{
    ZORAudioDataLayout found;
    found.container = QString::fromLatin1(container);
    found.audio = std::move(audio);
    return found;
}

// Where an ID3v2 tag at offset says it ends (the offset itself when there is none, or no
// whole header).
qint64 afterID3v2(const ByteSource& source, qint64 offset)
{
    const qint64 length = ZORID3v2Extent::length(source.bytes(offset, ZORID3v2Extent::HeaderSize));
    return offset + length;
}

// Where an APE tag at offset ends, as some muxers put one with a header before MPEG audio,
// when its footer stands where its header's size says; offset without one.
qint64 afterLeadingAPE(const ByteSource& source, qint64 offset)
{
    if (!source.has(offset, "APETAGEX") || !(source.le(offset + 20, 4) & 0x20000000u))
        return offset;
    const qint64 end = offset + 32 + qint64(source.le(offset + 12, 4));
    return end <= source.size() && source.has(end - 32, "APETAGEX") && end - 32 > offset ? end : offset;
}

// Audio from start to where the trailing tags an ID3v1 tag and an APE footer say they take
// begin; for containers whose audio end cannot be found otherwise. Damaged when the APE
// footer's size does not lead to the header it says its tag has.
Layout toTrailingTags(const ByteSource& source, const char* container, qint64 start, QString* why)
{
    qint64 end = source.size();
    if (end >= 128 && source.has(end - 128, "TAG"))
        end -= 128;
    if (end >= 32 && source.has(end - 32, "APETAGEX")) {
        const bool hasHeader = source.le(end - 12, 4) & 0x80000000u;
        end -= qint64(source.le(end - 20, 4)) + (hasHeader ? 32 : 0);
        if (end < 0 || (hasHeader && !source.has(end, "APETAGEX")))
            return damaged(why, QStringLiteral("its APE tag's size does not lead to its start"));
    }
    return layout(container, {{start, end}});
}

// ---- MPEG audio

// The bytes of a buffer, read as a file's.
class MemorySource {
public:
    explicit MemorySource(const QByteArray& bytes)
        : m_bytes(bytes)
    {
    }
    qint64 size() const { return m_bytes.size(); }
    const quint8* at(qint64 offset, qint64 length) const
    {
        return offset >= 0 && length >= 0 && offset + length <= size()
            ? reinterpret_cast<const quint8*>(m_bytes.constData()) + offset
            : nullptr;
    }

private:
    const QByteArray& m_bytes;
};

struct MpegFrame {
    int length = 0;
    int kind = 0; // version, layer, sample rate and a free bitrate: alike in every frame of a stream
};

constexpr int FreeBitrate = 1; // the kind's bit for frames of bitrate index 0

// The sample rate a frame's header gives (version in the second byte, rate in the third).
int mpegSampleRate(quint8 b1, quint8 b2)
{
    static constexpr std::array<int, 4> Rates{44100, 48000, 32000, 0};
    const int version = (b1 >> 3) & 3;
    return Rates[size_t((b2 >> 2) & 3)] >> (version == 3 ? 0 : version == 2 ? 1 : 2);
}

// The length of a frame from the bits of its header that decide it (version and layer in
// the second byte, bitrate, sample rate and padding in the third); 0 where they are not valid
// or the bitrate is free.
int mpegFrameLength(quint8 b1, quint8 b2)
{
    const int version = (b1 >> 3) & 3; // 0: 2.5, 2: 2, 3: 1
    const int layer = (b1 >> 1) & 3;   // 1: III, 2: II, 3: I
    const int bitrateIndex = b2 >> 4;
    const int rateIndex = (b2 >> 2) & 3;
    if (version == 1 || layer == 0 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
        return 0;
    static constexpr std::array<std::array<int, 15>, 5> Bitrates{{
        {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
    }};
    const bool v1 = version == 3;
    const int table = v1 ? 3 - layer : (layer == 3 ? 3 : 4);
    const int bitrate = Bitrates[size_t(table)][size_t(bitrateIndex)] * 1000;
    const int rate = mpegSampleRate(b1, b2);
    const int padding = (b2 >> 1) & 1;
    if (layer == 3)
        return (12 * bitrate / rate + padding) * 4;
    return (layer == 1 && !v1 ? 72 : 144) * bitrate / rate + padding;
}

// The header of a frame at header (four bytes, or null), if it is one; a free-format frame's
// length is 0. A walk reads thousands of headers, so the lengths are worked out once.
std::optional<MpegFrame> mpegHeader(const quint8* header)
{
    static const std::array<quint16, 16 * 256> Lengths = [] {
        std::array<quint16, 16 * 256> lengths{};
        for (int b1 = 0; b1 < 16; ++b1) {
            for (int b2 = 0; b2 < 256; ++b2)
                lengths[size_t(b1 << 8 | b2)] = quint16(mpegFrameLength(quint8(b1 << 1), quint8(b2)));
        }
        return lengths;
    }();
    if (!header || header[0] != 0xFF || (header[1] & 0xE0) != 0xE0)
        return std::nullopt;
    const bool free = (header[2] >> 4) == 0;
    // A free bitrate is valid where the same header with a bitrate would be.
    const int length = Lengths[size_t((header[1] & 0x1E) << 7 | (free ? header[2] | 0x10 : header[2]))];
    if (length == 0)
        return std::nullopt;
    return MpegFrame{free ? 0 : length, (header[1] & 0x1E) << 8 | (header[2] & 0x0C) | (free ? FreeBitrate : 0)};
}

// The padding a header adds to its frame's length.
int mpegPadding(const quint8* header)
{
    const bool layerI = ((header[1] >> 1) & 3) == 3;
    return (header[2] & 0x02) ? (layerI ? 4 : 1) : 0;
}

// A free-format frame's length without its padding, as decoders find it: up to the next
// header that differs from its own in no more than padding (0 where none follows).
template <class Source> int freeFrameBase(const Source& source, qint64 offset)
{
    constexpr qint64 Longest = 8192;
    const quint8* at = source.at(offset, 4);
    if (!at)
        return 0;
    const std::array<quint8, 4> first{at[0], at[1], at[2], at[3]};
    for (qint64 next = offset + 5; next < offset + Longest; ++next) {
        const quint8* header = source.at(next, 4);
        if (!header)
            return 0;
        if (header[0] == 0xFF && header[1] == first[1] && (header[2] & 0xFD) == (first[2] & 0xFD)
            && (header[3] & 0xC0) == (first[3] & 0xC0))
            return int(next - offset) - mpegPadding(first.data());
    }
    return 0;
}

// The frame at offset of a stream whose free-format frames are freeBase long without padding.
template <class Source> std::optional<MpegFrame> mpegFrameAt(const Source& source, qint64 offset, int freeBase)
{
    const quint8* header = source.at(offset, 4);
    std::optional<MpegFrame> frame = mpegHeader(header);
    if (frame && (frame->kind & FreeBitrate)) {
        if (freeBase <= 0)
            return std::nullopt;
        frame->length = freeBase + mpegPadding(header);
    }
    return frame;
}

// A frame at offset that three more frames of the same stream follow; freeBase takes the
// length of its free-format frames (0 for others), and end, when given, where the frames
// looked at end (fewer of them at the end of the source).
template <class Source> bool startsMpegStream(const Source& source, qint64 offset, int* freeBase, qint64* end = nullptr)
{
    const auto head = mpegHeader(source.at(offset, 4));
    if (!head)
        return false;
    const int base = (head->kind & FreeBitrate) ? freeFrameBase(source, offset) : 0;
    const auto first = mpegFrameAt(source, offset, base);
    if (!first)
        return false;
    qint64 next = offset + first->length;
    for (int i = 0; i < 3 && next < source.size(); ++i) {
        const auto frame = mpegFrameAt(source, next, base);
        if (!frame || frame->kind != first->kind)
            return false;
        next += frame->length;
    }
    *freeBase = base;
    if (end)
        *end = next;
    return next <= source.size();
}

constexpr qint64 MpegSearchLimit = 1 << 20;
constexpr int MpegMarks = 8;

// Where a stream of frames starts from from on, past junk up to a limit as players skip it.
template <class Source> std::optional<qint64> mpegStreamStart(const Source& source, qint64 from, int* freeBase)
{
    const qint64 limit = std::min(source.size(), from + MpegSearchLimit);
    for (qint64 start = from; start + 4 <= limit; ++start) {
        if (startsMpegStream(source, start, freeBase))
            return start;
    }
    return std::nullopt;
}

// Whether the frames an earlier walk met are still frames of the stream, each followed by
// the next one, its last one by no other.
bool stillHoldsMarks(const ByteSource& source, const ZORAudioDataLayout& earlier, int kind, int freeBase)
{
    const qint64 end = earlier.audio.first().end;
    for (qsizetype i = 0; i < earlier.frameMarks.size(); ++i) {
        const qint64 mark = earlier.frameMarks[i];
        const auto frame = mpegFrameAt(source, mark, freeBase);
        const bool isLast = i == earlier.frameMarks.size() - 1;
        if (!frame || frame->kind != kind || (mark + frame->length == end) != isLast)
            return false;
        const auto next = mpegFrameAt(source, mark + frame->length, freeBase);
        if ((next && next->kind == kind) == isLast)
            return false;
    }
    return !earlier.frameMarks.isEmpty();
}

// marksLeft, when given, takes an earlier layout whose stream starts where it did without a
// look at its marks, and says whether it did.
Layout mpegLayout(const ByteSource& source, qint64 from, QString* why, const ZORAudioDataLayout* earlier,
                  bool* marksLeft)
{
    int freeBase = 0;
    const std::optional<qint64> begins = mpegStreamStart(source, from, &freeBase);
    const std::optional<MpegFrame> first = begins ? mpegFrameAt(source, *begins, freeBase) : std::nullopt;
    if (!first)
        return damaged(why, QStringLiteral("no MPEG audio frames were found"));
    const qint64 start = *begins;
    // Walking thousands of frames takes a while; where the stream starts where it did and
    // the frames met last time are still there, the file's tags were all that changed.
    if (earlier && earlier->container == QLatin1String("MPEG") && earlier->audio.size() == 1
        && earlier->audio.first().start == start && earlier->audio.first().end <= source.size()
        && (marksLeft || stillHoldsMarks(source, *earlier, first->kind, freeBase))) {
        if (marksLeft)
            *marksLeft = true;
        return *earlier;
    }
    const qint64 step = std::max<qint64>((source.size() - start) / MpegMarks, 1);
    QList<qint64> marks;
    qint64 end = start, last = start;
    for (;;) {
        const auto frame = mpegFrameAt(source, end, freeBase);
        if (!frame || frame->kind != first->kind || end + frame->length > source.size())
            break;
        if (end >= start + step * (marks.size() + 1))
            marks.append(end);
        last = end;
        end += frame->length;
    }
    if (marks.isEmpty() || marks.last() != last)
        marks.append(last);
    ZORAudioDataLayout found = layout("MPEG", {{start, end}});
    found.frameMarks = marks;
    return found;
}

// ---- MP4

struct Mp4Walk {
    const ByteSource& source;
    QList<Range> media;
    QList<std::pair<qint64, qint64>> tables; // offset of each chunk offset atom, entry width
    QString damage;

    // Every atom must fit in its parent, down to the tags' items: TagLib takes the sizes of
    // the user data, meta and free atoms on trust and allocates what they claim. The walk
    // keeps the atoms it is in on a list of its own, and no deeper than any real file nests.
    bool walk()
    {
        static const QList<QByteArray> Parents{"moov", "trak", "mdia", "minf", "stbl", "udta", "meta", "ilst"};
        struct Level {
            qint64 next; // where its next child begins
            qint64 end;
            bool items;  // its children are the tags' items
        };
        QList<Level> levels{{0, source.size(), false}};
        while (!levels.isEmpty()) {
            Level& level = levels.last();
            if (level.next + 8 > level.end) {
                levels.removeLast();
                continue;
            }
            const qint64 offset = level.next;
            qint64 size = qint64(source.be(offset, 4));
            const QByteArray type = source.bytes(offset + 4, 4);
            qint64 header = 8;
            if (size == 1) {
                size = qint64(source.be(offset + 8, 8));
                header = 16;
            } else if (size == 0 && levels.size() == 1) {
                size = level.end - offset;
            }
            if (size < header || size > level.end - offset) {
                damage = QStringLiteral("its “%1” atom does not fit in its place").arg(QString::fromLatin1(type));
                return false;
            }
            level.next = offset + size;
            if (type == "mdat") {
                media.append({offset + header, offset + size});
            } else if (type == "stco" || type == "co64") {
                tables.append({offset, type == "stco" ? 4 : 8});
            } else if (level.items || Parents.contains(type)) {
                if (levels.size() > ZORNestingLimit::MaxDepth) {
                    damage = ZORNestingLimit::tooDeep("atoms");
                    return false;
                }
                levels.append({offset + header + metaFields(type, offset, header), offset + size, type == "ilst"});
            }
        }
        return true;
    }

    // The version and flags an iTunes meta atom has before its children, and a QuickTime
    // one has not.
    qint64 metaFields(const QByteArray& type, qint64 offset, qint64 header) const
    {
        return type == "meta" && !source.has(offset + header + 4, "hdlr") ? 4 : 0;
    }
};

Layout mp4Layout(const ByteSource& source, QString* why)
{
    Mp4Walk walk{source, {}, {}, {}};
    if (!walk.walk())
        return damaged(why, walk.damage);
    if (walk.media.isEmpty())
        return damaged(why, QStringLiteral("it has no media data atom"));
    ZORAudioDataLayout found = layout("MP4", walk.media);
    for (const auto& [offset, width] : walk.tables) {
        const qint64 size = qint64(source.be(offset, 4));
        const qint64 count = qint64(source.be(offset + 12, 4));
        if (size != 16 + count * width)
            return damaged(why, QStringLiteral("its chunk offset table does not fit its atom"));
        found.chunkOffsetTables.append({offset, offset + size});
        // A table may hold many thousands of entries: they are read a window at a time.
        for (qint64 i = 0; i < count;) {
            const qint64 batch = std::min(count - i, ZORFileIO::ReadWindow::Longest / width);
            const quint8* entries = source.at(offset + 16 + i * width, batch * width);
            if (!entries)
                return damaged(why, QStringLiteral("its chunk offset table cannot be read"));
            for (const quint8* entry = entries; entry < entries + batch * width; entry += width, ++i) {
                quint64 value = 0;
                for (qint64 b = 0; b < width; ++b)
                    value = value << 8 | entry[b];
                const bool inMedia = std::any_of(walk.media.begin(), walk.media.end(), [&](const Range& range) {
                    return qint64(value) >= range.start && qint64(value) < range.end;
                });
                if (!inMedia)
                    return damaged(why, QStringLiteral("its chunk offset table points outside its media data"));
                found.chunkOffsets.append(value);
            }
        }
    }
    return found;
}

// ---- FLAC, RIFF and AIFF, ASF

Layout flacLayout(const ByteSource& source, qint64 from, QString* why)
{
    qint64 offset = from + 4;
    for (bool last = false; !last;) {
        const QByteArray header = source.bytes(offset, 4);
        if (header.size() < 4)
            return damaged(why, QStringLiteral("its metadata blocks run past its end"));
        last = quint8(header[0]) & 0x80;
        offset += 4 + qint64(source.be(offset + 1, 3));
    }
    const QByteArray sync = source.bytes(offset, 2);
    if (sync.size() < 2 || quint8(sync[0]) != 0xFF || (quint8(sync[1]) & 0xFE) != 0xF8)
        return damaged(why, QStringLiteral("no FLAC frame follows its metadata blocks"));
    const qint64 end = source.size() - (source.size() >= 128 && source.has(source.size() - 128, "TAG") ? 128 : 0);
    return layout("FLAC", {{offset, end}});
}

// The payload of the first chunk named data in a RIFF or IFF file.
Layout chunkLayout(const ByteSource& source, const char* container, const char* data, bool bigEndian, QString* why)
{
    for (qint64 offset = 12; offset + 8 <= source.size();) {
        const qint64 size = qint64(source.number(offset + 4, 4, bigEndian));
        if (source.has(offset, data)) {
            // A stream written before its length was known says 0 or -1: it runs to the end.
            const qint64 end = size == 0 || size == 0xFFFFFFFF ? source.size() : offset + 8 + size;
            if (end > source.size())
                return damaged(why, QStringLiteral("its audio chunk runs past its end"));
            return layout(container, {{offset + 8, end}});
        }
        offset += 8 + size + (size & 1);
    }
    return damaged(why, QStringLiteral("it has no audio chunk"));
}

const QByteArray AsfHeader = QByteArray::fromHex("3026b2758e66cf11a6d900aa0062ce6c");
const QByteArray AsfData = QByteArray::fromHex("3626b2758e66cf11a6d900aa0062ce6c");

Layout asfLayout(const ByteSource& source, QString* why)
{
    // The data object is looked for by its own mark; the header must end right before it.
    qint64 data = -1;
    for (qint64 offset = 30; data < 0 && offset < source.size(); offset += 64 * 1024) {
        const qsizetype found = source.bytes(offset, 64 * 1024 + 15).indexOf(AsfData);
        if (found >= 0)
            data = offset + found;
    }
    if (data < 0)
        return damaged(why, QStringLiteral("it has no ASF data object"));
    if (qint64(source.le(16, 8)) != data)
        return damaged(why, QStringLiteral("its ASF header size does not match where its data object starts"));
    const qint64 size = qint64(source.le(data + 16, 8));
    const qint64 end = size == 0 ? source.size() : data + size;
    if (size != 0 && (size < 50 || end > source.size()))
        return damaged(why, QStringLiteral("its ASF data object does not fit in the file"));
    return layout("ASF", {{data, end}});
}

// ---- Ogg: the packets of every page after the header pages (no granule position). TagLib
// renumbers the pages after a grown comment, so page headers may change, packets may not.

Layout oggLayout(const ByteSource& source, QString* why)
{
    QList<Range> audio;
    bool inHeaders = true;
    qint64 offset = 0;
    while (offset + 27 <= source.size() && source.has(offset, "OggS")) {
        const int segments = int(source.be(offset + 26, 1));
        const QByteArray table = source.bytes(offset + 27, segments);
        qint64 payload = 0;
        for (const char lacing : table)
            payload += quint8(lacing);
        const qint64 body = offset + 27 + segments;
        if (table.size() < segments || body + payload > source.size())
            return damaged(why, QStringLiteral("an Ogg page runs past its end"));
        // A header packet spread over several pages leaves the pages it does not end on at -1.
        const quint64 granule = source.le(offset + 6, 8);
        inHeaders = inHeaders && (granule == 0 || granule == ~quint64(0));
        if (!inHeaders && payload > 0)
            audio.append({body, body + payload});
        offset = body + payload;
    }
    if (audio.isEmpty())
        return damaged(why, QStringLiteral("it has no Ogg audio pages"));
    return layout("Ogg", audio);
}

// ---- Monkey's Audio, Musepack, TrueAudio: from the sizes their audio headers give.

Layout apeLayout(const ByteSource& source, qint64 start, QString* why)
{
    if (source.le(start + 4, 2) < 3980) {
        // Older files do not give the size of their frame data; their end is where the
        // trailing tags begin.
        return toTrailingTags(source, "Monkey's Audio", start, why);
    }
    // The frame data's size has a high word; one the file cannot hold would overflow the sum.
    const quint64 high = source.le(start + 28, 4);
    if (high > quint64(source.size()) >> 32)
        return damaged(why, QStringLiteral("its Monkey's Audio frames run past its end"));
    qint64 end = start + qint64(high << 32);
    for (int field = 0; field < 4; ++field)
        end += qint64(source.le(start + 8 + 4 * field, 4));
    end += qint64(source.le(start + 24, 4)) + qint64(source.le(start + 32, 4));
    if (end > source.size())
        return damaged(why, QStringLiteral("its Monkey's Audio frames run past its end"));
    return layout("Monkey's Audio", {{start, end}});
}

Layout musepackLayout(const ByteSource& source, qint64 start, QString* why)
{
    for (qint64 offset = start + 4; offset + 3 <= source.size();) {
        const QByteArray key = source.bytes(offset, 2);
        qint64 size = 0;
        int used = 0;
        quint8 byte = 0x80;
        while ((byte & 0x80) && used < 9) {
            byte = quint8(source.be(offset + 2 + used, 1));
            size = size << 7 | (byte & 0x7F);
            ++used;
        }
        if (size < 2 + used || offset + size > source.size())
            return damaged(why, QStringLiteral("a Musepack packet runs past its end"));
        offset += size;
        if (key == "SE")
            return layout("Musepack", {{start, offset}});
    }
    return damaged(why, QStringLiteral("its Musepack stream has no end packet"));
}

Layout trueAudioLayout(const ByteSource& source, qint64 start, QString* why)
{
    const qint64 rate = qint64(source.le(start + 10, 4));
    const qint64 samples = qint64(source.le(start + 14, 4));
    if (rate <= 0)
        return damaged(why, QStringLiteral("its TrueAudio header gives no sample rate"));
    const qint64 frameSamples = 256 * rate / 245;
    const qint64 frames = (samples + frameSamples - 1) / frameSamples;
    const qint64 table = start + 22;
    qint64 end = table + 4 * frames + 4;
    if (end > source.size())
        return damaged(why, QStringLiteral("its TrueAudio seek table runs past its end"));
    for (qint64 i = 0; i < frames; ++i)
        end += qint64(source.le(table + 4 * i, 4));
    if (end > source.size())
        return damaged(why, QStringLiteral("its TrueAudio frames run past its end"));
    return layout("TrueAudio", {{start, end}});
}

Layout containerLayout(const ByteSource& source, QString* why, const ZORAudioDataLayout* earlier, bool* unknown,
                       bool* marksLeft)
{
    const qint64 size = source.size();
    if (source.has(0, "RIFF") && source.has(8, "WAVE"))
        return chunkLayout(source, "WAV", "data", false, why);
    if (source.has(0, "FORM") && (source.has(8, "AIFF") || source.has(8, "AIFC")))
        return chunkLayout(source, "AIFF", "SSND", true, why);
    if (source.has(0, "OggS"))
        return oggLayout(source, why);
    if (source.bytes(0, 16) == AsfHeader)
        return asfLayout(source, why);
    if (source.has(4, "ftyp"))
        return mp4Layout(source, why);
    const qint64 start = std::min(afterID3v2(source, 0), size);
    if (source.has(start, "fLaC"))
        return flacLayout(source, start, why);
    if (source.has(start, "MAC "))
        return apeLayout(source, start, why);
    if (source.has(start, "MPCK"))
        return musepackLayout(source, start, why);
    if (source.has(start, "MP+"))
        return toTrailingTags(source, "Musepack", start, why);
    if (source.has(start, "TTA1"))
        return trueAudioLayout(source, start, why);
    Layout found = mpegLayout(source, afterLeadingAPE(source, start), why, earlier, marksLeft);
    *unknown = !found;
    return found;
}

} // namespace

std::optional<ZORAudioDataLayout> ZORAudioDataLayout::of(int fd, qint64 size, QString* why,
                                                         const ZORAudioDataLayout* earlier, bool* unknown,
                                                         bool* marksLeft)
{
    ZORFileIO::ReadWindow window(fd, size);
    return of(window, why, earlier, unknown, marksLeft);
}

std::optional<ZORAudioDataLayout> ZORAudioDataLayout::of(ZORFileIO::ReadWindow& window, QString* why,
                                                         const ZORAudioDataLayout* earlier, bool* unknown,
                                                         bool* marksLeft)
{
    const ByteSource source(window);
    const qint64 size = source.size();
    bool foundNone = false;
    if (marksLeft)
        *marksLeft = false;
    Layout found = containerLayout(source, why, earlier, &foundNone, marksLeft);
    if (unknown)
        *unknown = foundNone;
    // However a damaged header sums up, each run of audio must lie in the file, or nothing
    // would be held against it.
    const bool inFile = !found || std::all_of(found->audio.begin(), found->audio.end(), [size](const Range& range) {
        return range.start >= 0 && range.start <= range.end && range.end <= size;
    });
    if (!inFile)
        return damaged(why, QStringLiteral("its audio data does not lie within it"));
    return found;
}

std::optional<ZORAudioDataLayout::MpegStream> ZORAudioDataLayout::mpegStreamAfterTag(const Reader& read)
{
    // Read a window at a time: enough for a few frames, and for zero padding up to the limit
    // of the junk players skip. Most streams show their first frames in a much smaller one.
    constexpr qint64 Window = 64 << 10;
    constexpr qint64 FirstWindow = 16 << 10;
    qint64 start = ZORID3v2Extent::length(read(0, ZORID3v2Extent::HeaderSize));
    // An APE tag with a header, as some muxers put one before the audio.
    const QByteArray ape = read(start, 32);
    if (ape.startsWith("APETAGEX") && ape.size() == 32 && (quint8(ape.at(23)) & 0x20))
        start += 32 + qint64(qFromLittleEndian<quint32>(ape.constData() + 12));
    // Without zero padding, as most files are, the window read first is the one searched.
    QByteArray bytes = read(start, FirstWindow);
    for (qint64 skipped = 0; skipped < MpegSearchLimit;) {
        qsizetype count = 0;
        while (count < bytes.size() && bytes.at(count) == '\0')
            ++count;
        if (count == 0)
            break;
        const bool goesOn = count == bytes.size() && bytes.size() >= FirstWindow;
        start += count;
        skipped += count;
        bytes = read(start, Window);
        if (!goesOn)
            break;
    }
    int freeBase = 0;
    // Long or free-format frames may need the whole window: the first one counts only where
    // all the frames looked at lie within it, or it ends with the file.
    qint64 framesEnd = 0;
    if (bytes.size() == FirstWindow
        && !(startsMpegStream(MemorySource(bytes), 0, &freeBase, &framesEnd) && framesEnd < bytes.size()))
        bytes = read(start, Window);
    const MemorySource source(bytes);
    if (!startsMpegStream(source, 0, &freeBase))
        return std::nullopt;
    const quint8* header = source.at(0, 4);
    return MpegStream{start, mpegSampleRate(header[1], header[2]), (header[3] >> 6) == 3 ? 1 : 2};
}

bool ZORAudioDataLayout::stillHoldsItsFrames(int fd, qint64 size) const
{
    if (container != QLatin1String("MPEG") || audio.size() != 1)
        return false;
    const ByteSource source(fd, size);
    int freeBase = 0;
    const qint64 start = audio.first().start;
    const std::optional<MpegFrame> first
        = startsMpegStream(source, start, &freeBase) ? mpegFrameAt(source, start, freeBase) : std::nullopt;
    return first && audio.first().end <= size && stillHoldsMarks(source, *this, first->kind, freeBase);
}

#include "engine/save/ZORNestingLimit.h"

#include "engine/save/ZORStreamBytes.h"

#include <taglib/id3v2tag.h>
#include <taglib/tfile.h>
#include <taglib/tiostream.h>
#include <taglib/unknownframe.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <iterator>
#include <string_view>
#include <vector>

namespace {

using TagLib::ByteVector;
using FrameHeader = ZORNestingLimit::FrameHeader;

// The count bytes at data as one big-endian number.
quint64 bigEndian(const char* data, int count)
{
    quint64 value = 0;
    for (int i = 0; i < count; ++i)
        value = value << 8 | quint8(data[i]);
    return value;
}

// ---- MP4

// The atoms TagLib's MP4 reader descends into.
bool isMp4Container(const char* name)
{
    static const char* const Containers[] = {"moov", "udta", "mdia", "meta", "ilst", "stbl",
                                             "minf", "moof", "traf", "trak", "stsd"};
    return std::any_of(std::begin(Containers), std::end(Containers),
                       [name](const char* container) { return std::memcmp(name, container, 4) == 0; });
}

// Where the children of a container atom whose header ends at offset begin: a meta atom
// that is a full atom has its version and flags first, a sample description its count.
template <class Bytes> long mp4ChildrenStart(Bytes& bytesAt, const char* name, long offset)
{
    if (std::memcmp(name, "stsd", 4) == 0)
        return offset + 8;
    if (std::memcmp(name, "meta", 4) != 0)
        return offset;
    static const char* const FirstChildren[] = {"hdlr", "ilst", "mhdr", "ctry", "lang"};
    // TagLib compares what it read, however short, with each name.
    const char* next = bytesAt(offset, 8);
    const bool child = next
        && std::any_of(std::begin(FirstChildren), std::end(FirstChildren),
                       [next](const char* name) { return std::memcmp(next + 4, name, 4) == 0; });
    return child ? offset : offset + 4;
}

// ---- RIFF and AIFF

bool isValidChunkName(const ByteVector& name)
{
    if (name.size() != 4)
        return false;
    for (const char c : name) {
        if (quint8(c) < 32 || quint8(c) > 127)
            return false;
    }
    return true;
}

// A TagLib file over a stream, so that a tag can be read from it alone.
class StreamFile : public TagLib::File {
public:
    explicit StreamFile(TagLib::IOStream* stream) : TagLib::File(stream) {}
    TagLib::Tag* tag() const override { return nullptr; }
    TagLib::AudioProperties* audioProperties() const override { return nullptr; }
    bool save() override { return false; }
};

// ---- ID3v2 chapter frames

bool isChapterFrame(const ByteVector& id)
{
    return id == "CHAP" || id == "CTOC";
}

// The position after the Latin-1 string that starts at position, as TagLib reads it: a string
// without its terminator is read as empty, and the position stays.
int afterString(const ByteVector& fields, int position)
{
    const int end = fields.find(ByteVector(1, '\0'), (unsigned int)position);
    return end < position ? position : end + 1;
}

// Where the frames embedded in the fields of a chapter or table-of-contents frame begin, as
// TagLib reads them; -1 where it reads none.
int embeddedFramesStart(const ByteVector& fields, bool tableOfContents)
{
    const int size = int(fields.size());
    if (size < (tableOfContents ? 6 : 18))
        return -1;
    int position = afterString(fields, 0);
    if (!tableOfContents)
        return position + 16;
    if (position + 2 > size)
        return -1;
    const int entries = quint8(fields.at((unsigned int)position + 1));
    position += 2;
    for (int i = 0; i < entries; ++i)
        position = afterString(fields, position);
    return position;
}

// Walks the atoms of a file of length bytes; bytesAt(offset, count) answers the count bytes at
// offset, or null where they do not all lie in the file.
template <class Bytes> std::optional<QString> mp4Walk(long length, Bytes&& bytesAt)
{
    // The ends of the containers the walk is in, outermost first. TagLib reads a container's
    // children while its position lies before the container's end, and stays where the last
    // one ended.
    std::vector<long> ends;
    for (long offset = 0;;) {
        if (ends.empty() ? offset + 8 > length : offset >= ends.back()) {
            if (ends.empty())
                return std::nullopt;
            ends.pop_back();
            continue;
        }
        const char* header = bytesAt(offset, 8);
        // Where TagLib finds no whole atom it stops reading the file.
        if (!header)
            return std::nullopt;
        char name[4];
        std::memcpy(name, header + 4, 4);
        long size = long(bigEndian(header, 4));
        long headerSize = 8;
        if (size == 0) {
            size = length - offset;
        } else if (size == 1) {
            const char* longSize = bytesAt(offset + 8, 8);
            if (!longSize)
                return std::nullopt;
            const quint64 wide = bigEndian(longSize, 8);
            if (wide > quint64(LONG_MAX))
                return std::nullopt;
            size = long(wide);
            headerSize = 16;
        }
        if (size < 8)
            return std::nullopt;
        // An atom running past the end of the file ends the walk there all the same; cut
        // short, its end cannot overflow.
        size = std::min(size, length - offset + 8);
        if (!isMp4Container(name)) {
            offset += size;
            continue;
        }
        if (ends.size() >= size_t(ZORNestingLimit::MaxDepth))
            return ZORNestingLimit::tooDeep("MP4 atoms");
        ends.push_back(offset + size);
        offset = mp4ChildrenStart(bytesAt, name, offset + headerSize);
    }
}

// Whether the ID3v2 tag at offset may hold a chapter frame. A frame's identifier stands in
// the tag's bytes as they are, whatever unsynchronisation does to the rest, so a tag whose
// bytes spell neither identifier holds none, and need not be parsed to see that. Every byte
// TagLib may take for the tag is looked at, a block at a time.
bool mayHoldChapters(TagLib::IOStream* stream, long offset, long length)
{
    constexpr long Block = 64 << 10;
    constexpr long HeaderAndFooter = 20;
    constexpr long Overlap = 3; // an identifier across two blocks
    stream->seek(offset);
    const ByteVector header = stream->readBlock(10);
    if (header.size() < 10)
        return true;
    // TagLib reads a size that is not sync-safe as a plain number, which is never smaller.
    const long end = long(std::min<long long>(length, (long long)offset + HeaderAndFooter + header.toUInt(6, true)));
    for (long at = offset; at < end; at += Block - Overlap) {
        stream->seek(at);
        const ByteVector block = stream->readBlock((unsigned long)std::min(Block, end - at));
        const std::string_view bytes(block.data(), block.size());
        if (bytes.find("CHAP") != std::string_view::npos || bytes.find("CTOC") != std::string_view::npos)
            return true;
        if (long(block.size()) < std::min(Block, end - at))
            return true;
    }
    return false;
}

std::optional<QString> riffWalk(TagLib::IOStream* stream, bool bigEndian)
{
    const long length = stream->length();
    for (long offset = 12; offset + 8 <= length;) {
        stream->seek(offset);
        const ByteVector name = stream->readBlock(4);
        const unsigned int size = stream->readBlock(4).toUInt(bigEndian);
        if (!isValidChunkName(name) || (long long)offset + 8 + size > length)
            return std::nullopt;
        if ((name == "ID3 " || name == "id3 ") && mayHoldChapters(stream, offset + 8, length)) {
            ZORNestingLimit::ChapterProbe probe;
            StreamFile file(stream);
            const TagLib::ID3v2::Tag tag(&file, offset + 8, &probe);
            if (std::optional<QString> damage = probe.damageOf(&tag))
                return damage;
        }
        offset += 8 + long(size);
        // An odd chunk is padded by a zero byte, or by any byte a valid chunk name follows.
        if (offset & 1) {
            stream->seek(offset);
            const ByteVector padding = stream->readBlock(1);
            if (padding.size() == 1 && (padding[0] == '\0' || isValidChunkName(stream->readBlock(4))))
                ++offset;
        }
    }
    return std::nullopt;
}

} // namespace

QString ZORNestingLimit::tooDeep(const char* what)
{
    return QStringLiteral("its %1 nest more than %2 levels deep").arg(QLatin1String(what)).arg(MaxDepth);
}

std::optional<QString> ZORNestingLimit::mp4Damage(TagLib::IOStream* stream)
{
    // A stream that did not open is the reader's to report.
    if (!stream->isOpen())
        return std::nullopt;
    auto* reads = dynamic_cast<ZORPositionedReads*>(stream);
    ByteVector held;
    std::optional<QString> damage = mp4Walk(stream->length(), [&](long offset, unsigned int count) -> const char* {
        // Looked at in place where the stream lets it, without a block of its own.
        if (const char* bytes = reads ? reads->peek(offset, count) : nullptr)
            return bytes;
        stream->seek(offset);
        held = stream->readBlock(count);
        return held.size() == count ? held.data() : nullptr;
    });
    stream->seek(0);
    return damage;
}

std::optional<QString> ZORNestingLimit::riffDamage(TagLib::IOStream* stream, bool bigEndian)
{
    if (!stream->isOpen())
        return std::nullopt;
    std::optional<QString> damage = riffWalk(stream, bigEndian);
    stream->seek(0);
    return damage;
}

ZORNestingLimit::ChapterProbe::ChapterProbe() = default;

ZORNestingLimit::ChapterProbe::~ChapterProbe() = default;

bool ZORNestingLimit::ChapterProbe::updateFrame(FrameHeader* header) const
{
    if (!FrameFactory::updateFrame(header))
        return false;
    if (!isChapterFrame(header->frameID()))
        return true;
    m_sawChapters = true;
    return false;
}

std::optional<QString> ZORNestingLimit::ChapterProbe::damageOf(const TagLib::ID3v2::Tag* tag) const
{
    if (!tag || !m_sawChapters)
        return std::nullopt;
    struct Pending {
        ByteVector fields;
        bool tableOfContents;
        int depth;
    };
    // The chapter frames left to walk; each is read as an unknown frame, whose data are its
    // decoded fields, and walked as TagLib walks the frames embedded in it.
    std::vector<Pending> pending;
    const auto add = [&pending](const TagLib::ID3v2::Frame* frame, int depth) {
        const auto* unparsed = dynamic_cast<const TagLib::ID3v2::UnknownFrame*>(frame);
        if (unparsed && isChapterFrame(frame->frameID()))
            pending.push_back({unparsed->data(), frame->frameID() == "CTOC", depth});
    };
    for (const TagLib::ID3v2::Frame* frame : tag->frameList())
        add(frame, 1);
    const TagLib::ID3v2::Header* tagHeader = tag->header();
    while (!pending.empty()) {
        Pending chapter = std::move(pending.back());
        pending.pop_back();
        const int start = embeddedFramesStart(chapter.fields, chapter.tableOfContents);
        if (start < 0)
            continue;
        const long long end = (long long)chapter.fields.size() - start - FrameHeader::size();
        for (long long at = 0; at < end;) {
            const std::unique_ptr<TagLib::ID3v2::Frame> frame(
                createFrame(chapter.fields.mid((unsigned int)(start + at)), tagHeader));
            if (!frame || frame->size() == 0)
                break;
            at += frame->size() + FrameHeader::size();
            if (isChapterFrame(frame->frameID()) && chapter.depth >= MaxDepth)
                return tooDeep("ID3v2 chapter frames");
            add(frame.get(), chapter.depth + 1);
        }
    }
    return std::nullopt;
}

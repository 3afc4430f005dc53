/*
 * Tells the kind of a file from a block of up to 512 bytes at its start, or right behind an ID3v2
 * tag when it begins with one. ofStream() does the reading and skipping, ofHead() the deciding:
 * Ogg and MP4 first, through helpers that look further inside, then the table of fixed signatures,
 * and last the MPEG frame test. A kind that is recognised but that no class edits comes without a
 * file type.
 */
#include "engine/ZORContentKind.h"

#include "engine/ZORAudioFile.h"
#include "engine/save/ZORID3v2Extent.h"

#include <taglib/tiostream.h>

#include <array>

namespace {

// Enough for every signature below, the first Ogg page's header packet included.
constexpr qint64 kHeadBytes = 512;

struct Signature {
    // At 8 the mark stands behind the outer container's name and size, which are not checked.
    qsizetype offset;
    // A view of a string literal, so it stays valid without a copy.
    QByteArrayView bytes;
    const char* phrase;
    std::optional<qint32> fileType;
};

// Tried in order; the first whose bytes stand at their offset names the content.
const std::array<Signature, 16>& signatures()
{
    // Several rows may share a file type. Matroska has ZORFileTypeTrueAudio because the extension
    // table puts mkv in that class's row.
    static const std::array<Signature, 16> table{{
        {0, "fLaC", "a FLAC file", ZORFileTypeFLAC},
        {0, "MAC ", "a Monkey's Audio file", ZORFileTypeAPE},
        {0, "MPCK", "a Musepack file", ZORFileTypeMPC},
        {0, "MP+", "a Musepack file", ZORFileTypeMPC},
        {0, "TTA1", "a TrueAudio file", ZORFileTypeTrueAudio},
        {8, "WAVE", "a WAV file", ZORFileTypeWAV},
        {8, "AIFF", "an AIFF file", ZORFileTypeAIFF},
        {8, "AIFC", "an AIFF file", ZORFileTypeAIFF},
        {0, QByteArrayView("\x30\x26\xB2\x75\x8E\x66\xCF\x11", 8), "an ASF file", ZORFileTypeASF},
        {0, QByteArrayView("\x1A\x45\xDF\xA3", 4), "a Matroska file", ZORFileTypeTrueAudio},
        {0, "wvpk", "a WavPack file", std::nullopt},
        {0, "DSD ", "a DSD stream file", std::nullopt},
        {0, "FRM8", "a DSDIFF file", std::nullopt},
        {0, "caff", "a Core Audio file", std::nullopt},
        {0, "#!AMR", "an AMR file", std::nullopt},
        {0, "MThd", "a MIDI file", std::nullopt},
    }};
    return table;
}

// The first packet of the first Ogg page names the stream's codec.
std::optional<ZORContentKind> oggKind(const QByteArray& head)
{
    constexpr int kPageHeaderBytes = 27;
    // Makes sure that byte 26 exists before it is read below.
    if (head.size() <= kPageHeaderBytes)
        return std::nullopt;
    // Byte 26 counts the entries of the segment table between the page header and the packet: with
    // one entry the packet starts at 28, with two at 29. The cast keeps counts above 127 from
    // turning negative.
    const QByteArray packet = head.mid(kPageHeaderBytes + static_cast<unsigned char>(head.at(26)));
    struct Codec {
        QByteArrayView start;
        const char* phrase;
        std::optional<qint32> fileType;
    };
    // "FLAC" is a literal of its own because its F would otherwise be read as one more hex digit
    // of the escape before it.
    static const Codec codecs[] = {
        {"\x01vorbis", "an Ogg Vorbis file", ZORFileTypeOgg},
        {"Speex   ", "an Ogg Speex file", ZORFileTypeOgg},
        {"\x7F" "FLAC", "an Ogg FLAC file", ZORFileTypeOgg},
        {"OpusHead", "an Ogg Opus file", std::nullopt},
        {"\x80theora", "an Ogg Theora video", std::nullopt},
    };
    for (const Codec& codec : codecs) {
        if (packet.startsWith(codec.start))
            return ZORContentKind{QString::fromLatin1(codec.phrase), codec.fileType};
    }
    // ofHead() passes this on as it is: Ogg content with another codec is not tried against the
    // signatures.
    return std::nullopt;
}

// The MP4 family by its major brand.
ZORContentKind mp4Kind(const QByteArray& head)
{
    // The brand follows the four size bytes and "ftyp", so it lies at bytes 8 to 11. "3gp5" gives
    // a 3GPP file, "M4A " the plain MP4 phrase.
    const QByteArray brand = head.mid(8, 4);
    if (brand == "qt  ")
        return {QStringLiteral("a QuickTime movie"), ZORFileTypeMP4};
    if (brand.startsWith("3gp"))
        return {QStringLiteral("a 3GPP file"), ZORFileTypeMP4};
    return {QStringLiteral("an MP4 file"), ZORFileTypeMP4};
}

// MPEG audio starts with a frame sync and a layer other than the reserved one.
bool isMpegFrame(const QByteArray& head)
{
    // The bytes FF FB pass: the top three bits of FB are set and its layer bits are 01. FF F1
    // fails, its layer bits being 00, which keeps out AAC in ADTS frames.
    return head.size() >= 2 && static_cast<unsigned char>(head.at(0)) == 0xFF
        && (static_cast<unsigned char>(head.at(1)) & 0xE0) == 0xE0 && (static_cast<unsigned char>(head.at(1)) & 0x06) != 0;
}

} // namespace

std::optional<ZORContentKind> ZORContentKind::ofHead(const QByteArray& head)
{
    if (head.startsWith("OggS"))
        return oggKind(head);
    if (head.mid(4, 4) == "ftyp")
        return mp4Kind(head);
    for (const Signature& signature : signatures()) {
        // A head shorter than the offset leaves an empty rest, which matches no signature.
        if (head.mid(signature.offset).startsWith(signature.bytes))
            return ZORContentKind{QString::fromLatin1(signature.phrase), signature.fileType};
    }
    // Two bytes are the weakest mark of all, so they are tried only when nothing else matched.
    if (isMpegFrame(head))
        return ZORContentKind{QStringLiteral("an MPEG audio file"), ZORFileTypeMPEG};
    return std::nullopt;
}

std::optional<ZORContentKind> ZORContentKind::ofStream(TagLib::IOStream* stream)
{
    const auto headAt = [stream](qint64 offset) {
        stream->seek(offset);
        const TagLib::ByteVector bytes = stream->readBlock(kHeadBytes);
        return QByteArray(bytes.data(), bytes.size());
    };
    const QByteArray head = headAt(0);
    std::optional<ZORContentKind> kind;
    // One tag is skipped, not a series. When the tag reaches to the end of the file the second
    // block is empty, and the MPEG fallback answers.
    if (ZORID3v2Extent::isHeader(head)) {
        // A tag put before other content.
        // Whatever follows the tag, a tag of this kind is what MPEG files carry.
        kind = ofHead(headAt(ZORID3v2Extent::length(head)))
                   .value_or(ZORContentKind{QStringLiteral("an MPEG audio file"), ZORFileTypeMPEG});
    } else {
        kind = ofHead(head);
    }
    stream->seek(0);
    return kind;
}

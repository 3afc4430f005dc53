/*
 * Builds tags and MPEG frames as raw bytes, so that a test can lay out a file by joining the
 * pieces. Size fields are computed from the content given, while fixed-width fields are padded or
 * cut to fit. The audio comes from a fixture on disk, and the free-format variant is made by
 * rewriting those frames one header at a time.
 */
#include "tests/engine/Mp3LayoutBytes.h"

#include "tests/common/TestSupport.h"

#include <QStringEncoder>
#include <QtEndian>

#include <gtest/gtest.h>

namespace mp3layout {

namespace {

// APE tags store their numbers lowest byte first, unlike ID3v2.
QByteArray le32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// Pads with NULs and, through the last argument, cuts longer text, so the width holds for every
// input.
QByteArray field(const QByteArray& text, int width) { return text.leftJustified(width, '\0', true); }

} // namespace

// 300 becomes 00 00 02 2C: 2 * 128 + 44. Bits above the 28th are lost, so 268435455 is the largest
// value.
QByteArray syncSafe(quint32 value)
{
    QByteArray bytes;
    for (int shift = 21; shift >= 0; shift -= 7)
        bytes.append(char((value >> shift) & 0x7F));
    return bytes;
}

// The last 128 bytes are the fixture's ID3v1 tag, the only tag it has.
QByteArray audio()
{
    return testsupport::readBytes(testsupport::fixturePath(QStringLiteral("mp3-id3v1.mp3"))).chopped(128);
}

QByteArray freeFormatAudio()
{
    // The committed frames are MPEG-2 Layer III: 72 bytes a kilobit per second and sample.
    static constexpr int Bitrates[] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    static constexpr int Rates[] = {22050, 24000, 16000};
    QByteArray frames = audio();
    // The header's third byte holds the bitrate index, the rate index and the padding bit. For
    // 0x80 that is 64 kbit/s at 22050 Hz: 72 * 64000 / 22050 = 208 bytes, or 209 with padding.
    // Bitrate index 15 and rate index 3 lie outside the tables and must not occur.
    const auto lengthAt = [&frames](qsizetype at) {
        const quint8 bits = quint8(frames.at(at + 2));
        return 72 * Bitrates[bits >> 4] * 1000 / Rates[(bits >> 2) & 3] + ((bits >> 1) & 1);
    };
    // The first frame is the stream's information frame, of a bitrate of its own.
    frames.remove(0, lengthAt(0));
    for (qsizetype at = 0; at + 4 <= frames.size();) {
        const quint8 bits = quint8(frames.at(at + 2));
        EXPECT_EQ(quint8(frames.at(at)), 0xFF);
        EXPECT_EQ(quint8(frames.at(at + 1)), 0xF3);
        // Has to be taken before the bitrate bits are cleared: index 0 gives a length of 0 without
        // padding, and the loop would stand still.
        const int length = lengthAt(at);
        frames[at + 2] = char(bits & 0x0F);
        at += length;
    }
    return frames;
}

// The leading zero byte says Latin-1. The size counts it but not the 10-byte frame header, and is
// a plain big-endian number in this version.
QByteArray textFrame23(const char* id, const QByteArray& text)
{
    const QByteArray body = '\0' + text;
    QByteArray size(4, '\0');
    qToBigEndian(quint32(body.size()), size.data());
    return QByteArray(id) + size + QByteArray(2, '\0') + body;
}

QByteArray id3v23(const QByteArray& frames, char flags)
{
    return QByteArray("ID3\x03\x00", 5) + flags + syncSafe(quint32(frames.size())) + frames;
}

// The byte 3 says UTF-8. Sizes are sync-safe in ID3v2.4, which differs from 128 bytes on: 00 00 01
// 00, not 00 00 00 80.
QByteArray textFrame(const char* id, const QString& text)
{
    const QByteArray body = '\x03' + text.toUtf8();
    return QByteArray(id) + syncSafe(quint32(body.size())) + QByteArray(2, '\0') + body;
}

QByteArray id3v24(const QByteArray& frames)
{
    return QByteArray("ID3\x04\x00\x00", 6) + syncSafe(quint32(frames.size())) + frames;
}

QByteArray apeTag(const std::vector<std::pair<const char*, QByteArray>>& items)
{
    QByteArray body;
    for (const auto& [key, value] : items)
        body += le32(quint32(value.size())) + le32(0) + QByteArray(key) + '\0' + value;
    // The size counts the items and the 32-byte footer but not the header, so the whole tag is 32
    // bytes longer than it says.
    const auto frame = [&](quint32 flags) {
        return QByteArray("APETAGEX") + le32(2000) + le32(quint32(body.size() + 32)) + le32(quint32(items.size()))
            + le32(flags) + QByteArray(8, '\0');
    };
    // The header says it is one, and both say the tag has a header.
    return frame(0xA0000000u) + body + frame(0x80000000u);
}

// 3 + 3 * 30 + 4 + 28 + 3 = 128 bytes. The zero after the comment marks the next byte as a track
// number.
QByteArray id3v1(const QByteArray& title, const QByteArray& artist, const QByteArray& album, const QByteArray& year)
{
    return "TAG" + field(title, 30) + field(artist, 30) + field(album, 30) + field(year, 4) + field("Comment", 28)
        + QByteArray("\0\x05\x0C", 3);
}

QByteArray enhancedBlock()
{
    return "TAG+" + field(" and the rest of it", 60) + field("", 60) + field("", 60) + '\0' + field("Chillout", 30)
        + "000:00" + "003:00";
}

// A comment of 29 or 30 bytes fills the places where ID3v1.1 keeps its zero and track.
QByteArray id3v10(const QByteArray& title, const QByteArray& comment)
{
    return "TAG" + field(title, 30) + field("V1 Artist", 30) + field("V1 Album", 30) + "1337" + field(comment, 30)
        + '\xFF';
}

// The six-digit size covers LYRICSBEGIN and the fields, not itself or the end mark. The default
// block gives 11 + 10 + 20, so "000041".
QByteArray lyrics3v2Block(const std::vector<std::pair<const char*, QByteArray>>& fields)
{
    QByteArray content = "LYRICSBEGIN";
    for (const auto& [name, value] : fields)
        content += name + QByteArray::number(value.size()).rightJustified(5, '0') + value;
    return content + QByteArray::number(content.size()).rightJustified(6, '0') + "LYRICS200";
}

QByteArray lyrics3v2Block() { return lyrics3v2Block({{"IND", "10"}, {"LYR", "Hello lyrics"}}); }

// A character the encoding lacks is reported here, or the test would go on with a replacement.
QByteArray encoded(const char* encoding, const QString& text)
{
    QStringEncoder encoder(encoding);
    const QByteArray bytes = encoder.encode(text);
    EXPECT_FALSE(encoder.hasError()) << encoding;
    return bytes;
}

} // namespace mp3layout

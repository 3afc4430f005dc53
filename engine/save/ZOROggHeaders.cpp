/*
 * Reads an Ogg file page by page, joins the segments back into packets and returns those completed
 * before the first page whose granule position marks audio. A page's size and checksum are tested
 * before its segments are used, and the first failure ends the read with a reason. The first
 * page's serial number picks the stream; pages with another serial are still checked but add no
 * packets. Two such lists, from before and after a tag write, can then be compared packet by
 * packet.
 */
#include "engine/save/ZOROggHeaders.h"

#include <array>

namespace {

constexpr qint64 PageHeader = 27;
constexpr quint8 Continued = 0x01;
constexpr quint8 FirstPage = 0x02;

// Ogg's CRC-32 works from the high bit down, starts at zero and inverts nothing at the end, so the
// reflected CRC-32 that zlib computes gives other values. The table is built on the first call and
// kept.
quint32 pageChecksum(const QByteArray& page)
{
    static const std::array<quint32, 256> Table = [] {
        std::array<quint32, 256> table{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 value = i << 24;
            for (int bit = 0; bit < 8; ++bit)
                value = (value & 0x80000000u) ? (value << 1) ^ 0x04C11DB7u : value << 1;
            table[i] = value;
        }
        return table;
    }();
    quint32 crc = 0;
    for (qsizetype i = 0; i < page.size(); ++i) {
        // The checksum field counts as zeros.
        const quint8 byte = i >= 22 && i < 26 ? 0 : quint8(page[i]);
        crc = (crc << 8) ^ Table[((crc >> 24) ^ byte) & 0xFF];
    }
    return crc;
}

quint64 littleEndian(const QByteArray& bytes, qsizetype at, int width)
{
    quint64 value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = value << 8 | quint8(bytes[at + i]);
    return value;
}

std::optional<QList<QByteArray>> broken(QString* why, const QString& reason)
{
    if (why)
        *why = reason;
    return std::nullopt;
}

} // namespace

namespace ZOROggHeaders {

std::optional<QList<QByteArray>> read(const Reader& reader, qint64 size, QString* why)
{
    QList<QByteArray> packets;
    QByteArray packet;
    bool open = false; // a packet goes on onto the next page of the stream
    std::optional<quint32> serial;
    // Only a return leaves this loop. The offset grows by at least 27 a turn, so a file that ends
    // before an audio page is reported as having a page that is not whole.
    for (qint64 offset = 0;;) {
        QByteArray page(PageHeader, Qt::Uninitialized);
        if (offset + PageHeader > size || reader(offset, page.data(), PageHeader) != PageHeader || !page.startsWith("OggS"))
            return broken(why, QStringLiteral("the page at byte %1 is not whole").arg(offset));
        const int segments = quint8(page[26]);
        page.resize(PageHeader + segments);
        if (reader(offset + PageHeader, page.data() + PageHeader, segments) != segments)
            return broken(why, QStringLiteral("the page at byte %1 is not whole").arg(offset));
        // A page has at most 255 segments of at most 255 bytes, so the payload cannot pass 65025.
        qint64 payload = 0;
        for (int i = 0; i < segments; ++i)
            payload += quint8(page[PageHeader + i]);
        const qint64 body = page.size();
        page.resize(body + payload);
        if (offset + page.size() > size || reader(offset + body, page.data() + body, payload) != payload)
            return broken(why, QStringLiteral("the page at byte %1 runs past the end").arg(offset));
        if (pageChecksum(page) != quint32(littleEndian(page, 22, 4)))
            return broken(why, QStringLiteral("the page at byte %1 has a wrong checksum").arg(offset));
        const quint8 flags = quint8(page[5]);
        const quint64 granule = littleEndian(page, 6, 8);
        const quint32 pageSerial = quint32(littleEndian(page, 14, 4));
        if (!serial) {
            if (!(flags & FirstPage))
                return broken(why, QStringLiteral("the stream does not start with its first page"));
            serial = pageSerial;
        }
        // The first page with a granule position holds audio: the headers end before it.
        const bool audio = granule != 0 && granule != ~quint64(0);
        if (pageSerial == *serial && audio) {
            if (open)
                return broken(why, QStringLiteral("a header packet runs into the audio pages"));
            if (packets.isEmpty())
                return broken(why, QStringLiteral("the stream has no header packets"));
            return packets;
        }
        if (pageSerial == *serial) {
            // The flag has to agree both ways: an open packet needs a continued page, and a
            // continued page needs an open packet.
            if (bool(flags & Continued) != open)
                return broken(why, QStringLiteral("the page at byte %1 does not go on with the packet before it").arg(offset));
            qint64 at = body;
            for (int i = 0; i < segments; ++i) {
                const int lacing = quint8(page[PageHeader + i]);
                packet.append(page.constData() + at, lacing);
                at += lacing;
                // A lacing value of 255 means the packet goes on, a smaller one ends it: 300 bytes
                // are laced 255, 45, and 510 bytes 255, 255, 0, where the zero closes the packet.
                open = lacing == 255;
                if (!open) {
                    packets.append(packet);
                    packet.clear();
                }
            }
        }
        offset += page.size();
    }
}

bool keepAllButTheComment(const QList<QByteArray>& before, const QList<QByteArray>& after)
{
    if (before.size() != after.size() || before.size() < 2)
        return false;
    for (qsizetype i = 0; i < before.size(); ++i) {
        if (i != 1 && before[i] != after[i])
            return false;
    }
    // The comment packet's kind: Vorbis and Theora name it after a type byte, Opus in eight
    // bytes; FLAC's first byte is its metadata block's type.
    struct Kind {
        const char* identification;
        qsizetype comment;
    };
    static constexpr Kind Kinds[] = {{"\x01vorbis", 7}, {"\x80theora", 7}, {"OpusHead", 8}, {"Speex   ", 0}};
    // One byte is compared when the identification packet matches no kind below. Speex's mark of 0
    // compares nothing, so any comment packet passes.
    qsizetype mark = 1;
    for (const Kind& kind : Kinds) {
        if (before[0].startsWith(kind.identification))
            mark = kind.comment;
    }
    return after[1].size() >= mark && before[1].left(mark) == after[1].left(mark);
}

} // namespace ZOROggHeaders

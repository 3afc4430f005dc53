/*
 * Parses the header of an ASF file directly from bytes supplied by a reader callback. of() checks
 * the header object and lists the objects inside it, with their place and size; the other methods
 * search that list and fetch the contents on demand. The callback is kept for this, so it must
 * remain usable as long as the header is queried. Declared lengths are checked against the bytes
 * at hand, so parsing stops or clips where they do not fit.
 */
#include "engine/ZORASFHeader.h"

#include <QStringDecoder>
#include <QtEndian>

#include <algorithm>

namespace {

// The length 16 is passed explicitly because the identifiers can contain zero bytes, at which a
// plain C string would end. They are compared as raw bytes in file order.
const QByteArray HeaderGuid("\x30\x26\xb2\x75\x8e\x66\xcf\x11\xa6\xd9\x00\xaa\x00\x62\xce\x6c", 16);
const QByteArray ContentDescriptionGuid("\x33\x26\xb2\x75\x8e\x66\xcf\x11\xa6\xd9\x00\xaa\x00\x62\xce\x6c", 16);
const QByteArray ExtendedContentGuid("\x40\xa4\xd0\xd2\x07\xe3\xd2\x11\x97\xf0\x00\xa0\xc9\x5e\xa8\x50", 16);
const QByteArray HeaderExtensionGuid("\xb5\x03\xbf\x5f\x2e\xa9\xcf\x11\x8e\xe3\x00\xc0\x0c\x20\x53\x65", 16);
const QByteArray MetadataGuid("\xea\xcb\xf8\xc5\xaf\x5b\x77\x48\x84\x67\xaa\x8c\x44\xfa\x4c\xca", 16);
const QByteArray MetadataLibraryGuid("\x94\x1c\x23\x44\x98\x94\xd1\x49\xa1\x41\x1d\x13\x4e\x45\x70\x54", 16);
const QByteArray StreamPropertiesGuid("\x91\x07\xdc\xb7\xb7\xa9\xcf\x11\x8e\xe6\x00\xc0\x0c\x20\x53\x65", 16);
const QByteArray AudioMediaGuid("\x40\x9e\x69\xf8\x4d\x5b\xcf\x11\xa8\xfd\x00\x80\x5f\x5c\x44\x2b", 16);

// A 16-byte identifier and an 8-byte size, which counts these 24 bytes as well.
constexpr qsizetype ObjectHeaderBytes = 24;
constexpr qsizetype HeaderObjectBytes = 30;
// Reserved GUID and word, and the data size, before the extension's own objects.
constexpr qsizetype ExtensionDataAt = ObjectHeaderBytes + 22;
// A header larger than this, or declaring more objects, is taken for damaged.
constexpr qint64 MaxHeaderBytes = 64 << 20;
constexpr int MaxObjects = 4096;

// The stream type, then the audio format (channels, sample rate, bytes a second) it holds.
constexpr qsizetype StreamTypeAt = 24;
// Offsets count from the start of the object. The 24-byte object header and 54 bytes of stream
// fields put the audio format at 78, and its two-byte format tag puts the channels at 80.
constexpr qsizetype ChannelsAt = 80;
constexpr qsizetype SampleRateAt = 82;
constexpr qsizetype BytesPerSecondAt = 86;
constexpr qsizetype AudioStreamBytes = 90;

// Reads a little-endian number from its highest byte down: 34 12 gives 0x1234. The caller must
// make sure that width bytes, at most 8, exist at that place. The cast to quint8 keeps bytes above
// 0x7F from being sign-extended.
quint64 le(const QByteArray& data, qsizetype at, int width)
{
    quint64 value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = value << 8 | quint8(data.at(at + i));
    return value;
}

QString utf16le(const QByteArray& data)
{
    // An odd last byte is half a character and is dropped, so 7 bytes are decoded as 6. Zero
    // characters at the end are cut off below; those inside the text stay.
    QString text = QStringDecoder(QStringConverter::Utf16LE).decode(data.left(data.size() & ~qsizetype(1)));
    while (text.endsWith(QChar(0)))
        text.chop(1);
    return text;
}

} // namespace

QByteArray ZORASFHeader::bytes(qint64 offset, qint64 length) const
{
    // The request is clipped to the header: with a size of 100, asking for 24 bytes at 90 gives at
    // most 10. A short read shortens the result and a failed one empties it, so callers test the
    // size they receive.
    if (offset < 0 || length <= 0 || offset >= m_size)
        return {};
    QByteArray data(qsizetype(std::min(length, m_size - offset)), Qt::Uninitialized);
    data.resize(qsizetype(std::max<qint64>(m_read(offset, data.data(), data.size()), 0)));
    return data;
}

std::optional<ZORASFHeader> ZORASFHeader::of(const Reader& read)
{
    QByteArray head(HeaderObjectBytes, Qt::Uninitialized);
    if (read(0, head.data(), HeaderObjectBytes) != HeaderObjectBytes || !head.startsWith(HeaderGuid))
        return std::nullopt;
    // The limits are tested on the unsigned value, so a huge size cannot turn negative in the cast
    // below.
    const quint64 size = le(head, 16, 8);
    if (size < quint64(HeaderObjectBytes) || size > quint64(MaxHeaderBytes))
        return std::nullopt;
    ZORASFHeader header;
    header.m_read = read;
    header.m_size = qint64(size);
    // The top-level objects, then those of each header extension, each list ending where an
    // object does not fit.
    QList<std::pair<qint64, qint64>> lists{{HeaderObjectBytes, header.m_size}};
    // The list grows while it is walked, as extensions append their own range. Access by index is
    // therefore needed; a reference into it could dangle after an append.
    for (qsizetype list = 0; list < lists.size(); ++list) {
        for (qint64 at = lists[list].first; at + ObjectHeaderBytes <= lists[list].second;) {
            const QByteArray objectHeader = header.bytes(at, ObjectHeaderBytes);
            if (objectHeader.size() < ObjectHeaderBytes)
                break;
            const quint64 objectSize = le(objectHeader, 16, 8);
            // The lower limit makes each step advance by at least 24 bytes, so the walk ends. The
            // upper one compares with the room left: in a list ending at 1000, an object at 900
            // may have 100 bytes but not 101. The object limit counts all lists together.
            if (objectSize < quint64(ObjectHeaderBytes) || objectSize > quint64(lists[list].second - at)
                || header.m_objects.size() >= MaxObjects)
                break;
            // The first list holds the top-level objects, so a later one means the object sits in
            // an extension.
            const Object object{objectHeader.left(16), at, qint64(objectSize), list > 0};
            if (object.guid == HeaderExtensionGuid && object.size >= ExtensionDataAt)
                lists.append({at + ExtensionDataAt, at + object.size});
            header.m_objects.append(object);
            at += object.size;
        }
    }
    return header;
}

// The result may be shorter than the object declares if the reader gave less.
QByteArray ZORASFHeader::payload(const Object& object) const
{
    return bytes(object.at + ObjectHeaderBytes, object.size - ObjectHeaderBytes);
}

std::optional<ZORASFHeader::ContentDescription> ZORASFHeader::contentDescription() const
{
    const auto object = std::find_if(m_objects.cbegin(), m_objects.cend(), [](const Object& o) {
        // The 10 bytes are the five two-byte text lengths that precede the texts.
        return !o.inExtension && o.guid == ContentDescriptionGuid && o.size >= ObjectHeaderBytes + 10;
    });
    if (object == m_objects.cend())
        return std::nullopt;
    const QByteArray data = payload(*object);
    if (data.size() < 10)
        return std::nullopt;
    ContentDescription description{object->at, {}, {}, {}};
    qsizetype text = 10;
    for (int field = 0; field < 5; ++field) {
        description.lengths[field] = quint16(le(data, 2 * field, 2));
        // A length is cut to what is left, and text moves on by the cut length, so it cannot pass
        // the end. In a 50-byte payload a first length of 60 becomes 40, and the later fields
        // become 0. The declared length is kept beside it.
        description.clamped[field] = quint16(std::min<qsizetype>(description.lengths[field], data.size() - text));
        description.texts[field] = utf16le(data.mid(text, description.clamped[field]));
        text += description.clamped[field];
    }
    return description;
}

// Collects the entries of three kinds of object in file-list order. An entry that would overrun
// its object ends that object, but the entries before it are kept.
QList<ZORASFHeader::Attribute> ZORASFHeader::attributes() const
{
    QList<Attribute> attributes;
    for (const Object& object : m_objects) {
        const bool extended = object.guid == ExtendedContentGuid;
        if (!extended && object.guid != MetadataGuid && object.guid != MetadataLibraryGuid)
            continue;
        const QByteArray data = payload(object);
        if (data.size() < 2)
            continue;
        const qsizetype end = data.size();
        qsizetype entry = 2;
        const quint64 count = le(data, 0, 2);
        for (quint64 n = 0; n < count; ++n) {
            if (extended) {
                // Name length, name, type, value length, value.
                if (entry + 2 > end)
                    break;
                // With a name of 4 bytes and a value of 6, the first entry at 2 has its type at 8,
                // value length at 10 and value at 12, and the next entry starts at 18.
                const qsizetype nameLength = qsizetype(le(data, entry, 2));
                if (entry + 6 + nameLength > end)
                    break;
                const int type = int(le(data, entry + 2 + nameLength, 2));
                const qsizetype valueLength = qsizetype(le(data, entry + 4 + nameLength, 2));
                if (entry + 6 + nameLength + valueLength > end)
                    break;
                attributes.append(
                    {utf16le(data.mid(entry + 2, nameLength)), type, data.mid(entry + 6 + nameLength, valueLength)});
                entry += 6 + nameLength + valueLength;
            } else {
                // Language and stream, name length, type, value length, name, value.
                if (entry + 12 > end)
                    break;
                const qsizetype nameLength = qsizetype(le(data, entry + 4, 2));
                const int type = int(le(data, entry + 6, 2));
                // This length has four bytes, so it is held in 64 bits; the sum tested below
                // cannot overflow, and the later narrowing is bounded by the payload's size.
                const qint64 valueLength = qint64(le(data, entry + 8, 4));
                if (entry + 12 + nameLength + valueLength > end)
                    break;
                attributes.append({utf16le(data.mid(entry + 12, nameLength)), type,
                                   data.mid(entry + 12 + nameLength, qsizetype(valueLength))});
                entry += 12 + nameLength + qsizetype(valueLength);
            }
        }
    }
    return attributes;
}

std::optional<ZORASFHeader::Audio> ZORASFHeader::firstAudio() const
{
    for (const Object& object : m_objects) {
        // Objects too short to hold the format fields are passed over, as are non-audio streams
        // below, so a video stream listed first does not hide the audio.
        if (object.inExtension || object.guid != StreamPropertiesGuid || object.size < AudioStreamBytes)
            continue;
        const QByteArray format = bytes(object.at, AudioStreamBytes);
        if (format.size() < AudioStreamBytes || format.mid(StreamTypeAt, 16) != AudioMediaGuid)
            continue;
        // Bytes a second become kilobits, rounded to the nearest: 15990 gives 127.92, and adding
        // 0.5 before the cut yields 128 instead of 127.
        return Audio{qFromLittleEndian<quint16>(format.constData() + ChannelsAt),
                     int(qFromLittleEndian<quint32>(format.constData() + SampleRateAt)),
                     int(qFromLittleEndian<quint32>(format.constData() + BytesPerSecondAt) * 8.0 / 1000.0 + 0.5)};
    }
    return std::nullopt;
}

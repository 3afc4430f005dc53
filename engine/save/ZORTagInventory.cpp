#include "engine/save/ZORTagInventory.h"

#include "engine/ZORASFHeader.h"
#include "engine/save/ZORChecksum.h"
#include "engine/save/ZORID3v2Extent.h"

#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QVarLengthArray>

#include <taglib/id3v1genres.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace {

using Family = ZORTagInventory::Family;

// No tag, packet or header object larger than this is read; its family is then left out.
constexpr qint64 MaxBlockBytes = 64 << 20;
constexpr qint64 MaxInflatedBytes = 16 << 20;
constexpr int MaxChunks = 4096;
constexpr int MaxDepth = 6;

quint32 be(QByteArrayView data, qsizetype at, int width)
{
    quint32 value = 0;
    for (int i = 0; i < width; ++i)
        value = value << 8 | quint8(data.at(at + i));
    return value;
}

quint64 le(QByteArrayView data, qsizetype at, int width)
{
    quint64 value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = value << 8 | quint8(data.at(at + i));
    return value;
}

// What QByteArray::mid() gives of the bytes, where they lie.
QByteArrayView midOf(QByteArrayView data, qsizetype pos, qsizetype length = -1)
{
    if (pos >= data.size())
        return {};
    const qsizetype available = data.size() - pos;
    return data.sliced(pos, length < 0 || length > available ? available : length);
}

quint32 syncSafeAt(QByteArrayView data, qsizetype at)
{
    quint32 value = 0;
    for (int i = 0; i < 4; ++i)
        value = value << 7 | (quint8(data.at(at + i)) & 0x7f);
    return value;
}

constexpr auto removeUnsynchronisation = &ZORTagInventory::removeUnsynchronisation;

QString withoutTrailingNuls(QString text)
{
    while (text.endsWith(QChar(0)))
        text.chop(1);
    return text;
}

// Digests are only held against those of the same save: a fast checksum serves, which a
// picture of megabytes costs little.
QByteArray digestOf(const ZORChecksum& hash)
{
    const quint64 value = hash.value();
    return QByteArray(reinterpret_cast<const char*>(&value), sizeof value);
}

// The digest of the bytes of the pieces one after the other, hashed where they lie.
QByteArray digest(char kind, std::initializer_list<QByteArrayView> pieces)
{
    ZORChecksum hash;
    hash.add(&kind, 1);
    for (const QByteArrayView piece : pieces)
        hash.add(piece.data(), piece.size());
    return digestOf(hash);
}

QByteArray digest(char kind, QByteArrayView data) { return digest(kind, {data}); }

ZORChecksum& add(ZORChecksum& hash, QByteArrayView bytes) { return hash.add(bytes.data(), bytes.size()); }

QByteArray textDigest(const QString& text)
{
    // The UTF-8 bytes go into the hash a slice at a time, each made on the stack: a text may be
    // a hundred megabytes. The encoder carries a pair of units cut by a slice's end.
    constexpr qsizetype Slice = 1024;
    char bytes[3 * Slice + 4];
    ZORChecksum hash;
    hash.add("t", 1);
    QStringEncoder encoder(QStringConverter::Utf8);
    for (qsizetype at = 0; at < text.size(); at += Slice) {
        const QStringView slice = QStringView(text).mid(at, Slice);
        Q_ASSERT(encoder.requiredSpace(slice.size()) <= qsizetype(sizeof bytes));
        hash.add(bytes, encoder.appendToBuffer(bytes, slice) - bytes);
    }
    return digestOf(hash);
}

// Latin-1 text as its UTF-8 form, which differs only in the bytes from 0x80 on.
void addLatin1AsUtf8(ZORChecksum& hash, QByteArrayView text)
{
    for (qsizetype at = 0; at < text.size();) {
        qsizetype end = at;
        while (end < text.size() && quint8(text.at(end)) < 0x80)
            ++end;
        hash.add(text.data() + at, end - at);
        for (; end < text.size() && quint8(text.at(end)) >= 0x80; ++end) {
            const quint8 byte = quint8(text.at(end));
            const char pair[] = {char(0xc0 | byte >> 6), char(0x80 | (byte & 0x3f))};
            hash.add(pair, 2);
        }
        at = end;
    }
}

// textDigest() of the text the UTF-8 bytes decode to, without the zeros that end it where
// dropTrailingNuls: valid UTF-8 is hashed where it lies, as it would be encoded again, less the
// byte order mark the decoder drops at its start.
QByteArray utf8TextDigest(QByteArrayView bytes, bool dropTrailingNuls)
{
    if (!bytes.isValidUtf8()) {
        const QString text = QString::fromUtf8(bytes);
        return textDigest(dropTrailingNuls ? withoutTrailingNuls(text) : text);
    }
    if (bytes.startsWith("\xef\xbb\xbf"))
        bytes = bytes.sliced(3);
    while (dropTrailingNuls && bytes.endsWith('\0'))
        bytes.chop(1);
    return digest('t', bytes);
}

void addLineBreaks(ZORChecksum& hash, qsizetype count)
{
    static const QByteArray Breaks(64, '\n');
    for (; count > 0; count -= Breaks.size())
        hash.add(Breaks.constData(), std::min(count, Breaks.size()));
}

QString latin1(QByteArrayView data) { return withoutTrailingNuls(QString::fromLatin1(data)); }

// ---- ID3v2

// The strings of an ID3v2 text field, each ended by a zero of the encoding's width.
QList<QByteArray> splitStrings(const QByteArray& data, int encoding, int limit = -1)
{
    const int width = encoding == 1 || encoding == 2 ? 2 : 1;
    QList<QByteArray> parts;
    qsizetype start = 0;
    for (qsizetype i = 0; i + width <= data.size(); i += width) {
        if (limit >= 0 && parts.size() == limit)
            break;
        if (data.at(i) == 0 && (width == 1 || data.at(i + 1) == 0)) {
            parts.append(data.mid(start, i - start));
            start = i + width;
        }
    }
    parts.append(data.mid(start));
    return parts;
}

QString decodeString(QByteArrayView data, int encoding)
{
    switch (encoding) {
    case 0:
        return QString::fromLatin1(data);
    case 3:
        return QString::fromUtf8(data);
    default: {
        bool little = encoding == 1;
        QByteArrayView text = data;
        if (text.startsWith("\xff\xfe") || text.startsWith("\xfe\xff")) {
            little = text.startsWith("\xff\xfe");
            text = text.sliced(2);
        }
        QStringDecoder decoder(little ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        return decoder.decode(text);
    }
    }
}

// The strings joined by line breaks, without the empty ones that end the list.
QString decodeStrings(const QList<QByteArray>& parts, int encoding)
{
    QStringList strings;
    for (const QByteArray& part : parts)
        strings.append(withoutTrailingNuls(decodeString(part, encoding)));
    while (!strings.isEmpty() && strings.last().isEmpty())
        strings.removeLast();
    return strings.size() == 1 ? strings.first() : strings.join(QLatin1Char('\n'));
}

// textFieldsDigest() of Latin-1 or valid UTF-8 strings, whose UTF-8 form is hashed where it
// lies: decoding and encoding them again gives the same bytes, but for the byte order mark
// that the UTF-8 decoder drops where a slice starts.
std::optional<QByteArray> byteTextFieldsDigest(QByteArrayView data, bool utf8, qsizetype sliceSize)
{
    ZORChecksum hash;
    hash.add("t", 1);
    bool any = false;
    qsizetype index = 0, lastWithText = 0;
    const auto addString = [&](QByteArrayView part) {
        bool started = false;
        for (qsizetype at = 0; at < part.size();) {
            qsizetype end = std::min(part.size(), at + sliceSize);
            while (utf8 && end < part.size() && end > at + 1 && (quint8(part.at(end)) & 0xc0) == 0x80)
                --end;
            QByteArrayView slice = part.sliced(at, end - at);
            if (utf8 && slice.startsWith("\xef\xbb\xbf"))
                slice = slice.sliced(3);
            if (!slice.isEmpty()) {
                if (!std::exchange(started, true)) {
                    addLineBreaks(hash, index - lastWithText);
                    lastWithText = index;
                    any = true;
                }
                if (utf8)
                    add(hash, slice);
                else
                    addLatin1AsUtf8(hash, slice);
            }
            at = end;
        }
        ++index;
    };
    qsizetype start = 0;
    for (qsizetype i = 0; i < data.size(); ++i) {
        if (data.at(i) == 0) {
            addString(data.sliced(start, i - start));
            start = i + 1;
        }
    }
    addString(data.sliced(start));
    return any ? std::optional(digestOf(hash)) : std::nullopt;
}

// The digest textDigest() gives the strings of an ID3v2 text field (data: the field after its
// encoding byte) as decodeStrings() joins them; nothing where they hold no text. The strings
// are read where they lie and decoded a slice at a time, each slice ending where a character
// does: a text may be a hundred megabytes.
std::optional<QByteArray> textFieldsDigest(QByteArrayView data, int encoding)
{
    constexpr qsizetype Slice = 1 << 16;
    const qsizetype width = encoding == 1 || encoding == 2 ? 2 : 1;
    if (width == 1 && (encoding != 3 || data.isValidUtf8()))
        return byteTextFieldsDigest(data, encoding == 3, Slice);
    ZORChecksum hash;
    hash.add("t", 1);
    QStringEncoder encoder(QStringConverter::Utf8);
    bool any = false;
    qsizetype index = 0, lastWithText = 0;
    const auto addString = [&](QByteArrayView part) {
        bool little = encoding == 1;
        if (width == 2 && (part.startsWith("\xff\xfe") || part.startsWith("\xfe\xff"))) {
            little = part.startsWith("\xff\xfe");
            part = part.sliced(2);
        }
        QStringDecoder utf16(little ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        bool started = false;
        for (qsizetype at = 0; at < part.size();) {
            qsizetype end = std::min(part.size(), at + Slice);
            while (encoding == 3 && end < part.size() && end > at + 1 && (quint8(part.at(end)) & 0xc0) == 0x80)
                --end;
            const QByteArrayView slice = part.sliced(at, end - at);
            const QString text = width == 2 ? QString(utf16.decode(slice))
                : encoding == 3             ? QString::fromUtf8(slice)
                                            : QString::fromLatin1(slice);
            if (!text.isEmpty()) {
                // The line breaks that join it to the last string with text, past empty ones.
                if (!std::exchange(started, true)) {
                    const QByteArray breaks = encoder.encode(QString(index - lastWithText, QLatin1Char('\n')));
                    hash.add(breaks.constData(), breaks.size());
                    lastWithText = index;
                    any = true;
                }
                const QByteArray bytes = encoder.encode(text);
                hash.add(bytes.constData(), bytes.size());
            }
            at = end;
        }
        ++index;
    };
    qsizetype start = 0;
    for (qsizetype i = 0; i + width <= data.size(); i += width) {
        if (data.at(i) == 0 && (width == 1 || data.at(i + 1) == 0)) {
            addString(data.sliced(start, i - start));
            start = i + width;
        }
    }
    addString(data.sliced(start));
    return any ? std::optional(digestOf(hash)) : std::nullopt;
}

// The genres a TCON frame names, by name: ID3v2.3 writes "(17)Rock" or "(17)" where ID3v2.4
// writes "Rock" or "17", and TagLib turns one form into the other on every save.
QString genreNames(const QList<QByteArray>& parts, int encoding)
{
    const auto named = [](const QString& code) {
        bool number = false;
        const int genre = code.toInt(&number);
        if (number) {
            const TagLib::String name = TagLib::ID3v1::genre(genre);
            return name.isEmpty() ? code : QString::fromStdWString(name.toWString());
        }
        return code == QLatin1String("RX") ? QStringLiteral("Remix") : code == QLatin1String("CR") ? QStringLiteral("Cover") : code;
    };
    QStringList genres;
    for (const QByteArray& part : parts) {
        QString text = withoutTrailingNuls(decodeString(part, encoding));
        qsizetype end = 0;
        while (text.startsWith(u'(') && !text.startsWith(QLatin1String("((")) && (end = text.indexOf(u')')) > 0) {
            genres.append(named(text.mid(1, end - 1)));
            text = text.mid(end + 1);
        }
        if (text.startsWith(QLatin1String("((")))
            text.remove(0, 1);
        if (!text.isEmpty())
            genres.append(named(text));
    }
    genres.removeDuplicates();
    genres.sort();
    return genres.join(QLatin1Char('\n'));
}

// A frame identifier of three or four characters as one number, to look it up without a string.
constexpr quint64 idCode(QByteArrayView id)
{
    quint64 code = quint64(id.size()) << 32;
    for (qsizetype i = 0; i < id.size() && i < 4; ++i)
        code |= quint64(quint8(id.at(i))) << (24 - 8 * i);
    return code;
}

constexpr quint64 TXXX = idCode("TXXX"), WXXX = idCode("WXXX"), COMM = idCode("COMM"), USLT = idCode("USLT");

// Frames whose form a change of ID3v2 version changes or drops.
bool convertedByVersionChange(const QString& name)
{
    static const QSet<QString> names{
        QStringLiteral("TDRC"), QStringLiteral("TDOR"), QStringLiteral("TIPL"), QStringLiteral("TMCL"),
        QStringLiteral("TSST"), QStringLiteral("TPRO"),
        QStringLiteral("TDEN"), QStringLiteral("TDTG"), QStringLiteral("TSOA"), QStringLiteral("TSOT"),
        QStringLiteral("TSOP"), QStringLiteral("TSIZ"), QStringLiteral("EQUA"), QStringLiteral("EQU2"),
        QStringLiteral("RVAD"), QStringLiteral("RVA2"), QStringLiteral("ASPI"), QStringLiteral("SEEK"),
        QStringLiteral("SIGN"),
    };
    return names.contains(name);
}

// Frames of those that both versions hold, in another form: some frame of the name must stay.
bool heldByEitherVersion(const QString& name)
{
    return name == QLatin1String("TDRC") || name == QLatin1String("TDOR") || name == QLatin1String("TIPL");
}

// ---- ID3v2 frames, read the way a tolerant reader reads them

// A frame as the inventory lists it: its name and a digest of its decoded content.
struct Frame {
    QString name;
    QByteArray content;
};

constexpr int MaxEmbeddingDepth = 2;

bool isFrameID(QByteArrayView id)
{
    return std::all_of(id.cbegin(), id.cend(), [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); });
}

// The unsigned big-endian number of the bytes; none when it does not fit.
std::optional<quint64> number(const QByteArray& data)
{
    if (data.size() > 8)
        return std::nullopt;
    quint64 value = 0;
    for (char byte : data)
        value = value << 8 | quint8(byte);
    return value;
}

QByteArray framesDigest(char kind, const QByteArray& head, const QList<Frame>& frames)
{
    constexpr char Zero = '\0';
    ZORChecksum hash;
    add(hash.add(&kind, 1), head);
    for (const Frame& frame : frames) {
        add(hash.add(&Zero, 1), frame.name.toUtf8());
        add(hash.add(&Zero, 1), frame.content);
    }
    return digestOf(hash);
}

QList<Frame> id3v2Frames(int major, const QByteArray& body, qsizetype at, bool tagUnsynchronised, int depth);

// The element ID that starts a chapter or table of contents frame, and where what follows it starts.
std::pair<QByteArray, qsizetype> elementID(const QByteArray& data)
{
    const qsizetype end = data.indexOf('\0');
    return end < 0 ? std::pair{data, data.size()} : std::pair{data.left(end), end + 1};
}

// The decoders of the frames whose content TagLib may write in other bytes: text in another
// encoding, a counter in another width, embedded frames in the other version's form. Each
// gives the digest of what the frame means, or nothing for a frame that holds nothing.
using ContentDecoder = std::optional<QByteArray> (*)(int major, const QByteArray& data, int depth);

int encodingOf(QByteArrayView data) { return data.isEmpty() ? 0 : quint8(data.at(0)); }

// The picture's type, description and bytes; the format's spelling differs by version. The
// picture's bytes go into the digest where they lie.
std::optional<QByteArray> pictureContent(int major, const QByteArray& data, int)
{
    const qsizetype at = major > 2 ? data.indexOf('\0', 1) + 1 : 4;
    if (at <= 0 || at >= data.size())
        return std::nullopt;
    const int encoding = encodingOf(data);
    const qsizetype width = encoding == 1 || encoding == 2 ? 2 : 1;
    qsizetype end = at + 1;
    while (end + width <= data.size() && !(data.at(end) == 0 && (width == 1 || data.at(end + 1) == 0)))
        end += width;
    const bool ended = end + width <= data.size();
    const QByteArray head
        = data.mid(at, 1) + decodeString(data.mid(at + 1, ended ? end - at - 1 : -1), encoding).toUtf8() + '\0';
    ZORChecksum hash;
    hash.add("p", 1).add(head.constData(), head.size());
    if (ended)
        hash.add(data.constData() + end + width, data.size() - end - width);
    return digestOf(hash);
}

// Who rated, the rating, and the play count, which TagLib writes in four bytes, and as 0 where
// there was none.
std::optional<QByteArray> ratingContent(int, const QByteArray& data, int)
{
    const qsizetype end = data.indexOf('\0');
    if (end < 0)
        return std::nullopt;
    const QByteArray rating = end + 1 < data.size() ? data.mid(end + 1, 1) : QByteArray(1, '\0');
    const std::optional<quint64> count = number(data.mid(end + 2));
    return digest('r', data.left(end + 1) + rating + (count ? QByteArray::number(*count) : '\0' + data.mid(end + 2)));
}

// The type, file name and description of an encapsulated object, and its bytes.
std::optional<QByteArray> objectContent(int, const QByteArray& data, int)
{
    const qsizetype end = data.indexOf('\0', 1);
    if (end < 0)
        return std::nullopt;
    const int encoding = encodingOf(data);
    const QList<QByteArray> parts = splitStrings(data.mid(end + 1), encoding, 2);
    return digest('g', data.mid(1, end) + decodeString(parts.value(0), encoding).toUtf8() + '\0'
                           + decodeString(parts.value(1), encoding).toUtf8() + '\0' + parts.value(2));
}

// The price, the date and the seller.
std::optional<QByteArray> ownershipContent(int, const QByteArray& data, int)
{
    const qsizetype end = data.indexOf('\0', 1);
    if (end < 0)
        return std::nullopt;
    const QString seller = withoutTrailingNuls(decodeString(data.mid(end + 9), encodingOf(data)));
    return digest('o', data.mid(1, end + 8) + '\0' + seller.toUtf8());
}

// Language, time stamp format and content type, the description, then each text with its time.
std::optional<QByteArray> syncedTextContent(int, const QByteArray& data, int)
{
    if (data.size() < 6)
        return digest('b', data);
    const int encoding = encodingOf(data);
    QList<QByteArray> parts = splitStrings(data.mid(6), encoding, 1);
    QByteArray content = data.mid(1, 5) + withoutTrailingNuls(decodeString(parts.value(0), encoding)).toUtf8();
    QByteArray rest = parts.value(1);
    while (!rest.isEmpty()) {
        parts = splitStrings(rest, encoding, 1);
        if (parts.size() < 2 || parts[1].size() < 4)
            return digest('b', data);
        content += '\n' + decodeString(parts[0], encoding).toUtf8() + '\t' + parts[1].left(4);
        rest = parts[1].mid(4);
    }
    return digest('s', content);
}

// The element, its times, and its embedded frames, each compared as a frame.
std::optional<QByteArray> chapterContent(int major, const QByteArray& data, int depth)
{
    const auto [element, at] = elementID(data);
    if (depth >= MaxEmbeddingDepth)
        return digest('b', data);
    return framesDigest('c', element + '\0' + data.mid(at, 16), id3v2Frames(major, data, at + 16, false, depth + 1));
}

// The element, its flags and children, and its embedded frames, each compared as a frame.
std::optional<QByteArray> tableOfContentsContent(int major, const QByteArray& data, int depth)
{
    const auto [element, at] = elementID(data);
    if (depth >= MaxEmbeddingDepth || at + 2 > data.size())
        return digest('b', data);
    QByteArray head = element + '\0' + char(data.at(at) & 0x03);
    qsizetype frames = at + 2;
    for (int child = 0; child < quint8(data.at(at + 1)) && frames < data.size(); ++child) {
        const auto [childID, length] = elementID(data.mid(frames));
        head += childID + '\0';
        frames += length;
    }
    return framesDigest('C', head, id3v2Frames(major, data, frames, false, depth + 1));
}

// Text frames; TagLib also reads and writes these Apple frames as text.
std::optional<QByteArray> textContent(int, const QByteArray& data, int)
{
    return textFieldsDigest(QByteArrayView(data).sliced(std::min<qsizetype>(1, data.size())), encodingOf(data));
}

std::optional<QByteArray> genreContent(int, const QByteArray& data, int)
{
    const QString text = genreNames(splitStrings(data.mid(1), encodingOf(data)), encodingOf(data));
    return text.isEmpty() ? std::nullopt : std::optional(textDigest(text));
}

// What the inventory knows of a frame identifier: the identifier the frame is known under now,
// its name where the table holds it (made once, and shared by every item of it), and the
// decoder of its content.
struct FrameID {
    QByteArrayView id;
    quint64 code;
    const QString* name;
    ContentDecoder decoder;

    bool is(quint64 other) const { return code == other; }
    QString nameString() const { return name ? *name : QString::fromLatin1(id); }
};

// ID3v2.2 identifiers and those ID3v2.3 identifiers that ID3v2.4 replaced are renamed; the date
// parts all make one date. One table, sorted once, holds them and the identifiers of the usual
// frames.
FrameID frameID(QByteArrayView given)
{
    static const char* const Known[] = {
        "AENC", "APIC", "ASPI", "CHAP", "COMM", "COMR", "CTOC", "ENCR", "EQU2", "EQUA", "ETCO", "GEOB", "GRID",
        "GRP1", "IPLS", "LINK", "MCDI", "MLLT", "MVIN", "MVNM", "OWNE", "PCNT", "PCST", "POPM", "POSS", "PRIV",
        "RBUF", "RVA2", "RVAD", "RVRB", "SEEK", "SIGN", "SYLT", "SYTC", "TALB", "TBPM", "TCAT", "TCMP", "TCOM",
        "TCON", "TCOP", "TDEN", "TDES", "TDLY", "TDOR", "TDRC", "TDRL", "TDTG", "TENC", "TEXT", "TFLT", "TGID",
        "TIPL", "TIT1", "TIT2", "TIT3", "TKEY", "TKWD", "TLAN", "TLEN", "TMCL", "TMED", "TMOO", "TOAL", "TOFN",
        "TOLY", "TOPE", "TOWN", "TPE1", "TPE2", "TPE3", "TPE4", "TPOS", "TPRO", "TPUB", "TRCK", "TRSN", "TRSO",
        "TSIZ", "TSO2", "TSOA", "TSOC", "TSOP", "TSOT", "TSRC", "TSSE", "TSST", "TXXX", "UFID", "USER", "USLT",
        "WCOM", "WCOP", "WFED", "WOAF", "WOAR", "WOAS", "WORS", "WPAY", "WPUB", "WXXX",
    };
    static const std::pair<const char*, const char*> Renamed[] = {
        {"TT1", "TIT1"},  {"TT2", "TIT2"},  {"TT3", "TIT3"},  {"TP1", "TPE1"},  {"TP2", "TPE2"},  {"TP3", "TPE3"},
        {"TP4", "TPE4"},  {"TCM", "TCOM"},  {"TXT", "TEXT"},  {"TLA", "TLAN"},  {"TCO", "TCON"},  {"TAL", "TALB"},
        {"TPA", "TPOS"},  {"TRK", "TRCK"},  {"TRC", "TSRC"},  {"TYE", "TDRC"},  {"TDA", "TDRC"},  {"TIM", "TDRC"},
        {"TRD", "TDRC"},  {"TMT", "TMED"},  {"TFT", "TFLT"},  {"TBP", "TBPM"},  {"TCR", "TCOP"},  {"TPB", "TPUB"},
        {"TEN", "TENC"},  {"TSS", "TSSE"},  {"TOF", "TOFN"},  {"TLE", "TLEN"},  {"TSI", "TSIZ"},  {"TDY", "TDLY"},
        {"TKE", "TKEY"},  {"TOT", "TOAL"},  {"TOA", "TOPE"},  {"TOL", "TOLY"},  {"TOR", "TDOR"},  {"TXX", "TXXX"},
        {"WAF", "WOAF"},  {"WAR", "WOAR"},  {"WAS", "WOAS"},  {"WCM", "WCOM"},  {"WCP", "WCOP"},  {"WPB", "WPUB"},
        {"WXX", "WXXX"},  {"IPL", "TIPL"},  {"UFI", "UFID"},  {"MCI", "MCDI"},  {"ETC", "ETCO"},  {"MLL", "MLLT"},
        {"STC", "SYTC"},  {"ULT", "USLT"},  {"SLT", "SYLT"},  {"COM", "COMM"},  {"RVA", "RVAD"},  {"EQU", "EQUA"},
        {"REV", "RVRB"},  {"PIC", "APIC"},  {"GEO", "GEOB"},  {"CNT", "PCNT"},  {"POP", "POPM"},  {"BUF", "RBUF"},
        {"CRA", "AENC"},  {"LNK", "LINK"},  {"TCP", "TCMP"},  {"TST", "TSOT"},  {"TSP", "TSOP"},  {"TSA", "TSOA"},
        {"TS2", "TSO2"},  {"TSC", "TSOC"},  {"TYER", "TDRC"}, {"TDAT", "TDRC"}, {"TIME", "TDRC"}, {"TRDA", "TDRC"},
        {"TORY", "TDOR"}, {"IPLS", "TIPL"},
    };
    static const std::pair<const char*, ContentDecoder> Decoders[] = {
        {"APIC", pictureContent},
        {"POPM", ratingContent},
        {"GEOB", objectContent},
        {"OWNE", ownershipContent},
        {"SYLT", syncedTextContent},
        {"CHAP", chapterContent},
        {"CTOC", tableOfContentsContent},
        {"TCON", genreContent},
        {"MVIN", textContent},
        {"MVNM", textContent},
        {"GRP1", textContent},
        {"WFED", textContent},
    };
    static const QStringList Names = [] {
        QStringList names;
        for (const char* id : Known)
            names.append(QString::fromLatin1(id));
        return names;
    }();
    static const std::vector<std::pair<quint64, FrameID>> Table = [] {
        const auto same
            = [](const char* id) { return [id](const auto& entry) { return qstrcmp(id, entry.first) == 0; }; };
        const auto known = [&same](const char* id) {
            const auto name = std::find_if(std::cbegin(Known), std::cend(Known),
                                           [id](const char* other) { return qstrcmp(id, other) == 0; });
            const auto decoder = std::find_if(std::cbegin(Decoders), std::cend(Decoders), same(id));
            return FrameID{id, idCode(id), name == std::cend(Known) ? nullptr : &Names[name - std::cbegin(Known)],
                           decoder == std::cend(Decoders) ? nullptr : decoder->second};
        };
        std::vector<std::pair<quint64, FrameID>> table;
        for (const auto& [id, current] : Renamed)
            table.emplace_back(idCode(id), known(current));
        for (const char* id : Known) {
            if (std::none_of(std::cbegin(Renamed), std::cend(Renamed), same(id)))
                table.emplace_back(idCode(id), known(id));
        }
        std::sort(table.begin(), table.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        return table;
    }();
    const quint64 code = idCode(given);
    const auto found = std::lower_bound(Table.cbegin(), Table.cend(), code,
                                        [](const auto& entry, quint64 wanted) { return entry.first < wanted; });
    if (found != Table.cend() && found->first == code)
        return found->second;
    return FrameID{given, code, nullptr, nullptr};
}

std::optional<QByteArray> frameContent(int major, const FrameID& frame, const QByteArray& data, int depth)
{
    const QByteArrayView id = frame.id;
    if (frame.decoder)
        return frame.decoder(major, data, depth);
    if (id.startsWith('T'))
        return textContent(major, data, depth);
    if (id.startsWith('W'))
        return textDigest(latin1(data));
    return data.isEmpty() ? std::nullopt : std::optional(digest('b', data));
}

// The frame's name and content; described frames are named with their description.
std::optional<Frame> frameOf(int major, const FrameID& id, const QByteArray& data, int depth)
{
    const int encoding = encodingOf(data);
    if (id.is(TXXX) || id.is(WXXX)) {
        // The description, then the value, which is read where it lies.
        const qsizetype width = encoding == 1 || encoding == 2 ? 2 : 1;
        qsizetype end = 1;
        while (end + width <= data.size() && !(data.at(end) == 0 && (width == 1 || data.at(end + 1) == 0)))
            end += width;
        if (end + width > data.size())
            return std::nullopt;
        const QString description
            = withoutTrailingNuls(decodeString(QByteArrayView(data).sliced(1, end - 1), encoding));
        const QByteArrayView value = QByteArrayView(data).sliced(end + width);
        std::optional<QByteArray> content;
        if (id.is(TXXX)) {
            content = textFieldsDigest(value, encoding);
        } else if (const QString url = latin1(value); !url.isEmpty()) {
            content = textDigest(url);
        }
        if (!content)
            return std::nullopt;
        return Frame{id.nameString() + QLatin1Char(':') + description, *content};
    }
    if (id.is(COMM) || id.is(USLT)) {
        // A described frame counts even without text. Readers take a frame whose bytes end with
        // its description for no frame at all, and TagLib writes an empty text so.
        const QList<QByteArray> parts = splitStrings(data.mid(4), encoding, 1);
        const QString description = decodeString(parts.value(0), encoding);
        const QString text = decodeStrings(parts.mid(1), encoding);
        if ((text.isEmpty() && withoutTrailingNuls(description).isEmpty()) || (parts.size() > 1 && parts[1].isEmpty()))
            return std::nullopt;
        return Frame{id.nameString() + QLatin1Char(':') + description,
                     textDigest(QString::fromLatin1(data.mid(1, 3)) + QLatin1Char('\n') + text)};
    }
    std::optional<QByteArray> content = frameContent(major, id, data, depth);
    if (!content)
        return std::nullopt;
    return Frame{id.nameString(), std::move(*content)};
}

// Whether the text fields of a frame read the same to every reader: an encoding ID3v2 knows,
// UTF-16 of whole code units that starts with a byte order mark where it needs one, and
// UTF-8 that decodes. Readers part ways over any other (TagLib reads it empty or cut short,
// others as it stands), so such a frame is compared by its bytes.
bool readsAlike(const FrameID& id, QByteArrayView data)
{
    const bool described = id.is(COMM) || id.is(USLT);
    if (!(id.id.startsWith('T') || described || id.is(WXXX)) || data.isEmpty())
        return true;
    const int encoding = encodingOf(data);
    if (encoding > 3)
        return false;
    // Looked at where it lies: a text frame may hold many megabytes.
    QByteArrayView text = data.sliced(std::min<qsizetype>(described ? 4 : 1, data.size()));
    if (encoding == 1 || encoding == 2) {
        // A lone zero after the text ends it all the same.
        if (text.size() % 2 != 0 && !text.endsWith('\0'))
            return false;
        text.truncate(text.size() - text.size() % 2);
        for (qsizetype start = 0, at = 0; encoding == 1 && at <= text.size(); at += 2) {
            if (at < text.size() && (text.at(at) != 0 || text.at(at + 1) != 0))
                continue;
            const QByteArrayView part = text.sliced(start, at - start);
            if (!part.isEmpty() && !part.startsWith("\xff\xfe") && !part.startsWith("\xfe\xff"))
                return false;
            start = at + 2;
        }
    }
    return encoding != 3 || text.isValidUtf8();
}

// A frame's data without what its format flags add (an encryption method, a data length),
// decompressed and without unsynchronisation; an encrypted frame's as it stands. Readers and
// TagLib take no group byte out of a frame flagged as grouped (a damaged flag byte sets the
// flag on frames that have none), and TagLib writes the frame back without the flag.
std::optional<Frame> decodedFrame(int major, QByteArrayView givenID, quint8 status, quint8 format, QByteArrayView raw,
                                  bool tagUnsynchronised, int depth)
{
    const FrameID id = frameID(givenID);
    // A damaged frame is kept only as it stands: compared by its bytes and flags.
    const auto asItStands = [&] {
        const char flags[] = {char(status), char(format)};
        return Frame{id.nameString(), digest('d', {QByteArrayView(flags, 2), raw})};
    };
    // What the format flags leave of the data, where it lies or, unsynchronised or inflated, in made.
    QByteArrayView data = raw;
    QByteArray made;
    const auto skip = [&data](qsizetype bytes) { data = data.sliced(std::min(bytes, data.size())); };
    bool compressed = false, encrypted = false;
    qint64 inflatedSize = -1;
    if (major == 3) {
        compressed = format & 0x80;
        encrypted = format & 0x40;
        const int extra = (compressed ? 4 : 0) + (encrypted ? 1 : 0);
        if (compressed && data.size() >= 4)
            inflatedSize = be(data, 0, 4);
        skip(extra);
    } else if (major == 4) {
        compressed = format & 0x08;
        encrypted = format & 0x04;
        const int skipped = encrypted ? 1 : 0;
        if ((format & 0x01) && data.size() >= skipped + 4)
            inflatedSize = syncSafeAt(data, skipped);
        skip(skipped + (format & 0x01 ? 4 : 0));
        if ((format & 0x02) || tagUnsynchronised)
            data = made = removeUnsynchronisation(QByteArray::fromRawData(data.data(), data.size()));
        // TagLib cuts the data to a shorter length given, other readers take it whole.
        if ((format & 0x01) && !compressed && !encrypted && inflatedSize < data.size())
            return asItStands();
    }
    if (encrypted)
        return Frame{id.nameString(), digest('e', data)};
    if (compressed) {
        if (inflatedSize < 0 || inflatedSize > MaxInflatedBytes)
            return asItStands();
        QByteArray sized(4, Qt::Uninitialized);
        for (int i = 0; i < 4; ++i)
            sized[i] = char(inflatedSize >> (24 - 8 * i));
        data = made = qUncompress(sized.append(data));
        if (data.isEmpty())
            return asItStands();
    }
    if (!readsAlike(id, data))
        return asItStands();
    // The decoders see the bytes where they lie.
    return frameOf(major, id, QByteArray::fromRawData(data.data(), data.size()), depth);
}

// The frames of the list in body from at, each given to sink: a frame whose ID is damaged is
// passed over by its size, an empty one is skipped, and one that claims more bytes than there
// are is read as far as the bytes go; the list ends at padding. TagLib stops at the first of
// these, so a frame found behind one is a frame its write would lose.
template <typename Sink>
void forEachID3v2Frame(int major, const QByteArray& body, qsizetype at, bool tagUnsynchronised, int depth,
                       const Sink& sink)
{
    const QByteArrayView bytes(body);
    const int idLength = major == 2 ? 3 : 4;
    const int headerLength = major == 2 ? 6 : 10;
    while (at >= 0 && at + headerLength <= bytes.size()) {
        QByteArrayView id = bytes.sliced(at, idLength);
        if (std::all_of(id.cbegin(), id.cend(), [](char c) { return c == '\0'; }))
            break;
        // Some writers put ID3v2.2 identifiers into ID3v2.3 frames, ended by a zero.
        if (major == 3 && id.endsWith('\0'))
            id.chop(1);
        qint64 size = major == 2 ? be(bytes, at + 3, 3) : be(bytes, at + 4, 4);
        // Some writers put plain sizes into ID3v2.4 frames: a size that is not synch-safe is
        // one, and so is one after which only the plain size leads to a frame, as TagLib takes it.
        const auto frameAt
            = [&bytes](qint64 offset) { return offset + 4 <= bytes.size() && isFrameID(bytes.sliced(offset, 4)); };
        if (major == 4 && !(quint8(bytes.at(at + 4)) & 0x80) && !(quint8(bytes.at(at + 5)) & 0x80)
            && !(quint8(bytes.at(at + 6)) & 0x80) && !(quint8(bytes.at(at + 7)) & 0x80)) {
            const qint64 safe = syncSafeAt(bytes, at + 4);
            if (safe <= 127 || frameAt(at + headerLength + safe) || !frameAt(at + headerLength + size))
                size = safe;
        }
        const quint8 format = major == 2 ? 0 : quint8(bytes.at(at + 9));
        if (size > 0 && isFrameID(id)) {
            const quint8 status = major == 2 ? 0 : quint8(bytes.at(at + 8));
            // The frame's bytes stay where they lie in the body, which outlives what is made of them.
            const qsizetype start = at + headerLength;
            const QByteArrayView data = bytes.sliced(start, std::min<qint64>(size, bytes.size() - start));
            if (std::optional<Frame> frame = decodedFrame(major, id, status, format, data, tagUnsynchronised, depth))
                sink(std::move(*frame));
        }
        at += headerLength + size;
    }
}

QList<Frame> id3v2Frames(int major, const QByteArray& body, qsizetype at, bool tagUnsynchronised, int depth)
{
    QList<Frame> frames;
    forEachID3v2Frame(major, body, at, tagUnsynchronised, depth,
                      [&frames](Frame&& frame) { frames.append(std::move(frame)); });
    return frames;
}

class Scanner {
public:
    Scanner(const ZORTagInventory::Reader& read, qint64 size, ZORTagInventory& out) : m_read(read), m_size(size), m_out(out)
    {
    }

    void scan();

private:
    // The bytes [offset, offset + length), or fewer at the end of the file; none past the bound.
    QByteArray bytes(qint64 offset, qint64 length) const
    {
        if (offset < 0 || length <= 0 || offset >= m_size || length > MaxBlockBytes)
            return {};
        QByteArray data(std::min(length, m_size - offset), Qt::Uninitialized);
        data.resize(std::max<qint64>(m_read(offset, data.data(), data.size()), 0));
        return data;
    }
    // The same bytes of a header or footer, read into the buffer given: a scan looks at many.
    template <qint64 Capacity> QByteArray peek(qint64 offset, qint64 length, char (&buffer)[Capacity]) const
    {
        static_assert(Capacity <= MaxBlockBytes);
        Q_ASSERT(length <= Capacity);
        if (offset < 0 || length <= 0 || offset >= m_size)
            return {};
        const qint64 read = m_read(offset, buffer, std::min({length, Capacity, m_size - offset}));
        return QByteArray::fromRawData(buffer, std::max<qint64>(read, 0));
    }
    void add(Family family, QString name, QByteArray content)
    {
        m_out.items.append({family, std::move(name), std::move(content), false, std::nullopt});
    }
    // An item of a tag, or of a copy of it that TagLib does not read, then named after the copy.
    void add(Family family, QString name, QByteArray content, const QString& copy)
    {
        if (copy.isEmpty())
            add(family, std::move(name), std::move(content));
        else
            m_out.items.append({ZORTagInventory::Unread, QStringLiteral("%1 (%2)").arg(name, copy), std::move(content),
                                false, std::pair{family, name}});
    }

    qint64 scanID3v2(qint64 offset, const QString& copy = {});
    void scanTrailingTags();
    void scanAPE(qint64 end);
    void scanLeadingAPE(qint64 offset);
    void scanFLAC(qint64 offset);
    void addFLACBlock(int type, const QByteArray& data);
    void addVorbisComment(const QByteArray& data);
    void scanOgg();
    void scanMP4Atoms(qint64 from, qint64 to, int depth, const QString& copy = {});
    void scanMP4Meta(qint64 from, qint64 to, const QString& copy);
    void scanASF();
    void addASFValue(const QString& name, int type, const QByteArray& value);
    void scanRIFF(bool bigEndian, qint64 from, qint64 to, int depth, const QString& copy = {});

    const ZORTagInventory::Reader& m_read;
    qint64 m_size;
    ZORTagInventory& m_out;
};

void Scanner::scan()
{
    char headBytes[16];
    const QByteArray head = peek(0, 16, headBytes);
    if (head.startsWith("ID3")) {
        qint64 end = scanID3v2(0);
        // TagLib reads the first of several tags in a row, and writes that one alone.
        char next[4];
        for (int copies = 0; copies < MaxChunks && peek(end, 3, next) == "ID3"; ++copies) {
            const qint64 next = scanID3v2(end, QStringLiteral("second ID3v2 tag"));
            if (next == end)
                break;
            end = next;
        }
        if (peek(end, 4, next) == "fLaC")
            scanFLAC(end);
        scanLeadingAPE(end);
        scanTrailingTags();
    } else if (head.startsWith("fLaC")) {
        scanFLAC(0);
        scanTrailingTags();
    } else if (head.startsWith("OggS")) {
        scanOgg();
    } else if (head.startsWith("RIFF") && head.mid(8, 4) == "WAVE") {
        scanRIFF(false, 12, std::min<qint64>(m_size, 8 + le(head, 4, 4)), 0);
    } else if (head.startsWith("FORM") && (head.mid(8, 4) == "AIFF" || head.mid(8, 4) == "AIFC")) {
        scanRIFF(true, 12, std::min<qint64>(m_size, 8 + be(head, 4, 4)), 0);
    } else if (head.startsWith("\x30\x26\xb2\x75\x8e\x66\xcf\x11")) {
        scanASF();
    } else if (head.mid(4, 4) == "ftyp") {
        scanMP4Atoms(0, m_size, 0);
    } else {
        scanLeadingAPE(0);
        scanTrailingTags();
    }
}

// Reads the ID3v2 tag at offset; answers where it ends (offset without one). The items of a
// copy that TagLib does not read (a second tag in a row) are named after it.
qint64 Scanner::scanID3v2(qint64 offset, const QString& copy)
{
    char headerBytes[10];
    const QByteArray header = peek(offset, 10, headerBytes);
    if (header.size() < 10 || !header.startsWith("ID3"))
        return offset;
    const int major = quint8(header.at(3));
    const quint8 flags = quint8(header.at(5));
    const qint64 tagSize = ZORID3v2Extent::bodySize(header);
    const qint64 end = offset + ZORID3v2Extent::length(header);
    // Version 2.2 used this flag for a compression that was never defined.
    if (major < 2 || major > 4 || (major == 2 && (flags & 0x40)))
        return end;
    if (m_out.id3v2Version == 0)
        m_out.id3v2Version = major;
    QByteArray body = bytes(offset + 10, tagSize);
    const bool unsynchronised = flags & 0x80;
    if (unsynchronised && major < 4)
        body = removeUnsynchronisation(body);
    qsizetype at = 0;
    if (major > 2 && (flags & 0x40) && body.size() >= 4)
        at = major == 3 ? qsizetype(be(body, 0, 4)) + 4 : qsizetype(syncSafeAt(body, 0));
    forEachID3v2Frame(major, body, at, unsynchronised, 0, [this, &copy](Frame&& frame) {
        add(ZORTagInventory::ID3v2, std::move(frame.name), std::move(frame.content), copy);
    });
    return end;
}

// ---- Tags at the end: ID3v1, a Lyrics3v2 block, APEv2.

void Scanner::scanTrailingTags()
{
    qint64 end = m_size;
    char v1Bytes[128];
    const QByteArray v1 = peek(m_size - 128, 128, v1Bytes);
    if (v1.size() == 128 && v1.startsWith("TAG")) {
        end -= 128;
        const bool hasTrack = v1.at(125) == 0 && v1.at(126) != 0;
        const auto text = [&v1](int from, int length) { return latin1(v1.mid(from, length)).trimmed(); };
        const std::pair<const char*, QString> fields[] = {
            {"TITLE", text(3, 30)},   {"ARTIST", text(33, 30)},
            {"ALBUM", text(63, 30)},  {"YEAR", text(93, 4)},
            {"COMMENT", text(97, hasTrack ? 28 : 30)},
            {"TRACK", hasTrack ? QString::number(quint8(v1.at(126))) : QString()},
            {"GENRE", quint8(v1.at(127)) == 0xff ? QString() : QString::number(quint8(v1.at(127)))},
        };
        for (const auto& [field, value] : fields) {
            if (!value.isEmpty())
                add(ZORTagInventory::ID3v1, QString::fromLatin1(field), textDigest(value));
        }
    }
    char lyricsBytes[15], mark[11];
    const QByteArray lyrics = peek(end - 15, 15, lyricsBytes);
    if (lyrics.size() == 15 && lyrics.endsWith("LYRICS200")) {
        bool ok = false;
        const qint64 length = lyrics.left(6).toLongLong(&ok);
        if (ok && length >= 0 && length + 15 <= end && peek(end - 15 - length, 11, mark) == "LYRICSBEGIN") {
            scanAPE(end - 15 - length);
            if (peek(end - 15 - length - 32, 8, mark) == "APETAGEX")
                return;
        }
    }
    scanAPE(end);
}

// An APE tag with a header before the audio, as some muxers write one into an MP3.
void Scanner::scanLeadingAPE(qint64 offset)
{
    char headerBytes[32];
    const QByteArray header = peek(offset, 32, headerBytes);
    if (header.size() == 32 && header.startsWith("APETAGEX") && (le(header, 20, 4) & 0x20000000u))
        scanAPE(offset + 32 + qint64(le(header, 12, 4)));
}

void Scanner::scanAPE(qint64 end)
{
    char footerBytes[32];
    const QByteArray footer = peek(end - 32, 32, footerBytes);
    if (footer.size() < 32 || !footer.startsWith("APETAGEX"))
        return;
    const qint64 size = qint64(le(footer, 12, 4));
    const qint64 count = qint64(le(footer, 16, 4));
    if (size < 32 || size > end)
        return;
    const QByteArray data = bytes(end - size, size - 32);
    qsizetype at = 0;
    for (qint64 i = 0; i < count && at + 9 <= data.size(); ++i) {
        const qint64 length = qint64(le(data, at, 4));
        const quint32 flags = quint32(le(data, at + 4, 4));
        const qsizetype keyEnd = data.indexOf('\0', at + 8);
        if (keyEnd < 0 || length > data.size() - keyEnd - 1)
            break;
        const QString name = QString::fromLatin1(QByteArrayView(data).sliced(at + 8, keyEnd - at - 8)).toUpper();
        const QByteArrayView value = QByteArrayView(data).sliced(keyEnd + 1, length);
        // Text items hold UTF-8 strings ended or parted by zeros.
        add(ZORTagInventory::APE, name, (flags & 6) == 0 ? utf8TextDigest(value, true) : digest('b', value));
        at = keyEnd + 1 + length;
    }
}

// ---- FLAC and Ogg

void Scanner::scanFLAC(qint64 offset)
{
    qint64 at = offset + 4;
    for (int i = 0; i < MaxChunks; ++i) {
        char headerBytes[4];
        const QByteArray header = peek(at, 4, headerBytes);
        if (header.size() < 4)
            return;
        const qint64 length = be(header, 1, 3);
        // Padding is passed over unread.
        const int type = quint8(header.at(0)) & 0x7f;
        addFLACBlock(type, type == 1 ? QByteArray() : bytes(at + 4, length));
        at += 4 + length;
        if (quint8(header.at(0)) & 0x80)
            return;
    }
}

void Scanner::addFLACBlock(int type, const QByteArray& data)
{
    static const char* const Names[] = {"STREAMINFO", nullptr, "APPLICATION", "SEEKTABLE", nullptr, "CUESHEET", "PICTURE"};
    if (type == 4) {
        addVorbisComment(data);
    } else if (type < 7 && Names[type]) {
        add(ZORTagInventory::FLACBlock, QString::fromLatin1(Names[type]), digest('b', data));
    } else if (type != 1) {
        add(ZORTagInventory::FLACBlock, QStringLiteral("BLOCK %1").arg(type), digest('b', data));
    }
}

void Scanner::addVorbisComment(const QByteArray& data)
{
    if (data.size() < 8)
        return;
    qint64 at = 4 + qint64(le(data, 0, 4));
    if (at + 4 > data.size())
        return;
    const qint64 count = qint64(le(data, at, 4));
    at += 4;
    for (qint64 i = 0; i < count && at + 4 <= data.size(); ++i) {
        const qint64 length = qint64(le(data, at, 4));
        if (length > data.size() - at - 4)
            return;
        const QByteArrayView field = QByteArrayView(data).sliced(at + 4, length);
        const qsizetype equals = field.indexOf('=');
        if (equals > 0)
            add(ZORTagInventory::Xiph, QString::fromLatin1(field.first(equals)).toUpper(),
                utf8TextDigest(field.sliced(equals + 1), false));
        at += 4 + length;
    }
}

// The header packets of the first logical stream: Vorbis, Opus and Speex carry a comment
// packet second, Ogg FLAC its metadata blocks after its first packet.
void Scanner::scanOgg()
{
    QList<QByteArray> packets;
    QByteArray packet;
    qint64 at = 0, read = 0;
    std::optional<quint32> serial;
    for (int pages = 0; pages < MaxChunks && read < MaxBlockBytes; ++pages) {
        char headerBytes[27];
        const QByteArray header = peek(at, 27, headerBytes);
        if (header.size() < 27 || !header.startsWith("OggS"))
            break;
        const int segments = quint8(header.at(26));
        const QByteArray lacing = bytes(at + 27, segments);
        if (lacing.size() < segments)
            break;
        qint64 bodySize = 0;
        for (char value : lacing)
            bodySize += quint8(value);
        const quint32 pageSerial = quint32(le(header, 14, 4));
        const qint64 bodyAt = at + 27 + segments;
        at = bodyAt + bodySize;
        read += bodySize;
        if (serial && *serial != pageSerial)
            continue;
        serial = pageSerial;
        const QByteArray body = bytes(bodyAt, bodySize);
        qsizetype offset = 0;
        for (char value : lacing) {
            packet.append(body.mid(offset, quint8(value)));
            offset += quint8(value);
            if (quint8(value) < 255)
                packets.append(std::exchange(packet, QByteArray()));
        }
        const bool flac = !packets.isEmpty() && packets.first().startsWith("\x7f" "FLAC");
        if (!flac && packets.size() >= 2)
            break;
        if (flac && packets.size() > 1 && !packets.last().isEmpty() && (quint8(packets.last().at(0)) & 0x80))
            break;
    }
    if (packets.size() < 2)
        return;
    const QByteArray& first = packets.first();
    if (first.startsWith("\x7f" "FLAC")) {
        for (qsizetype i = 1; i < packets.size() && !packets[i].isEmpty(); ++i)
            addFLACBlock(quint8(packets[i].at(0)) & 0x7f, packets[i].mid(4));
    } else if (packets[1].startsWith("\x03vorbis")) {
        addVorbisComment(packets[1].mid(7));
    } else if (packets[1].startsWith("OpusTags")) {
        addVorbisComment(packets[1].mid(8));
    } else if (first.startsWith("Speex   ")) {
        addVorbisComment(packets[1]);
    }
}

// ---- MP4

const QString MP4GenreText = QString::fromLatin1("\xa9gen");
const QString MP4StandardGenre = QStringLiteral("gnre");

// The genre an iTunes standard genre atom names by its ID3v1 index plus one; empty for none.
QString standardGenreName(quint32 code)
{
    return code == 0 ? QString() : QString::fromStdWString(TagLib::ID3v1::genre(int(code) - 1).toWString());
}

// An item's name as written: UTF-8 where its bytes are, else one Latin-1 character a byte, as
// in the four-character codes.
QString nameAsWritten(QByteArrayView bytes)
{
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

// Readers follow the first moov, udta and meta atoms to the item list; the items of a later one
// (a udta that TagLib adds where it cannot follow the first) are named after it.
void Scanner::scanMP4Atoms(qint64 from, qint64 to, int depth, const QString& copy)
{
    // Which of the atoms on the path (moov, udta, meta) came before.
    bool seen[3] = {};
    qint64 at = from;
    for (int i = 0; i < MaxChunks && at + 8 <= to; ++i) {
        char headerBytes[16];
        const QByteArray header = peek(at, 16, headerBytes);
        const std::optional<ZORTagInventory::AtomSize> atom = ZORTagInventory::mp4AtomSize(header, to - at);
        if (!atom)
            return;
        const auto [size, headerSize] = *atom;
        const QByteArrayView type = midOf(header, 4, 4);
        const int path = type == "moov" ? 0 : type == "udta" ? 1 : type == "meta" ? 2 : -1;
        const QString inner = copy.isEmpty() && path >= 0 && seen[path]
            ? QStringLiteral("second %1").arg(QString::fromLatin1(type))
            : copy;
        if (path >= 0)
            seen[path] = true;
        if (depth < MaxDepth && (type == "moov" || type == "udta"))
            scanMP4Atoms(at + headerSize, at + size, depth + 1, inner);
        else if (type == "meta")
            scanMP4Meta(at + headerSize, at + size, inner);
        at += size;
    }
}

void Scanner::scanMP4Meta(qint64 from, qint64 to, const QString& copy)
{
    // The iTunes form is a full atom; the QuickTime form is not.
    char type[4];
    if (peek(from + 4, 4, type) != "hdlr")
        from += 4;
    const QByteArray meta = bytes(from, to - from);
    // The atoms of data in [from, to), each with where its body starts and ends and its type.
    // Each atom's body and type are views into meta, which outlives them.
    struct Atom {
        QByteArrayView body, type;
    };
    const auto atomsOf = [](QByteArrayView data, qsizetype from, qsizetype to) {
        QVarLengthArray<Atom, 32> atoms;
        for (qsizetype at = from; at + 8 <= to && atoms.size() < MaxChunks;) {
            const QByteArrayView header = midOf(data, at, 16);
            const std::optional<ZORTagInventory::AtomSize> atom
                = ZORTagInventory::mp4AtomSize(QByteArray::fromRawData(header.data(), header.size()), to - at);
            if (!atom)
                break;
            atoms.append(
                {data.sliced(at + atom->headerSize, qsizetype(atom->size) - atom->headerSize), midOf(data, at + 4, 4)});
            at += qsizetype(atom->size);
        }
        return atoms;
    };
    QByteArrayView handler, ilst;
    QStringList keyNames;
    for (const Atom& atom : atomsOf(meta, 0, meta.size())) {
        const QByteArrayView payload = atom.body;
        if (atom.type == "hdlr") {
            handler = midOf(payload, 8, 4);
        } else if (atom.type == "ilst") {
            ilst = payload;
        } else if (atom.type == "keys" && payload.size() >= 8) {
            qsizetype entry = 8;
            for (quint32 i = 0; i < be(payload, 4, 4) && entry + 8 <= payload.size(); ++i) {
                const qint64 length = be(payload, entry, 4);
                if (length < 8 || length > payload.size() - entry)
                    break;
                keyNames.append(nameAsWritten(payload.sliced(entry + 8, length - 8)));
                entry += length;
            }
        }
    }
    for (const Atom& item : atomsOf(ilst, 0, ilst.size())) {
        const QByteArrayView type = item.type;
        QString name = QString::fromLatin1(type);
        if (handler == "mdta")
            name = QStringLiteral("mdta:")
                + keyNames.value(qsizetype(be(type, 0, 4)) - 1, QStringLiteral("#%1").arg(be(type, 0, 4)));
        QByteArray content;
        QString mean, itemName;
        for (const Atom& child : atomsOf(item.body, 0, item.body.size())) {
            const QByteArrayView body = child.body;
            if (child.type == "mean" || child.type == "name") {
                (child.type == "mean" ? mean : itemName) = nameAsWritten(midOf(body, 4));
            } else if (child.type == "data" && body.size() >= 8) {
                const quint32 dataType = be(body, 0, 4) & 0xffffff;
                const QByteArrayView value = body.sliced(8);
                if (dataType == 1) {
                    content += utf8TextDigest(value, true);
                } else if (dataType == 2) {
                    content += textDigest(withoutTrailingNuls(QStringDecoder(QStringConverter::Utf16BE).decode(value)));
                } else if ((dataType == 0 || dataType == 21) && type == "gnre" && value.size() == 2
                           && !standardGenreName(be(value, 0, 2)).isEmpty()) {
                    // TagLib reads a standard genre, of either data type, as the text it names
                    // and writes that text back.
                    content += textDigest(standardGenreName(be(value, 0, 2)));
                } else if (dataType == 0 && (type == "trkn" || type == "disk") && value.size() >= 6) {
                    // A number and a total, which writers pad to different lengths.
                    content += digest('#', QByteArray::number(be(value, 2, 2)) + '/' + QByteArray::number(be(value, 4, 2)));
                } else if ((dataType == 21 || dataType == 22) && !value.isEmpty() && value.size() <= 8) {
                    // Integers, which TagLib writes in a width of its own for each atom.
                    qint64 integer = dataType == 21 && (quint8(value.at(0)) & 0x80) ? -1 : 0;
                    for (char byte : value)
                        integer = qint64(quint64(integer) << 8) | quint8(byte);
                    content += digest('n', QByteArray::number(integer));
                } else {
                    content += digest(char(dataType), value);
                }
            }
        }
        if (type == "----")
            name = QStringLiteral("----:%1:%2").arg(mean, itemName);
        add(ZORTagInventory::MP4, name, digest('m', content), copy);
    }
}

// ---- ASF

void Scanner::addASFValue(const QString& name, int type, const QByteArray& value)
{
    // Numbers and flags are stored in several widths; their value is what counts.
    if (type == 0)
        add(ZORTagInventory::ASF, name,
            textDigest(withoutTrailingNuls(QStringDecoder(QStringConverter::Utf16LE).decode(value))));
    else if (type >= 2 && type <= 5 && value.size() <= 8)
        add(ZORTagInventory::ASF, name, digest('n', QByteArray::number(le(value, 0, int(value.size())))));
    else
        add(ZORTagInventory::ASF, name, digest(char(type), value));
}

void Scanner::scanASF()
{
    const std::optional<ZORASFHeader> header = ZORASFHeader::of(m_read);
    if (!header)
        return;
    // The content description's strings as tolerant readers take them, ending with the object.
    if (const std::optional<ZORASFHeader::ContentDescription> description = header->contentDescription()) {
        static const char* const Names[] = {"Title", "Author", "Copyright", "Description", "Rating"};
        for (int field = 0; field < 5; ++field) {
            if (!description->texts[field].isEmpty())
                add(ZORTagInventory::ASF, QString::fromLatin1(Names[field]), textDigest(description->texts[field]));
        }
    }
    for (const ZORASFHeader::Attribute& attribute : header->attributes())
        addASFValue(attribute.name, attribute.type, attribute.value);
}

// ---- RIFF (little-endian sizes) and AIFF (big-endian): INFO lists, AIFF text chunks and ID3v2 chunks.

bool isAIFFTextChunk(const QByteArray& id) { return id == "NAME" || id == "AUTH" || id == "(c) " || id == "ANNO"; }

void Scanner::scanRIFF(bool bigEndian, qint64 from, qint64 to, int depth, const QString& copy)
{
    // TagLib reads the first ID3v2 chunk and the first INFO list, and drops the others on a write.
    bool id3Chunk = false, infoList = false;
    qint64 at = from;
    for (int i = 0; i < MaxChunks && at + 8 <= to; ++i) {
        char headerBytes[12], following[4];
        const QByteArray header = peek(at, 12, headerBytes);
        if (header.size() < 8)
            return;
        qint64 size = bigEndian ? qint64(be(header, 4, 4)) : qint64(le(header, 4, 4));
        const QByteArray id = header.left(4);
        const bool tagChunk = id == "id3 " || id == "ID3 ";
        // Readers take an ID3v2 chunk that runs past the end as far as the file goes.
        if (tagChunk && depth == 0)
            size = std::min(size, to - at - 8);
        if (size > to - at - 8)
            return;
        if (tagChunk) {
            // Readers look for the chunk under the name the file gave it.
            if (!id3Chunk)
                m_out.items.append({ZORTagInventory::ID3v2, QStringLiteral("ID3v2 chunk name"),
                                    textDigest(QString::fromLatin1(id)), true, std::nullopt});
            scanID3v2(at + 8, std::exchange(id3Chunk, true) ? QStringLiteral("second ID3v2 chunk") : QString());
        } else if (!bigEndian && id == "LIST" && header.mid(8, 4) == "INFO" && depth == 0) {
            scanRIFF(false, at + 12, at + 8 + size, depth + 1,
                     std::exchange(infoList, true) ? QStringLiteral("second INFO list") : QString());
        } else if (depth == 1 || (bigEndian && depth == 0 && isAIFFTextChunk(id))) {
            const QString text = latin1(bytes(at + 8, size));
            if (!text.isEmpty())
                add(depth == 1 ? ZORTagInventory::RIFFInfo : ZORTagInventory::AIFFText, QString::fromLatin1(id),
                    textDigest(text), copy);
        }
        at += 8 + size + ((size & 1) && ZORTagInventory::isChunkPad(peek(at + 8 + size, 4, following)) ? 1 : 0);
    }
}

// A comment or lyrics field is written into the frame without a description, or where there is
// none, into the one described frame of its kind unless another program keeps data in it
// (iTunNORM and the like); that frame is then the one the field touches.
QSet<QString> withLoneDescribedFrames(const ZORTagInventory& before, QSet<QString> touched)
{
    static const QString Undescribed[]{ZORTagInventory::key(ZORTagInventory::ID3v2, QStringLiteral("COMM:")),
                                       ZORTagInventory::key(ZORTagInventory::ID3v2, QStringLiteral("USLT:"))};
    for (const QString& undescribed : Undescribed) {
        const QStringView kind = QStringView(undescribed).sliced(2);
        if (!touched.contains(undescribed))
            continue;
        QStringList frames;
        for (const ZORTagInventory::Item& item : before.items) {
            if (item.family == ZORTagInventory::ID3v2 && item.name.startsWith(kind))
                frames.append(item.name);
        }
        if (frames.size() == 1 && frames.first() != kind
            && !QStringView(frames.first()).sliced(kind.size()).startsWith(QLatin1String("iTun")))
            touched.insert(ZORTagInventory::key(ZORTagInventory::ID3v2, frames.first()));
    }
    return touched;
}

// A family and a name of it, looked at where the name lies.
struct NameOf {
    Family family;
    QStringView name;

    friend bool operator==(const NameOf& a, const NameOf& b) { return a.family == b.family && a.name == b.name; }
    friend bool operator<(const NameOf& a, const NameOf& b)
    {
        return a.family != b.family ? a.family < b.family : a.name.compare(b.name) < 0;
    }
};

bool contentBefore(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return a.size() < b.size();
    return !a.isEmpty() && std::memcmp(a.data(), b.data(), size_t(a.size())) < 0;
}

struct NamedContent {
    NameOf name;
    QByteArrayView content;

    friend bool operator<(const NamedContent& a, const NamedContent& b)
    {
        return a.name == b.name ? contentBefore(a.content, b.content) : a.name < b.name;
    }
};

// The name an item is matched under. Where the save changes the ID3v2 version, the frames
// ID3v2.3 has no place for move into user text frames of their own, and back; an MP4 standard
// genre becomes the genre text.
NameOf comparedName(const ZORTagInventory::Item& item, bool versionChanges)
{
    static constexpr std::pair<QStringView, QStringView> StandIns[]{{u"TXXX:MOOD", u"TMOO"},
                                                                    {u"TXXX:RELEASETIME", u"TDRL"}};
    if (item.family == ZORTagInventory::MP4 && item.name == MP4StandardGenre)
        return {item.family, MP4GenreText};
    if (versionChanges && item.family == ZORTagInventory::ID3v2) {
        for (const auto& [name, standIn] : StandIns) {
            if (item.name == name)
                return {item.family, standIn};
        }
    }
    return {item.family, item.name};
}

// key() of the name, made in the string given, which keeps its room from one item to the next.
const QString& keyIn(QString& out, NameOf name)
{
    out.resize(name.name.size() + 2);
    QChar* at = out.data();
    at[0] = QChar(u'0' + int(name.family));
    at[1] = QLatin1Char('/');
    std::copy(name.name.cbegin(), name.name.cend(), at + 2);
    return out;
}

// As many items as most tags hold, kept without an allocation.
constexpr qsizetype InlineItems = 64;

// The items of the result by the name they are matched under, each content with how many hold
// it. A name is held once the result has an item of it, or once an item of the original looked
// for one in it; sorted, so that a tag of many items costs no more than sorting them.
class KeptItems {
public:
    KeptItems(const QList<ZORTagInventory::Item>& after, const QList<ZORTagInventory::Item>& before,
              bool versionChanges)
    {
        QVarLengthArray<NamedContent, InlineItems> kept;
        kept.reserve(after.size());
        for (const ZORTagInventory::Item& item : after)
            kept.push_back({comparedName(item, versionChanges), item.content});
        std::sort(kept.begin(), kept.end());
        QVarLengthArray<NameOf, InlineItems> looked;
        looked.reserve(before.size());
        for (const ZORTagInventory::Item& item : before)
            looked.push_back(comparedName(item, versionChanges));
        std::sort(looked.begin(), looked.end());
        m_names.reserve(kept.size() + looked.size());
        m_contents.reserve(kept.size());
        auto keptAt = kept.cbegin();
        auto lookedAt = looked.cbegin();
        while (keptAt != kept.cend() || lookedAt != looked.cend()) {
            const NameOf name = lookedAt == looked.cend() || (keptAt != kept.cend() && keptAt->name < *lookedAt)
                ? keptAt->name
                : *lookedAt;
            Name entry{name, keptAt != kept.cend() && keptAt->name == name, m_contents.size(), 0};
            for (; keptAt != kept.cend() && keptAt->name == name; ++keptAt) {
                if (m_contents.size() > entry.contents && m_contents.back().content == keptAt->content)
                    ++m_contents.back().count;
                else
                    m_contents.push_back({keptAt->content, 1});
            }
            while (lookedAt != looked.cend() && *lookedAt == name)
                ++lookedAt;
            entry.contentsEnd = m_contents.size();
            m_names.push_back(entry);
        }
    }

    // Whether the name is held; name is one that an item of the original is matched under.
    bool holds(NameOf name) { return find(name).held; }
    // Takes an item of the content from those of the name, which is then held.
    bool take(NameOf name, QByteArrayView content)
    {
        Name& entry = find(name);
        entry.held = true;
        const auto end = m_contents.begin() + entry.contentsEnd;
        const auto found
            = std::lower_bound(m_contents.begin() + entry.contents, end, content,
                               [](const Count& a, QByteArrayView b) { return contentBefore(a.content, b); });
        if (found == end || found->content != content || found->count == 0)
            return false;
        --found->count;
        return true;
    }

private:
    struct Name {
        NameOf name;
        bool held;
        qsizetype contents, contentsEnd; // its range in m_contents
    };
    struct Count {
        QByteArrayView content;
        qsizetype count;
    };

    Name& find(NameOf name)
    {
        return *std::lower_bound(m_names.begin(), m_names.end(), name,
                                 [](const Name& a, const NameOf& b) { return a.name < b; });
    }

    QVarLengthArray<Name, InlineItems> m_names;
    QVarLengthArray<Count, InlineItems> m_contents;
};

// A standard genre beside a genre text of the same name says nothing that text does not; the
// text is compared on its own.
bool repeatsGenreText(const ZORTagInventory& inventory, const ZORTagInventory::Item& item)
{
    return item.family == ZORTagInventory::MP4 && item.name == MP4StandardGenre
        && std::any_of(inventory.items.cbegin(), inventory.items.cend(), [&item](const ZORTagInventory::Item& other) {
               return other.family == ZORTagInventory::MP4 && other.name == MP4GenreText && other.content == item.content;
           });
}

} // namespace

quint32 ZORTagInventory::syncSafe(const QByteArray& data, qsizetype at) { return syncSafeAt(data, at); }

QByteArray ZORTagInventory::removeUnsynchronisation(const QByteArray& data)
{
    QByteArray out;
    out.reserve(data.size());
    for (qsizetype i = 0; i < data.size(); ++i) {
        out.append(data.at(i));
        if (quint8(data.at(i)) == 0xff && i + 1 < data.size() && data.at(i + 1) == 0)
            ++i;
    }
    return out;
}

std::optional<ZORTagInventory::AtomSize> ZORTagInventory::mp4AtomSize(const QByteArray& header, qint64 room)
{
    if (header.size() < 8)
        return std::nullopt;
    AtomSize atom{be(header, 0, 4), 8};
    if (atom.size == 1) {
        if (header.size() < 16)
            return std::nullopt;
        atom = {qint64(quint64(be(header, 8, 4)) << 32 | be(header, 12, 4)), 16};
    } else if (atom.size == 0) {
        atom.size = room;
    }
    if (atom.size < atom.headerSize || atom.size > room)
        return std::nullopt;
    return atom;
}

bool ZORTagInventory::isChunkPad(const QByteArray& following)
{
    const QByteArray id = following.left(4);
    const bool named = id.size() == 4 && id.at(0) != ' '
        && std::all_of(id.cbegin(), id.cend(), [](char c) { return c >= ' ' && c <= '~'; });
    return id.isEmpty() || id.at(0) == '\0' || !named;
}

ZORTagInventory ZORTagInventory::of(const Reader& read, qint64 size)
{
    ZORTagInventory inventory;
    // Room for the items of most tags, made at once.
    inventory.items.reserve(16);
    Scanner(read, size, inventory).scan();
    return inventory;
}

QString ZORTagInventory::key(Family family, const QString& name)
{
    // Made many times a save: built in one allocation. Every family is a single digit.
    static_assert(Unread < 10 && AIFFText < 10);
    QString made;
    keyIn(made, {family, name});
    return made;
}

QStringList ZORTagInventory::lost(const ZORTagInventory& before, const ZORTagInventory& after,
                                  const Allowance& allowance, qsizetype* lostCount)
{
    const QSet<QString> touchedItems = withLoneDescribedFrames(before, allowance.touched);
    QStringList prefixes;
    for (const QString& touched : touchedItems) {
        if (touched.endsWith(QLatin1Char('*')))
            prefixes.append(touched.chopped(1));
    }
    bool replaced[AIFFText + 1];
    for (int family = 0; family <= AIFFText; ++family)
        replaced[family] = allowance.replacedFamilies.contains(Family(family));
    const bool versionChanges = before.id3v2Version != 0 && before.id3v2Version != allowance.id3v2Version;
    KeptItems kept(after.items, before.items, versionChanges);
    // The items of the result by their own name, for the items of copies; few files have any.
    std::vector<NamedContent> present;
    const auto isPresent = [&present, &after](NamedContent item) {
        if (present.empty()) {
            present.reserve(size_t(after.items.size()));
            for (const Item& other : after.items)
                present.push_back({{other.family, other.name}, other.content});
            std::sort(present.begin(), present.end());
        }
        return std::binary_search(present.cbegin(), present.cend(), item);
    };
    QString itemKey, comparedKey;
    QStringList names;
    qsizetype count = 0;
    for (const Item& item : before.items) {
        keyIn(itemKey, {item.family, item.name});
        const NameOf compared = comparedName(item, versionChanges);
        if (replaced[item.family] || touchedItems.contains(itemKey)
            || (compared.name.data() != item.name.data() && touchedItems.contains(keyIn(comparedKey, compared)))
            || std::any_of(prefixes.cbegin(), prefixes.cend(),
                           [&itemKey](const QString& p) { return itemKey.startsWith(p); })
            || (versionChanges && item.family == ID3v2 && convertedByVersionChange(item.name)
                && (!heldByEitherVersion(item.name) || kept.holds(compared)))
            || repeatsGenreText(before, item))
            continue;
        // A copy's item joined into the tag it copies is kept, and so is one the user edited there.
        if (item.copyOf) {
            const NameOf copied{item.copyOf->first, item.copyOf->second};
            if (replaced[copied.family] || touchedItems.contains(keyIn(comparedKey, copied))
                || isPresent({copied, item.content}))
                continue;
        }
        if (item.mayGo && !kept.holds(compared))
            continue;
        if (kept.take(compared, item.content))
            continue;
        ++count;
        if (!names.contains(item.name))
            names.append(item.name);
    }
    if (lostCount)
        *lostCount = count;
    return names;
}

std::optional<QString> ZORTagInventory::lossOf(const Reader& before, qint64 beforeSize, const Reader& after,
                                               qint64 afterSize, const Allowance& allowance)
{
    qsizetype count = 0;
    const QStringList names = lost(of(before, beforeSize), of(after, afterSize), allowance, &count);
    if (count == 0)
        return std::nullopt;
    return QStringLiteral("it would lose %1 %2: %3")
        .arg(count)
        .arg(count == 1 ? QStringLiteral("field that was not edited") : QStringLiteral("fields that were not edited"))
        .arg(names.join(QStringLiteral(", ")));
}

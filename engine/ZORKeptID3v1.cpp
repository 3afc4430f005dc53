/*
 * Edits an ID3v1 tag at the end of a stream in place, together with the TAG+ or Lyrics3v2 block
 * right before it. find() takes these blocks into memory and keeps their bytes as found in m_tail.
 * chooseEncoding() has to come before setFields(), whose texts all pass through encode().
 * writeTo() puts the tail together again and writes it only where m_tail still ends the stream.
 */
#include "engine/ZORKeptID3v1.h"

#include "engine/DQString.h"
#include "engine/ZORTagLibBridge.h"
#include "engine/save/ZORStreamBytes.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <taglib/id3v1genres.h>
#include <taglib/tiostream.h>

#include <algorithm>

using namespace ZORTagLibBridge;

namespace {

// The Lyrics3v2 trailer is six size digits and the nine characters of "LYRICS200", hence 15. Each
// of its fields starts with a three-letter name and five size digits.
constexpr qsizetype TagSize = 128, EnhancedSize = 227, LyricsTrailerSize = 15, SizeDigits = 6, FieldSizeDigits = 5;
const QByteArray LyricsBegin = QByteArrayLiteral("LYRICSBEGIN");
const QByteArray LyricsEnd = QByteArrayLiteral("LYRICS200");

// Where the tag's fields lie, and the widths a text takes in the tag, a TAG+ block and a
// Lyrics3v2 field.
constexpr qsizetype TextWidth = 30, EnhancedTextWidth = 60, LyricsTextWidth = 250;
// The track takes the last two bytes of the comment's room: 97 + 28 = 125 is the zero byte that
// marks it, and 126 its number.
constexpr qsizetype YearAt = 93, YearWidth = 4, CommentAt = 97, CommentWidth = 30, TrackCommentWidth = 28;
constexpr qsizetype TrackMarkAt = 125, TrackAt = 126, GenreAt = 127;
constexpr qsizetype EnhancedGenreAt = 185, EnhancedGenreWidth = 30;

// The title, artist and album: in the tag, going on in a TAG+ block, whole in a Lyrics3v2 field.
struct TextField {
    // The key is the one setFields() finds in its map; the two offsets count from the start of
    // their own block.
    const char* key;
    qsizetype tagAt;
    qsizetype enhancedAt;
    const char* lyricsName;
};
constexpr TextField TextFields[] = {{"title", 3, 4, "ETT"}, {"artist", 33, 64, "EAR"}, {"album", 63, 124, "EAL"}};

// The fields in the order they are set: the track before the comment, whose room it takes.
constexpr const char* FieldOrder[] = {"title", "artist", "album", "date", "track", "comment", "genre"};

// A field's text: up to its first zero byte, without the blanks that pad it.
QByteArray textOf(const QByteArray& field)
{
    QByteArray text = field.left(field.indexOf('\0') < 0 ? field.size() : field.indexOf('\0'));
    while (text.endsWith(' '))
        text.chop(1);
    return text;
}

// Writes bytes into the field of width at at, padded with zero bytes; a field that holds the
// same text already keeps its own bytes.
void put(QByteArray& block, qsizetype at, qsizetype width, const QByteArray& bytes)
{
    // Comparing texts rather than bytes leaves a field padded with blanks as it is, so setting an
    // unchanged value causes no write. The new bytes are cut or padded to exactly width, which
    // keeps the offsets behind them right.
    if (textOf(block.mid(at, width)) != textOf(bytes))
        block.replace(at, width, bytes.leftJustified(width, '\0', true));
}

QByteArray readAt(TagLib::IOStream* stream, long offset, qsizetype length)
{
    // A stream shorter than the block asked for gives a negative offset: 100 bytes less a tag of
    // 128 is -28. The empty answer then fails the caller's check for the mark.
    if (offset < 0)
        return {};
    return ZORStreamBytes::at(stream, offset, length);
}

// The fields of a Lyrics3v2 block's content (between "LYRICSBEGIN" and its size); none when
// they do not fill it exactly.
std::optional<std::vector<std::pair<QByteArray, QByteArray>>> lyricsFields(const QByteArray& content)
{
    std::vector<std::pair<QByteArray, QByteArray>> fields;
    for (qsizetype at = 0; at < content.size();) {
        bool number = false;
        // In "EAL00003Abc" the size is 3, the data starts at 8 and the next field at 11. Digits
        // cut off by the end, or a size reaching past it, make the whole content unreadable rather
        // than half read.
        const qsizetype length = content.mid(at + 3, FieldSizeDigits).toLongLong(&number);
        const qsizetype data = at + 3 + FieldSizeDigits;
        if (!number || length < 0 || data + length > content.size())
            return std::nullopt;
        fields.emplace_back(content.mid(at, 3), content.mid(data, length));
        at = data + length;
    }
    return fields;
}

bool isASCII(const QString& text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

} // namespace

std::optional<ZORKeptID3v1> ZORKeptID3v1::find(TagLib::IOStream* stream)
{
    const long length = stream->length();
    ZORKeptID3v1 kept;
    kept.m_tag = readAt(stream, length - TagSize, TagSize);
    if (kept.m_tag.size() != TagSize || !kept.m_tag.startsWith("TAG")) {
        stream->seek(0);
        return std::nullopt;
    }
    const long before = length - TagSize;
    // Both kinds of block are looked for directly before the tag, and a TAG+ block rules out the
    // lyrics, so at most one of them is held.
    kept.m_enhanced = readAt(stream, before - EnhancedSize, EnhancedSize);
    if (!kept.m_enhanced.startsWith("TAG+"))
        kept.m_enhanced.clear();
    const QByteArray trailer = readAt(stream, before - LyricsTrailerSize, LyricsTrailerSize);
    if (kept.m_enhanced.isEmpty() && trailer.endsWith(LyricsEnd)) {
        bool number = false;
        const qsizetype size = trailer.left(SizeDigits).toLongLong(&number);
        // The size counts from "LYRICSBEGIN" to the last field, without the trailer. With the tag
        // at 10000 and a size of 111 the block starts at 10000 - 15 - 111 = 9874 and has 100 bytes
        // of fields.
        const long start = before - LyricsTrailerSize - long(size);
        if (number && size >= LyricsBegin.size() && readAt(stream, start, LyricsBegin.size()) == LyricsBegin) {
            kept.m_lyrics = readAt(stream, start, size + LyricsTrailerSize);
            // When the fields cannot be told apart m_lyricsFields stays none, and lyricsBlock()
            // gives the block back byte for byte.
            kept.m_lyricsFields = lyricsFields(kept.m_lyrics.mid(LyricsBegin.size(), size - LyricsBegin.size()));
        }
    }
    // In the order of the file, the same order writeTo() uses to build the new tail.
    kept.m_tail = kept.m_lyrics + kept.m_enhanced + kept.m_tag;
    stream->seek(0);
    return kept;
}

void ZORKeptID3v1::chooseEncoding(const std::optional<QString>& chosen)
{
    const QList<QByteArray> held = texts();
    if (chosen) {
        QStringDecoder decoder(chosen->toLatin1().constData(), QStringConverter::Flag::Stateless);
        for (const QByteArray& text : held)
            decoder.decode(text);
        if (decoder.isValid() && !decoder.hasError()) {
            m_encoding = chosen;
            return;
        }
    }
    const bool eightBit = std::any_of(held.cbegin(), held.cend(), [](const QByteArray& text) {
        return std::any_of(text.cbegin(), text.cend(), [](char c) { return quint8(c) >= 0x80; });
    });
    // Bytes from 0x80 up in an unknown encoding leave m_encoding empty, and encode() then takes
    // ASCII only, so that no second encoding gets mixed in. Where the texts are all ASCII there is
    // nothing to clash with, and "é" can be written as the byte E9.
    m_encoding = eightBit ? std::nullopt : std::optional(QStringLiteral("ISO-8859-1"));
}

QList<QByteArray> ZORKeptID3v1::texts() const
{
    QList<QByteArray> fields;
    for (const TextField& field : TextFields) {
        fields << m_tag.mid(field.tagAt, TextWidth);
        if (!m_enhanced.isEmpty())
            fields << m_enhanced.mid(field.enhancedAt, EnhancedTextWidth);
    }
    fields << m_tag.mid(YearAt, YearWidth) << m_tag.mid(CommentAt, hasTrack() ? TrackCommentWidth : CommentWidth);
    if (!m_enhanced.isEmpty())
        fields << m_enhanced.mid(EnhancedGenreAt, EnhancedGenreWidth);
    // Whatever lies behind a field's first zero byte is cut off, so leftovers there have no say in
    // the encoding.
    QList<QByteArray> held;
    for (const QByteArray& field : std::as_const(fields))
        held << textOf(field);
    // The lyrics and the other fields of a Lyrics3v2 block are text of the same program.
    if (m_lyricsFields) {
        for (const auto& [name, content] : *m_lyricsFields)
            held << content;
    }
    return held;
}

// A zero in both bytes is plain padding, not track 0, and the comment then has its full 30 bytes.
// A comment of 30 characters fills byte 125 and so means no track.
bool ZORKeptID3v1::hasTrack() const { return m_tag.at(TrackMarkAt) == '\0' && m_tag.at(TrackAt) != '\0'; }

// None means that the text cannot be written; an empty text gives empty bytes, which is a valid
// answer and clears a field.
std::optional<QByteArray> ZORKeptID3v1::encode(const QString& text) const
{
    if (!m_encoding)
        return isASCII(text) ? std::optional(text.toLatin1()) : std::nullopt;
    QStringEncoder encoder(m_encoding->toLatin1().constData(), QStringConverter::Flag::Stateless);
    const QByteArray bytes = encoder.encode(text);
    // Some encoders put a stand-in character where they have none: the text must come back.
    QStringDecoder decoder(m_encoding->toLatin1().constData(), QStringConverter::Flag::Stateless);
    const QString back = decoder.decode(bytes);
    if (encoder.hasError() || decoder.hasError() || back != text)
        return std::nullopt;
    return bytes;
}

// Gives the bytes of the longest beginning that fits width, and the text left over. Trying ever
// shorter beginnings keeps multi-byte characters whole: of 30 "é" in UTF-8 with a width of 30, the
// first 15 fit and 15 are left over.
std::pair<QByteArray, QString> ZORKeptID3v1::fit(const QString& text, qsizetype width) const
{
    // Each character takes a byte at least.
    for (qsizetype n = std::min(text.size(), width); n > 0; --n) {
        // Ending here would cut a surrogate pair in two.
        if (text.at(n - 1).isHighSurrogate())
            continue;
        if (const std::optional<QByteArray> bytes = encode(text.left(n)); bytes && bytes->size() <= width)
            return {*bytes, text.mid(n)};
    }
    return {QByteArray(), text};
}

// A key missing from values leaves its field alone, while an empty value clears it.
void ZORKeptID3v1::setFields(const QMap<QString, QString>& values)
{
    for (const char* key : FieldOrder) {
        const auto value = values.constFind(QLatin1String(key));
        if (value == values.cend())
            continue;
        // Text the encoding cannot write is cleared rather than guessed at.
        const QString text = encode(*value) ? *value : QString();
        const auto field = std::find_if(std::cbegin(TextFields), std::cend(TextFields),
                                        [key](const TextField& f) { return qstrcmp(f.key, key) == 0; });
        if (field != std::cend(TextFields))
            setText(field - std::cbegin(TextFields), text);
        else if (qstrcmp(key, "comment") == 0)
            put(m_tag, CommentAt, hasTrack() ? TrackCommentWidth : CommentWidth,
                fit(text, hasTrack() ? TrackCommentWidth : CommentWidth).first);
        else if (qstrcmp(key, "genre") == 0)
            setGenre(*value, text);
        else
            setNumber(key, DQString::intValue(*value));
    }
}

void ZORKeptID3v1::setText(qsizetype index, const QString& text)
{
    const TextField& field = TextFields[index];
    // An ASCII title of 100 characters puts 30 in the tag and the next 60 in a TAG+ block, and the
    // last 10 are dropped; a Lyrics3v2 field takes all 100. The TAG+ part is written even when
    // nothing is left over, or the end of a longer former title would stay.
    const auto [head, rest] = fit(text, TextWidth);
    put(m_tag, field.tagAt, TextWidth, head);
    if (!m_enhanced.isEmpty())
        put(m_enhanced, field.enhancedAt, EnhancedTextWidth, fit(rest, EnhancedTextWidth).first);
    setLyricsField(field.lyricsName, fit(text, LyricsTextWidth).first);
}

// The index is looked up by the value itself, as a number needs no encoding; only the TAG+ genre
// is text and takes what encode() accepts. An empty value gives 255, the index for no genre, as
// does a name that is not in TagLib's list.
void ZORKeptID3v1::setGenre(const QString& value, const QString& text)
{
    const int index = value.isEmpty() ? 255 : TagLib::ID3v1::genreIndex(toTagLib(value));
    m_tag[GenreAt] = char(index);
    if (!m_enhanced.isEmpty())
        put(m_enhanced, EnhancedGenreAt, EnhancedGenreWidth, fit(text, EnhancedGenreWidth).first);
}

// Any key but "date" is taken as the track, and setFields() sends only these two here. A year
// outside 1 to 9999 clears its field.
void ZORKeptID3v1::setNumber(const char* key, qint32 number)
{
    if (qstrcmp(key, "date") == 0) {
        put(m_tag, YearAt, YearWidth, number > 0 && number <= 9999 ? QByteArray::number(number) : QByteArray());
    } else if (number >= 1 && number <= 255) {
        // Overwrites the last two bytes of a 30-byte comment. As the track is set first,
        // hasTrack() is already true when setFields() measures the comment, which is then fitted
        // to 28 bytes.
        m_tag[TrackMarkAt] = '\0';
        m_tag[TrackAt] = char(number);
    } else if (hasTrack()) {
        // Reached only when a track is held: without one these bytes belong to the comment and
        // must stay.
        m_tag[TrackAt] = '\0';
    }
}

void ZORKeptID3v1::setLyricsField(const char* name, const QByteArray& bytes)
{
    // Only a field the block holds: a block without it is as other programs wrote it.
    if (!m_lyricsFields)
        return;
    const auto field = std::find_if(m_lyricsFields->begin(), m_lyricsFields->end(),
                                    [name](const LyricsField& f) { return f.first == name; });
    if (field == m_lyricsFields->end())
        return;
    // An emptied field is taken out whole, so the block gets shorter and writeTo() has to replace
    // the entire tail.
    if (bytes.isEmpty())
        m_lyricsFields->erase(field);
    else
        field->second = bytes;
}

QByteArray ZORKeptID3v1::lyricsBlock() const
{
    if (!m_lyricsFields)
        return m_lyrics;
    QByteArray block = LyricsBegin;
    for (const auto& [name, content] : *m_lyricsFields)
        block += name + QByteArray::number(content.size()).rightJustified(FieldSizeDigits, '0') + content;
    // The size is taken before the digits and the end mark are added, matching how find() reads
    // it: "LYRICSBEGIN" and "ETT00004Live" make 11 + 12 = 23, written as "000023".
    return block + QByteArray::number(block.size()).rightJustified(SizeDigits, '0') + LyricsEnd;
}

bool ZORKeptID3v1::writeTo(TagLib::IOStream* stream) const
{
    const long tailAt = stream->length() - long(m_tail.size());
    // The tail must still be what find() saw; if the end of the stream has changed since, nothing
    // is written and the answer is false. m_tail is not renewed after a write, so further edits
    // need a new find().
    if (readAt(stream, tailAt, m_tail.size()) != m_tail)
        return false;
    const QByteArray tail = lyricsBlock() + m_enhanced + m_tag;
    // Only the lyrics can change the length, as put() keeps the tag and the TAG+ block at their
    // sizes. insert() then replaces the old tail and moves the end of the stream.
    if (tail.size() != m_tail.size()) {
        stream->insert(toByteVector(tail), static_cast<unsigned long>(tailAt),
                       static_cast<unsigned long>(m_tail.size()));
        return true;
    }
    // Only the bytes from the first to the last that differ.
    qsizetype first = 0, last = tail.size();
    // When only the genre changed, both ends close in on the tag's last byte and a single byte is
    // written. Equal tails bring first up to last, and nothing is written.
    while (first < last && tail.at(first) == m_tail.at(first))
        ++first;
    while (last > first && tail.at(last - 1) == m_tail.at(last - 1))
        --last;
    if (first < last) {
        stream->seek(tailAt + long(first));
        stream->writeBlock(toByteVector(tail.mid(first, last - first)));
    }
    return true;
}

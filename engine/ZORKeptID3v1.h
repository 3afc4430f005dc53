#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace TagLib {
class IOStream;
}

// The ID3v1 tag at the end of an MP3 file with the block right before it that extends it: an
// enhanced "TAG+" block (the title, artist and album going on past the tag's 30 bytes, and a
// genre text) or a Lyrics3v2 block (lyrics, and maybe a longer title, artist and album).
// TagLib knows neither block, and writes the tag itself anew (without its fields' padding, a
// 30-byte comment cut to 28 bytes), so a save that keeps the tag patches it here: a field set
// takes its new bytes in the tag and in the block wherever it holds that field; every other
// byte stays as it was.
class ZORKeptID3v1 {
public:
    // The tag and its block at the end of the stream; none without an ID3v1 tag.
    static std::optional<ZORKeptID3v1> find(TagLib::IOStream* stream);

    // Whether a block extends the tag: without the tag no reader finds it.
    bool isExtended() const { return !m_enhanced.isEmpty() || !m_lyrics.isEmpty(); }

    // The encoding new text is written in (an IANA name): chosen, the encoding the file's
    // 8-bit text was decoded in, where it reads the tag's text; else ISO-8859-1 where all the
    // tag's text is ASCII; else none, and only ASCII text can be written.
    void chooseEncoding(const std::optional<QString>& chosen);

    // Each field of a key (title, artist, album, comment, genre, date, track) takes its value,
    // in the tag and in the block's fields that hold it, as far as it fits. Text the encoding
    // cannot write, and a number the tag has no room for, clear the field instead.
    void setFields(const QMap<QString, QString>& values);

    // Writes the fields set into the stream, whose end must still hold the tag and its block
    // as found (a save of the tags before them may have moved them); false, writing nothing,
    // when it does not.
    bool writeTo(TagLib::IOStream* stream) const;

private:
    // A field of a Lyrics3v2 block: its three-letter name and its content.
    using LyricsField = std::pair<QByteArray, QByteArray>;

    std::optional<QByteArray> encode(const QString& text) const;
    // The bytes of the longest start of text that fits in width bytes, and the text left.
    std::pair<QByteArray, QString> fit(const QString& text, qsizetype width) const;
    void setText(qsizetype field, const QString& text);
    void setGenre(const QString& value, const QString& text);
    void setNumber(const char* key, qint32 number);
    // A field the Lyrics3v2 block holds takes the bytes; none remove it.
    void setLyricsField(const char* name, const QByteArray& bytes);
    // The text of the tag's and the block's fields.
    QList<QByteArray> texts() const;
    bool hasTrack() const;
    QByteArray lyricsBlock() const;

    QByteArray m_tag;      // the 128 bytes, as they are to be written
    QByteArray m_enhanced; // the 227 bytes of a TAG+ block, or none
    QByteArray m_lyrics;   // a Lyrics3v2 block as found, or none
    // The fields of the Lyrics3v2 block, as they are to be written; none where its fields do
    // not hold together, and then the block stays as it is.
    std::optional<std::vector<LyricsField>> m_lyricsFields;
    QByteArray m_tail; // the block and the tag as found
    std::optional<QString> m_encoding;
};

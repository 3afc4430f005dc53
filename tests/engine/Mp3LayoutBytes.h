#pragma once

#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

// MP3 files as other programs lay them out, built byte by byte.
namespace mp3layout {

// The MPEG frames of a committed fixture, without its tags.
QByteArray audio();

// The same frames in free format, as an encoder writes them with no bitrate in their headers
// (bitrate index 0), their lengths as they were.
QByteArray freeFormatAudio();

// A size as ID3v2 writes it: four bytes of seven bits each, the highest first.
QByteArray syncSafe(quint32 value);

// An ID3v2.4 tag of the frames, and one UTF-8 text frame of such a tag.
QByteArray id3v24(const QByteArray& frames);
QByteArray textFrame(const char* id, const QString& text);
// An ID3v2.3 tag with the header flags given, and one Latin-1 text frame of such a tag.
QByteArray id3v23(const QByteArray& frames, char flags = 0);
QByteArray textFrame23(const char* id, const QByteArray& text);

// An APEv2 tag with a header and a footer, as GStreamer's muxer writes it, of text items (their
// bytes as they are).
QByteArray apeTag(const std::vector<std::pair<const char*, QByteArray>>& items);

// An ID3v1.1 tag of raw bytes (comment "Comment", track 5, genre 12).
QByteArray id3v1(const QByteArray& title, const QByteArray& artist, const QByteArray& album, const QByteArray& year);
// The enhanced "TAG+" block that extends an ID3v1 tag's text.
QByteArray enhancedBlock();
// An ID3v1.0 tag: its comment takes 30 bytes, it has no track, and no genre.
QByteArray id3v10(const QByteArray& title, const QByteArray& comment);
// A Lyrics3v2 block, which stands right before an ID3v1 tag: of the fields given, or of an
// indicator and lyrics.
QByteArray lyrics3v2Block(const std::vector<std::pair<const char*, QByteArray>>& fields);
QByteArray lyrics3v2Block();

// The text in a legacy encoding (an IANA name).
QByteArray encoded(const char* encoding, const QString& text);

} // namespace mp3layout

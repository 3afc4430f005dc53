#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace ZORFileIO {
class ReadWindow;
}

// Where the audio data of a file lies, found from the audio data itself (frame headers,
// the media data atom, the data chunk or object, audio pages) and never from the sizes its
// tags claim, so that a tag whose size was damaged cannot make a save cut into the audio.
class ZORAudioDataLayout {
public:
    struct Range {
        qint64 start;
        qint64 end;
        bool operator==(const Range&) const = default;
    };

    QString container;
    QList<Range> audio;           // in file order; a save may move each one, never change it
    QList<quint64> chunkOffsets;  // MP4: every entry of every chunk offset table, in file order
    QList<Range> chunkOffsetTables; // MP4: the atoms that hold them
    QList<qint64> frameMarks;       // MPEG: frames the walk met, spread over the stream, its last one last

    // Where a stream of MPEG frames starts in a file, found as tolerant readers find it: right
    // after its ID3v2 tag, an APE tag before the audio and zero padding, free-format frames
    // (bitrate index 0) included; and what its first frame says. read gives the bytes at
    // offset (fewer at the end).
    struct MpegStream {
        qint64 start;
        int sampleRate;
        int channels;
    };
    using Reader = std::function<QByteArray(qint64 offset, qint64 length)>;
    static std::optional<MpegStream> mpegStreamAfterTag(const Reader& read);

    // The layout of the file of size bytes open for reading at fd, or nothing, with why, when
    // its container is not known or its structure does not hold together (or cannot be read).
    // Given the layout the same file had before, an MPEG stream that still starts where it did
    // and still holds the frames met then is not walked again.
    // Where nothing is found, unknown says whether the file bears no mark of any container
    // (no MPEG frames either), rather than one whose structure is damaged. With marksLeft,
    // the frames met then are not looked at, and marksLeft says whether the earlier layout
    // was taken so: stillHoldsItsFrames() is then the caller's to ask before it relies on it.
    static std::optional<ZORAudioDataLayout> of(int fd, qint64 size, QString* why,
                                                const ZORAudioDataLayout* earlier = nullptr, bool* unknown = nullptr,
                                                bool* marksLeft = nullptr);
    // The same, reading the file through a window others may share.
    static std::optional<ZORAudioDataLayout> of(ZORFileIO::ReadWindow& window, QString* why,
                                                const ZORAudioDataLayout* earlier = nullptr, bool* unknown = nullptr,
                                                bool* marksLeft = nullptr);
    // Whether the frames the walk of this MPEG layout met are still frames of its stream in
    // the file of size bytes at fd, each followed by the next one and its last one by no other.
    bool stillHoldsItsFrames(int fd, qint64 size) const;
};

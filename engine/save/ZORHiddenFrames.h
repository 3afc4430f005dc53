#pragma once

#include <QByteArray>
#include <QList>

#include <taglib/tbytevector.h>

#include <functional>

class ZORRecordingStream;

// Large frames of the ID3v2 tag at a file's start that a save leaves as they are, kept out of
// TagLib's sight while it writes: TagLib reads a tag whole and renders it whole, through a
// copy or two, so a frame of a hundred megabytes would cost several times that. Each such
// frame is replaced in the recording stream by a small frame of its own, the tag's size
// following; once TagLib has written, each stand-in is found in the tag it wrote and replaced
// by the frame's bytes, which the stream then reads from the file itself.
class ZORHiddenFrames {
public:
    // A cover of a few hundred kilobytes already costs TagLib more to read and render than
    // the rest of a title save takes.
    static constexpr qint64 HiddenFrameBytes = 64 * 1024;

    // Hides the plain frames of HiddenFrameBytes or more whose identifier needed does not ask
    // for, where the tag is one of ID3v2.3 or 2.4 whose frames lie as they are.
    ZORHiddenFrames(ZORRecordingStream& stream, const std::function<bool(const TagLib::ByteVector& id)>& needed);

    bool hidesAny() const { return !m_hidden.isEmpty(); }
    // Puts every hidden frame back in place of its stand-in, in the tag as TagLib left it, and
    // hides none any more; false, the stream left as it is, where a stand-in is not found in
    // a tag of the same version.
    bool restore();

private:
    struct Hidden {
        QByteArray token; // the stand-in's content
        qint64 source;    // the frame in the file
        qint64 length;
    };

    ZORRecordingStream& m_stream;
    int m_version = 0;
    QList<Hidden> m_hidden;
};

#pragma once

#include "engine/ZORXiphCommentFile.h"

#include <taglib/tfile.h>

#include <memory>

namespace TagLib {
class FileStream;
}

// An Ogg file holding a FLAC, Vorbis or Speex stream, whose Xiph comment it reads and writes.
// Any other stream (Opus among them) reads as empty and is never written.
class ZOROggAudioFile : public ZORXiphCommentFile {
public:
    // The stream kinds of eumFileSubType().
    enum OggStreamType : qint32 {
        OggStreamNone = 0,
        OggStreamFLAC = 1,
        OggStreamVorbis = 2,
        OggStreamSpeex = 3,
    };

    ZORAudioFilePtr clone() const override;
    void dumpMediaAttribInfo(DQError* error = nullptr) override;
    bool saveNew(const QString& path, DQError* error) override;

    // The stream's file, tried as Ogg FLAC, then Vorbis, then Speex, the first that TagLib
    // parses audio properties from; null for none. Sets eumFileSubType(). The stream must
    // outlive the file.
    std::unique_ptr<TagLib::File> getOggFileInstance(TagLib::IOStream* stream);

private:
    bool writeOggFile(TagLib::IOStream* stream, const QString& targetPath, DQError* error);
};

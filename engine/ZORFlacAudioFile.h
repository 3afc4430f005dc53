#pragma once

#include "engine/ZORXiphCommentFile.h"

namespace TagLib::FLAC {
class File;
}

// A FLAC file: its Xiph comment and picture blocks, and the ID3v1 and ID3v2 tags TagLib finds
// around it. Read in the order ID3v1, Xiph comment, ID3v2, so each later family wins for the
// keys it holds; picture blocks, when there are any, give the artwork. Every save writes an
// ID3v2 tag beside the comment; a kept ID3v1 tag takes the working values too.
class ZORFlacAudioFile : public ZORXiphCommentFile {
public:
    ZORAudioFilePtr clone() const override;
    void dumpMediaAttribInfo(DQError* error = nullptr) override;
    // Refuses content that is not FLAC.
    bool saveNew(const QString& path, DQError* error) override;

    // One item per picture block, in file order.
    AlbumImgList getPicturesFromFlacFile(TagLib::FLAC::File* file);
    // Replaces every picture block by one per artwork item that has bytes; the caller saves.
    void savePicturesToFlacFile(TagLib::FLAC::File* file) const;

private:
    bool writeFlacFile(TagLib::IOStream* stream, const QString& targetPath, bool stripID3v1, DQError* error);
};

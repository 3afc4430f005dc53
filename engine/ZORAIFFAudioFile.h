#pragma once

#include "engine/ZORAudioFile.h"
#include "engine/ZORTagChunkFile.h"

namespace TagLib::RIFF::AIFF {
class File;
}

// An AIFF file (aiff, aif, aifc) with an ID3v2 chunk, always written as ID3v2.4 whatever the
// preferred version, and the text chunks other readers take the title, artist, copyright and
// comment from: read where the ID3v2 chunk lacks the field, and given each changed value.
class ZORAIFFAudioFile : public ZORAudioFile {
public:
    ZORAudioFilePtr clone() const override;
    // Never fills error.
    void dumpMediaAttribInfo(DQError* error = nullptr) override;
    // Refuses content that is not an AIFF file.
    bool saveNew(const QString& path, DQError* error) override;

private:
    // Writes the changed values into the text chunks that hold their fields (removing a chunk
    // whose field was cleared, or whose value is not ASCII); refuses, with error, a file with
    // several chunks of such a field.
    bool saveTextChunks(ZORTagChunkFile<TagLib::RIFF::AIFF::File>& file, const QString& path, DQError* error) const;
};

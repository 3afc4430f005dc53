#pragma once

#include "engine/ZORAudioFile.h"

namespace TagLib::RIFF::Info {
class Tag;
}

// A WAV file: read from its ID3v2 chunk, and from its RIFF INFO chunk the fields the ID3v2
// chunk does not hold (all of them when it has none); always written as an ID3v2 chunk, of the
// preferred version (which also drops the INFO chunk, so the ID3v2 chunk takes the fields only
// INFO held) or, for any other stored version, as ID3v2.4 beside the INFO chunk as it was read.
class ZORWAVAudioFile : public ZORAudioFile {
public:
    ZORAudioFilePtr clone() const override;
    // Never fills error.
    void dumpMediaAttribInfo(DQError* error = nullptr) override;
    // Refuses content that is not a WAV file.
    bool saveNew(const QString& path, DQError* error) override;
    // The INFO fields: an ID of the tag map's INFO table fills its key (never the artwork, which
    // INFO cannot hold), any other ID becomes a custom tag of that name. Null: nothing.
    void dumpRiffInfoTag(const TagLib::RIFF::Info::Tag* tag);

private:
    // The keys of the table fields the INFO tag holds a value for.
    static QSet<QString> heldInfoFields(const TagLib::RIFF::Info::Tag* tag);
};

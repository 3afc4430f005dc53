#pragma once

#include "engine/ZORAudioFile.h"

// An AIFF file (aiff, aif, aifc) with an ID3v2 chunk, always written as ID3v2.4 whatever the
// preferred version.
class ZORAIFFAudioFile : public ZORAudioFile {
public:
    ZORAudioFilePtr clone() const override;
    // Never fills error.
    void dumpMediaAttribInfo(DQError* error = nullptr) override;
    // Refuses content that is not an AIFF file.
    bool saveNew(const QString& path, DQError* error) override;
};

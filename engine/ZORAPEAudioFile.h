#pragma once

#include "engine/ZORAudioFile.h"

// A Monkey's Audio file: an APE tag, written in full, and an optional ID3v1 tag at its end (APE
// wins). A save fills an ID3v1 tag the file holds, or strips it under the FLAC files'
// preference; it never creates one.
class ZORAPEAudioFile : public ZORAudioFile {
public:
    ZORAudioFilePtr clone() const override;
    // Never fills error.
    void dumpMediaAttribInfo(DQError* error = nullptr) override;
    // Refuses content that is not Monkey's Audio.
    bool saveNew(const QString& path, DQError* error) override;
};

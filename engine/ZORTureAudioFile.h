#pragma once

#include "engine/ZORAudioFile.h"

// A TrueAudio file with an ID3v2 tag at its start, and an ID3v1 tag and an APE tag at its end
// (ID3v2 wins, then APE). A save writes ID3v2.4, gives the APE tag the changed values too, and
// strips the ID3v1 tag or, when it is kept, fills it too. Files of
// other containers reach this class by their names (mkv, avi): they read as empty and are
// never written.
class ZORTureAudioFile : public ZORAudioFile {
public:
    ZORAudioFilePtr clone() const override;
    // Never fills error.
    void dumpMediaAttribInfo(DQError* error = nullptr) override;
    // Refuses content that is not TrueAudio.
    bool saveNew(const QString& path, DQError* error) override;
};

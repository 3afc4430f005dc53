#pragma once

#include "engine/ZORAudioFile.h"

// A Musepack file: an APE tag, written in full, and an ID3v1 tag at its end (APE wins). A save
// strips the ID3v1 tag under the MP3 files' preference, else fills it, creating it when missing.
class ZORMPCAudioFile : public ZORAudioFile {
public:
    ZORAudioFilePtr clone() const override;
    // Never fills error.
    void dumpMediaAttribInfo(DQError* error = nullptr) override;
    // Refuses content that is not Musepack.
    bool saveNew(const QString& path, DQError* error) override;
};

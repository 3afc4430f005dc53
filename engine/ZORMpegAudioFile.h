#pragma once

#include "engine/ZORAudioFile.h"

// An MP3 file with up to three tag families: ID3v2 at its start, an APE tag (at its end, or
// right before its audio) and ID3v1 at its end. All three are read (ID3v2 wins over APE, APE
// over ID3v1); a save writes ID3v2 as the preferred version, writes or strips ID3v1 and keeps
// (updated) or strips the APE tag, as the tag-writing preferences say. Also the class of
// every extension the factory does not know.
class ZORMpegAudioFile : public ZORAudioFile {
public:
    ZORAudioFilePtr clone() const override;
    void dumpMediaAttribInfo(DQError* error = nullptr) override;
    // Also writes a clean file when a family it holds is to be stripped. Refuses content that
    // is not MPEG audio.
    bool saveNew(const QString& path, DQError* error) override;

private:
    // The tag-writing preferences one save follows.
    struct WriteOptions {
        bool stripAPE;
        bool stripID3v1;
        qint64 id3v2Version;
    };
    // Writes the tags into the working copy of the file at path; false when TagLib cannot open
    // or save it, the ID3v2 version would lose frames, or a second ID3v2 or APE tag the save
    // could not join to the first would be dropped. An APE tag before the audio moves to the
    // end; a kept APE tag whose items the save does not change stays byte for byte. The ID3v1
    // tag stays, whatever the options say, where a TAG+ or Lyrics3v2 block extends it, or
    // where it holds 8-bit text no encoding was chosen for (noted in keptUndecodedText()): it
    // and its block take the fields the user changed, the others keep their bytes
    // (saveKeptID3V1Info()). keptID3v1 tells when the options would have stripped it.
    bool writeTags(TagLib::IOStream* stream, const QString& path, WriteOptions options, bool* keptID3v1,
                   DQError* error);
};

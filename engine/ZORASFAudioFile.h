#pragma once

#include "engine/ZORAudioFile.h"

namespace TagLib::ASF {
class Tag;
}

// An Advanced Systems Format file (wma, wmv, asf): its attributes, named through the ASF table
// of the tag map, and its content-description fields. Attributes that no key maps become
// custom tags when they hold text.
class ZORASFAudioFile : public ZORAudioFile {
public:
    ZORASFAudioFile() = default;

    ZORAudioFilePtr clone() const override;

    // Reads the file at filePath(); a file that is no ASF stream reads as empty. Never fills error.
    void dumpMediaAttribInfo(DQError* error = nullptr) override;
    // Reads the attributes, then the tag's own fields over them; nothing for a missing tag.
    void dumpASFTag(const TagLib::ASF::Tag* tag);

    // Writes the values into the file at path through a checked working copy; false when there
    // is nothing to write or the write failed (the file then stays dirty).
    bool saveNew(const QString& path, DQError* error) override;
    // Fills the tag from the values; nothing for a missing tag.
    void saveASFTag(TagLib::ASF::Tag* tag) const;

private:
    bool writeASFFile(TagLib::IOStream* stream, const QString& path, DQError* error) const;
};

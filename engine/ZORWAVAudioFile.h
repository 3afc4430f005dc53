#pragma once

#include "engine/ZORAudioFile.h"
#include "engine/ZORTextFields.h"

namespace TagLib::RIFF::Info {
class Tag;
}

// A WAV file: read from its ID3v2 chunk, and from its RIFF INFO chunk the fields the ID3v2
// chunk does not hold (all of them when it has none); written as an ID3v2 chunk of the
// preferred version (2.4 for any other stored version), which takes the values only INFO
// holds, beside the file's INFO chunk, which takes every changed field it can hold and every
// value it lacks a field for; its other fields stay.
class ZORWAVAudioFile : public ZORAudioFile {
public:
    ZORAudioFilePtr clone() const override;
    // Never fills error.
    void dumpMediaAttribInfo(DQError* error = nullptr) override;
    // Refuses content that is not a WAV file.
    bool saveNew(const QString& path, DQError* error) override;
    // The INFO fields: an ID of the tag map's INFO table fills its key (never the artwork, which
    // INFO cannot hold), an ID other writers use for a field of the table fills that field where
    // the table's own ID is absent, any other ID becomes a custom tag of that name. Null: nothing.
    void dumpRiffInfoTag(const TagLib::RIFF::Info::Tag* tag);

private:
    // The keys of the table fields the INFO tag holds a value for.
    static QSet<QString> heldInfoFields(const TagLib::RIFF::Info::Tag* tag);
    // The INFO fields of the table and the other writers' IDs of the last read; those that are
    // RIFF's own are made where the file has an INFO list.
    QList<ZORTextFields::Field> infoFields(bool listExists) const;
    // Writes the changed values into the INFO tag, and into a file's list the values it lacks
    // a field for; answers whether it wrote any.
    bool saveInfoTag(TagLib::RIFF::Info::Tag* tag, bool listExists) const;
};

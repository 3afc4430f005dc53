#pragma once

#include "engine/ZORAudioFile.h"

#include <QMap>

namespace TagLib {
class String;
namespace ASF {
class Tag;
}
} // namespace TagLib

// An Advanced Systems Format file (wma, wmv, asf): its attributes, named through the ASF table
// of the tag map, and its content-description fields. Attributes that no key maps become
// custom tags when they hold text, numbers or flags. A repeated attribute reads as its values
// joined by one blank and keeps them all unless the user changes it.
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
    // Writes the values the user changed into the tag, each in the kind of attribute the file
    // keeps under its name; nothing for a missing tag.
    void saveASFTag(TagLib::ASF::Tag* tag) const;

private:
    bool writeASFFile(TagLib::IOStream* stream, const QString& path, DQError* error) const;
    void writeAttribute(TagLib::ASF::Tag* tag, const TagLib::String& name, const QString& value) const;
    // The name of a number or flag attribute whose changed value is no number or flag of its
    // kind; none when every changed value can be written.
    std::optional<QString> unwritableAttribute() const;

    // The kind (TagLib's attribute type) of the first attribute of each name read.
    QMap<QString, qint32> m_attributeKinds;
};

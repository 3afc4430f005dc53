/*
 * Reads and writes the APE and ID3v1 tags of Musepack files through TagLib. Reading passes
 * whichever tags exist to the base class. Saving starts with the base class's saveNew, then
 * updates both tags in a callback that saveThroughWorkingCopy runs on a stream.
 */
#include "engine/ZORMPCAudioFile.h"

#include "engine/ZORMp3TagSettings.h"
#include "engine/ZORTagLibBridge.h"

#include <taglib/apetag.h>
#include <taglib/id3v1tag.h>
#include <taglib/mpcfile.h>

ZORAudioFilePtr ZORMPCAudioFile::clone() const
{
    return cloneInto(std::make_shared<ZORMPCAudioFile>());
}

void ZORMPCAudioFile::dumpMediaAttribInfo(DQError* error)
{
    dumpThroughStream(
        [this](TagLib::IOStream* stream) {
            // The audio properties are read here because dumpAudioPropeties needs them; the save
            // opens the file without them.
            TagLib::MPC::File file(stream, true, TagLib::AudioProperties::Average);
            dumpAudioPropeties(&file);
            dumpTagFamilies(file.hasID3v1Tag() ? file.ID3v1Tag() : nullptr, file.hasAPETag() ? file.APETag() : nullptr,
                            nullptr);
        },
        error);
}

bool ZORMPCAudioFile::saveNew(const QString& path, DQError* error)
{
    if (!ZORAudioFile::saveNew(path, error))
        return false;
    const bool stripID3v1 = ZORMp3TagSettings::sharedSettings().stripID3V1Tag();
    const auto write = [this, stripID3v1](TagLib::IOStream* stream, DQError*) {
        TagLib::MPC::File file(stream, false);
        if (!file.isValid() || file.readOnly())
            return false;
        // A stripped ID3v1 tag leaves the values it alone held to the APE tag.
        const QSet<QString> moved = stripID3v1 && file.hasID3v1Tag() ? heldID3V1Fields(file.ID3v1Tag()) : QSet<QString>();
        // The moved fields are gathered above, before the strip, because they are read from the
        // tag it removes.
        if (!stripID3v1)
            saveID3V1Info(file.ID3v1Tag(true));
        else if (file.hasID3v1Tag())
            file.strip(TagLib::MPC::File::ID3v1);
        saveAPETagInfo(file.APETag(true), false, true, moved);
        // Neither the strip nor the filled tags reach the stream until this call.
        return file.save();
    };
    return saveThroughWorkingCopy(path, &TagLib::MPC::File::isSupported, write, error);
}

/*
 * Reads and saves Monkey's Audio tags through TagLib, with the APE tag as the main store and ID3v1
 * as an optional second one. A save fills the APE tag first, then strips or updates the ID3v1 tag,
 * and writes the result on a working copy.
 */
#include "engine/ZORAPEAudioFile.h"

#include "engine/ZORMp3TagSettings.h"
#include "engine/ZORTagLibBridge.h"

#include <taglib/apefile.h>
#include <taglib/apetag.h>
#include <taglib/id3v1tag.h>

ZORAudioFilePtr ZORAPEAudioFile::clone() const
{
    return cloneInto(std::make_shared<ZORAPEAudioFile>());
}

void ZORAPEAudioFile::dumpMediaAttribInfo(DQError* error)
{
    dumpThroughStream(
        [this](TagLib::IOStream* stream) {
            TagLib::APE::File file(stream, true, TagLib::AudioProperties::Average);
            dumpAudioPropeties(&file);
            dumpTagFamilies(file.hasID3v1Tag() ? file.ID3v1Tag() : nullptr, file.hasAPETag() ? file.APETag() : nullptr,
                            nullptr);
        },
        error);
}

bool ZORAPEAudioFile::saveNew(const QString& path, DQError* error)
{
    if (!ZORAudioFile::saveNew(path, error))
        return false;
    const bool stripID3v1 = ZORMp3TagSettings::sharedSettings().stripID3V1InFlacFile();
    const auto write = [this, stripID3v1](TagLib::IOStream* stream, DQError*) {
        TagLib::APE::File file(stream, false);
        if (!file.isValid() || file.readOnly())
            return false;
        // A stripped ID3v1 tag leaves the values it alone held to the APE tag.
        const bool strips = stripID3v1 && file.hasID3v1Tag();
        // APETag(true) creates the tag when the file has none. The ID3v1 fields have to be
        // collected here, before strip() drops that tag from memory; save() then makes the removal
        // permanent. When nothing is stripped the set is empty.
        saveAPETagInfo(file.APETag(true), false, true, strips ? heldID3V1Fields(file.ID3v1Tag()) : QSet<QString>());
        if (strips)
            file.strip(TagLib::APE::File::ID3v1);
        else if (file.hasID3v1Tag())
            saveID3V1Info(file.ID3v1Tag());
        return file.save();
    };
    return saveThroughWorkingCopy(path, &TagLib::APE::File::isSupported, write, error);
}

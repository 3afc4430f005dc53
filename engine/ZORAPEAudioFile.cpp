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
        saveAPETagInfo(file.APETag(true));
        if (file.hasID3v1Tag()) {
            if (stripID3v1)
                file.strip(TagLib::APE::File::ID3v1);
            else
                saveID3V1Info(file.ID3v1Tag());
        }
        return file.save();
    };
    return saveThroughWorkingCopy(path, &TagLib::APE::File::isSupported, write, error);
}

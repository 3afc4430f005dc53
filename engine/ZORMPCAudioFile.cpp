#include "engine/ZORMPCAudioFile.h"

#include "engine/ZORMp3TagSettings.h"
#include "engine/ZORTagLibBridge.h"

#include <taglib/apetag.h>
#include <taglib/id3v1tag.h>
#include <taglib/mpcfile.h>
#include <taglib/tfilestream.h>

ZORAudioFilePtr ZORMPCAudioFile::clone() const
{
    return cloneInto(std::make_shared<ZORMPCAudioFile>());
}

void ZORMPCAudioFile::dumpMediaAttribInfo(DQError* error)
{
    dumpThroughStream(
        [this](TagLib::IOStream* stream) {
            TagLib::MPC::File file(stream, true, TagLib::AudioProperties::Average);
            dumpAudioPropeties(&file);
            if (file.hasID3v1Tag()) {
                setTagType(tagType() | ZORTagTypeID3v1);
                dumpID3V1Info(file.ID3v1Tag());
            }
            if (file.hasAPETag()) {
                setTagType(tagType() | ZORTagTypeAPE);
                dumpAPETagInfo(file.APETag());
            }
        },
        error);
}

bool ZORMPCAudioFile::saveNew(const QString& path, DQError* error)
{
    if (!ZORAudioFile::saveNew(path, error))
        return false;
    const bool stripID3v1 = ZORMp3TagSettings::sharedSettings().stripID3V1Tag();
    const auto write = [this, stripID3v1](const QString& workingPath, DQError*) {
        TagLib::FileStream stream(ZORTagLibBridge::fileName(workingPath).constData(), false);
        if (!stream.isOpen() || stream.readOnly())
            return false;
        TagLib::MPC::File file(&stream, true, TagLib::AudioProperties::Average);
        if (!file.isValid())
            return false;
        if (!stripID3v1)
            saveID3V1Info(file.ID3v1Tag(true));
        else if (file.hasID3v1Tag())
            file.strip(TagLib::MPC::File::ID3v1);
        saveAPETagInfo(file.APETag(true));
        return file.save();
    };
    return saveThroughWorkingCopy(path, &TagLib::MPC::File::isSupported, write, error);
}

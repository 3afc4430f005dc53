#include "engine/ZORTureAudioFile.h"

#include "engine/ZORMp3TagSettings.h"
#include "engine/ZORTagLibBridge.h"

#include <taglib/id3v1tag.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/id3v2tag.h>
#include <taglib/trueaudiofile.h>

ZORAudioFilePtr ZORTureAudioFile::clone() const
{
    return cloneInto(std::make_shared<ZORTureAudioFile>());
}

void ZORTureAudioFile::dumpMediaAttribInfo(DQError* error)
{
    dumpThroughStream(
        [this](TagLib::IOStream* stream) {
            TagLib::TrueAudio::File file(stream, TagLib::ID3v2::FrameFactory::instance(), true,
                                         TagLib::AudioProperties::Average);
            dumpAudioPropeties(&file);
            dumpTagFamilies(file.hasID3v1Tag() ? file.ID3v1Tag() : nullptr, nullptr,
                            file.hasID3v2Tag() ? file.ID3v2Tag() : nullptr);
        },
        error);
}

bool ZORTureAudioFile::saveNew(const QString& path, DQError* error)
{
    if (!ZORAudioFile::saveNew(path, error))
        return false;
    const bool stripID3v1 = ZORMp3TagSettings::sharedSettings().stripID3V1Tag();
    const auto write = [this, stripID3v1](TagLib::IOStream* stream, DQError*) {
        TagLib::TrueAudio::File file(stream, TagLib::ID3v2::FrameFactory::instance(), false);
        if (!file.isValid() || file.readOnly())
            return false;
        // A kept ID3v1 tag takes the working values as well: it is read first, so a value
        // cleared in ID3v2 would otherwise come back from it. A stripped one leaves the values
        // it alone held to the ID3v2 tag.
        ZORMovedValues moved;
        if (file.hasID3v1Tag()) {
            if (stripID3v1) {
                moved.fields = heldID3V1Fields(file.ID3v1Tag());
                file.strip(TagLib::TrueAudio::File::ID3v1);
            } else {
                saveID3V1Info(file.ID3v1Tag());
            }
        }
        saveID3V2Info(file.ID3v2Tag(true), 4, moved);
        return file.save();
    };
    return saveThroughWorkingCopy(path, &TagLib::TrueAudio::File::isSupported, write, error);
}

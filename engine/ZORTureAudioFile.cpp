#include "engine/ZORTureAudioFile.h"

#include "engine/ZORMp3TagSettings.h"
#include "engine/ZORTagLibBridge.h"
#include "engine/save/ZORNestingLimit.h"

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
            ZORNestingLimit::ChapterProbe probe;
            const auto file = probe.open<TagLib::TrueAudio::File>(stream, true);
            if (!file) {
                markDamaged(*probe.damage());
                return;
            }
            dumpAudioPropeties(file.get());
            dumpTagFamilies(file->hasID3v1Tag() ? file->ID3v1Tag() : nullptr, nullptr,
                            file->hasID3v2Tag() ? file->ID3v2Tag() : nullptr);
        },
        error);
}

bool ZORTureAudioFile::saveNew(const QString& path, DQError* error)
{
    if (!ZORAudioFile::saveNew(path, error))
        return false;
    const bool stripID3v1 = ZORMp3TagSettings::sharedSettings().stripID3V1Tag();
    const auto write = [this, stripID3v1, &path](TagLib::IOStream* stream, DQError* writeError) {
        ZORNestingLimit::ChapterProbe probe;
        const auto opened = probe.open<TagLib::TrueAudio::File>(stream, false);
        if (!opened)
            return reportDamaged(path, *probe.damage(), writeError);
        TagLib::TrueAudio::File& file = *opened;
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

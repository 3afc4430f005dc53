#include "engine/ZORAIFFAudioFile.h"

#include "engine/ZORTagChunkFile.h"
#include "engine/ZORTagLibBridge.h"
#include "engine/save/ZORNestingLimit.h"

#include <taglib/aifffile.h>
#include <taglib/id3v2tag.h>

ZORAudioFilePtr ZORAIFFAudioFile::clone() const
{
    return cloneInto(std::make_shared<ZORAIFFAudioFile>());
}

void ZORAIFFAudioFile::dumpMediaAttribInfo(DQError* error)
{
    dumpThroughStream(
        [this](TagLib::IOStream* stream) {
            if (const std::optional<QString> damage = ZORNestingLimit::riffDamage(stream, true)) {
                markDamaged(*damage);
                return;
            }
            TagLib::RIFF::AIFF::File file(stream, true, TagLib::AudioProperties::Average);
            dumpAudioPropeties(&file);
            dumpTagFamilies(nullptr, nullptr, file.hasID3v2Tag() ? file.tag() : nullptr);
        },
        error);
}

bool ZORAIFFAudioFile::saveNew(const QString& path, DQError* error)
{
    if (!ZORAudioFile::saveNew(path, error))
        return false;
    const auto write = [this, &path](TagLib::IOStream* stream, DQError* writeError) {
        if (const std::optional<QString> damage = ZORNestingLimit::riffDamage(stream, true))
            return reportDamaged(path, *damage, writeError);
        ZORTagChunkFile<TagLib::RIFF::AIFF::File> file(stream, false);
        TagLib::ID3v2::Tag* tag = file.isValid() ? file.tag() : nullptr;
        if (!tag)
            return reportNoID3v2Tag(writeError);
        saveID3V2Info(tag, 4);
        const std::optional<unsigned int> lowerCase = tag->isEmpty() ? std::nullopt : file.lowerCaseTagChunk();
        if (!lowerCase)
            return file.save();
        file.renderTagInto(*lowerCase, tag, TagLib::ID3v2::v4);
        return true;
    };
    return saveThroughWorkingCopy(path, &TagLib::RIFF::AIFF::File::isSupported, write, error);
}

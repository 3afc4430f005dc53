#include "engine/ZORWAVAudioFile.h"

#include "engine/ZORMp3TagSettings.h"
#include "engine/ZORTagLibBridge.h"
#include "engine/save/ZORNestingLimit.h"

#include <QHash>

#include <taglib/id3v2tag.h>
#include <taglib/infotag.h>
#include <taglib/wavfile.h>

ZORAudioFilePtr ZORWAVAudioFile::clone() const
{
    return cloneInto(std::make_shared<ZORWAVAudioFile>());
}

void ZORWAVAudioFile::dumpMediaAttribInfo(DQError* error)
{
    dumpThroughStream(
        [this](TagLib::IOStream* stream) {
            if (const std::optional<QString> damage = ZORNestingLimit::riffDamage(stream, false)) {
                markDamaged(*damage);
                return;
            }
            TagLib::RIFF::WAV::File file(stream, true, TagLib::AudioProperties::Average);
            dumpAudioPropeties(&file);
            if (file.hasID3v2Tag())
                dumpTagFamilies(nullptr, nullptr, file.ID3v2Tag());
            else if (file.hasInfoTag())
                dumpRiffInfoTag(file.InfoTag());
        },
        error);
}

void ZORWAVAudioFile::dumpRiffInfoTag(const TagLib::RIFF::Info::Tag* tag)
{
    if (!tag)
        return;
    const ZORTagMap::TagMapDic* table = ZORTagMap::getTagMapDicWithTagType(ZORTagTypeRIFFInfo);
    QHash<QString, QString> keyOfID;
    for (auto it = table->constKeyValueBegin(); it != table->constKeyValueEnd(); ++it)
        keyOfID.insert(it->second, it->first);

    const TagLib::RIFF::Info::FieldListMap fields = tag->fieldListMap();
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        if (it->first.isEmpty() || it->second.isEmpty())
            continue;
        const QString name = ZORTagLibBridge::latin1ToQString(it->first);
        const QString value = ZORTagLibBridge::toQString(it->second);
        const auto key = keyOfID.constFind(name);
        if (key == keyOfID.constEnd())
            mutableCustomTags().insert(name, value);
        else if (key.value() != ZORAlbumImgKey) {
            // INFO chunks hold 8-bit text in no stated encoding.
            mutableReadInfo().insert(key.value(), value);
            setLegacyText(key.value(), true);
        }
    }
}

bool ZORWAVAudioFile::saveNew(const QString& path, DQError* error)
{
    if (!ZORAudioFile::saveNew(path, error))
        return false;
    const qint64 version = ZORMp3TagSettings::sharedSettings().ID3VersionNum();
    const auto write = [this, version, &path](TagLib::IOStream* stream, DQError* writeError) {
        if (const std::optional<QString> damage = ZORNestingLimit::riffDamage(stream, false))
            return reportDamaged(path, *damage, writeError);
        TagLib::RIFF::WAV::File file(stream, false);
        TagLib::ID3v2::Tag* tag = file.isValid() ? file.ID3v2Tag() : nullptr;
        if (!tag)
            return reportNoID3v2Tag(writeError);
        if (losesFramesInVersion(tag, version, path, writeError))
            return false;
        saveID3V2Info(tag, version == 3 ? 3 : 4);
        if (version == 3 || version == 4)
            return file.save(TagLib::RIFF::WAV::File::ID3v2, TagLib::File::StripOthers,
                             version == 3 ? TagLib::ID3v2::v3 : TagLib::ID3v2::v4);
        return file.save();
    };
    return saveThroughWorkingCopy(path, &TagLib::RIFF::WAV::File::isSupported, write, error);
}

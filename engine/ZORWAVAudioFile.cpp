#include "engine/ZORWAVAudioFile.h"

#include "engine/ZORMp3TagSettings.h"
#include "engine/ZORTagChunkFile.h"
#include "engine/ZORTagLibBridge.h"
#include "engine/save/ZORNestingLimit.h"
#include "engine/save/ZORTagCorrection.h"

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
            // The INFO chunk first, so that the ID3v2 chunk wins for the fields it holds (and
            // the custom tags are its own).
            if (file.hasInfoTag())
                dumpRiffInfoTag(file.InfoTag());
            if (file.hasID3v2Tag())
                dumpTagFamilies(nullptr, nullptr, file.ID3v2Tag());
        },
        error);
}

namespace {

// The INFO table turned round: field ID to key.
const QHash<QString, QString>& keysOfInfoIDs()
{
    static const QHash<QString, QString> keys = [] {
        QHash<QString, QString> keyOfID;
        const ZORTagMap::TagMapDic* table = ZORTagMap::getTagMapDicWithTagType(ZORTagTypeRIFFInfo);
        for (auto it = table->constKeyValueBegin(); it != table->constKeyValueEnd(); ++it)
            keyOfID.insert(it->second, it->first);
        return keyOfID;
    }();
    return keys;
}

} // namespace

QSet<QString> ZORWAVAudioFile::heldInfoFields(const TagLib::RIFF::Info::Tag* tag)
{
    QSet<QString> keys;
    const TagLib::RIFF::Info::FieldListMap fields = tag->fieldListMap();
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        const auto key = keysOfInfoIDs().constFind(ZORTagLibBridge::latin1ToQString(it->first));
        if (!it->second.isEmpty() && key != keysOfInfoIDs().constEnd() && key.value() != ZORAlbumImgKey)
            keys.insert(key.value());
    }
    return keys;
}

void ZORWAVAudioFile::dumpRiffInfoTag(const TagLib::RIFF::Info::Tag* tag)
{
    if (!tag)
        return;
    const QHash<QString, QString>& keyOfID = keysOfInfoIDs();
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
        using WAVFile = TagLib::RIFF::WAV::File;
        if (const std::optional<QString> damage = ZORNestingLimit::riffDamage(stream, false))
            return reportDamaged(path, *damage, writeError);
        // TagLib keeps one INFO list; a later one's values of the fields an earlier one holds
        // would be lost.
        if (const QStringList clashing = ZORTagCorrection::clashingInfoFields(stream); !clashing.isEmpty())
            return reportSecondTagLost(path, QStringLiteral("INFO list"), clashing, writeError);
        ZORTagChunkFile<WAVFile> file(stream, false);
        TagLib::ID3v2::Tag* tag = file.isValid() ? file.ID3v2Tag() : nullptr;
        if (!tag)
            return reportNoID3v2Tag(writeError);
        if (losesFramesInVersion(tag, version, path, writeError))
            return false;
        // A chosen version writes the ID3v2 chunk alone, which then takes the fields only the
        // INFO chunk held; otherwise the INFO chunk stays.
        const bool id3v2Only = version == 3 || version == 4;
        ZORMovedValues moved;
        if (id3v2Only && file.hasInfoTag())
            moved.fields = heldInfoFields(file.InfoTag());
        saveID3V2Info(tag, version == 3 ? 3 : 4, moved);
        const TagLib::ID3v2::Version id3v2Version = version == 3 ? TagLib::ID3v2::v3 : TagLib::ID3v2::v4;
        if (tag->isEmpty() || !file.lowerCaseTagChunk())
            return id3v2Only ? file.save(WAVFile::ID3v2, TagLib::File::StripOthers, id3v2Version) : file.save();
        if (id3v2Only)
            file.strip(WAVFile::Info);
        else if (!file.save(WAVFile::Info, TagLib::File::StripNone))
            return false;
        file.renderTagInto(*file.lowerCaseTagChunk(), tag, id3v2Version);
        return true;
    };
    return saveThroughWorkingCopy(path, &TagLib::RIFF::WAV::File::isSupported, write, error);
}

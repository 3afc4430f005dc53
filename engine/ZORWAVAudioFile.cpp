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

// IDs other writers give a field of the table (ffmpeg writes the track as IPRT), by ID.
const QHash<QString, QString>& otherWritersIDs()
{
    static const QHash<QString, QString> keys{{QStringLiteral("IPRT"), QStringLiteral("track")}};
    return keys;
}

} // namespace

void ZORWAVAudioFile::dumpRiffInfoTag(const TagLib::RIFF::Info::Tag* tag)
{
    if (!tag)
        return;
    const QHash<QString, QString>& keyOfID = keysOfInfoIDs();
    const TagLib::RIFF::Info::FieldListMap fields = tag->fieldListMap();
    const ZORTagMap::TagMapDic& table = *ZORTagMap::getTagMapDicWithTagType(ZORTagTypeRIFFInfo);
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        if (it->first.isEmpty() || it->second.isEmpty())
            continue;
        const QString name = ZORTagLibBridge::latin1ToQString(it->first);
        const QString value = ZORTagLibBridge::toQString(it->second);
        QString key = keyOfID.value(name);
        if (const auto other = otherWritersIDs().constFind(name); other != otherWritersIDs().cend()) {
            // Read where the table's own ID is absent, and rewritten with it.
            addRepeatName(ZORTagTypeRIFFInfo, *other, name);
            if (!tag->fieldText(ZORTagLibBridge::toByteVector(table.value(*other).toLatin1())).isEmpty())
                continue;
            key = *other;
        }
        if (key.isEmpty())
            mutableCustomTags().insert(name, value);
        else if (key != ZORAlbumImgKey) {
            // INFO chunks hold 8-bit text in no stated encoding.
            mutableReadInfo().insert(key, value);
            setLegacyText(key, true);
        }
    }
}

QSet<QString> ZORWAVAudioFile::heldInfoFields(const TagLib::RIFF::Info::Tag* tag)
{
    QSet<QString> keys;
    const TagLib::RIFF::Info::FieldListMap fields = tag->fieldListMap();
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        const QString name = ZORTagLibBridge::latin1ToQString(it->first);
        const QString key = otherWritersIDs().value(name, keysOfInfoIDs().value(name));
        if (!it->second.isEmpty() && !key.isEmpty() && key != ZORAlbumImgKey)
            keys.insert(key);
    }
    return keys;
}

QList<ZORTextFields::Field> ZORWAVAudioFile::infoFields(bool listExists) const
{
    QList<ZORTextFields::Field> fields;
    const ZORTagMap::TagMapDic& table = *ZORTagMap::getTagMapDicWithTagType(ZORTagTypeRIFFInfo);
    for (auto it = table.constKeyValueBegin(); it != table.constKeyValueEnd(); ++it) {
        if (it->second.size() != 4 || it->first == ZORAlbumImgKey)
            continue;
        // RIFF's own IDs start with I; the table's others are frame names a few writers use,
        // kept current where a file has them. No list is made where there is none: ffmpeg
        // reads a WAV file's ID3v2 chunk only where it has no INFO list.
        fields.append({it->second, it->first, listExists && it->second.startsWith(u'I')});
        for (const QString& other : repeatNames(ZORTagTypeRIFFInfo, it->first))
            fields.append({other, it->first, false});
    }
    return fields;
}

bool ZORWAVAudioFile::saveInfoTag(TagLib::RIFF::Info::Tag* tag, bool listExists) const
{
    const auto held
        = [tag](const QString& id) { return !tag->fieldText(ZORTagLibBridge::toByteVector(id.toLatin1())).isEmpty(); };
    QList<std::pair<QString, QString>> writes = ZORTextFields::writes(*this, infoFields(listExists), held);
    // Custom tags read from INFO fields go back into them.
    QStringList names = dicCustomTags().keys();
    if (dicOriginalCustomTags())
        names += dicOriginalCustomTags()->keys();
    names.removeDuplicates();
    for (const QString& name : std::as_const(names)) {
        if (name.size() == 4 && held(name) && customTagChanged(name))
            writes.append({name, dicCustomTags().value(name).toString()});
    }
    for (const auto& [id, value] : std::as_const(writes)) {
        const TagLib::ByteVector field = ZORTagLibBridge::toByteVector(id.toLatin1());
        if (value.isEmpty())
            tag->removeField(field);
        else
            tag->setFieldText(field, ZORTagLibBridge::toTagLib(value));
    }
    return !writes.isEmpty();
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
        // The ID3v2 chunk takes the values only the INFO chunk held, for the readers of ID3v2.
        ZORMovedValues moved;
        if (file.hasInfoTag())
            moved.fields = heldInfoFields(file.InfoTag());
        saveID3V2Info(tag, version == 3 ? 3 : 4, moved);
        // The INFO list stays beside the ID3v2 chunk, for the readers that read only INFO
        // (ffmpeg too, where the file has one, or a bext chunk).
        // TagLib renders the whole list anew: it is left as it is where nothing in it changes.
        const WAVFile::TagTypes tags
            = saveInfoTag(file.InfoTag(), file.hasInfoTag()) ? WAVFile::AllTags : WAVFile::ID3v2;
        const TagLib::ID3v2::Version id3v2Version = version == 3 ? TagLib::ID3v2::v3 : TagLib::ID3v2::v4;
        if (tag->isEmpty() || !file.lowerCaseTagChunk())
            return file.save(tags, TagLib::File::StripNone, id3v2Version);
        if (tags != WAVFile::ID3v2 && !file.save(WAVFile::Info, TagLib::File::StripNone))
            return false;
        file.renderTagInto(*file.lowerCaseTagChunk(), tag, id3v2Version);
        return true;
    };
    return saveThroughWorkingCopy(path, &TagLib::RIFF::WAV::File::isSupported, write, error);
}

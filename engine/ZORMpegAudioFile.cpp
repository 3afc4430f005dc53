#include "engine/ZORMpegAudioFile.h"

#include "engine/ZORMp3TagSettings.h"
#include "engine/ZORTagLibBridge.h"
#include "engine/save/ZORNestingLimit.h"

#include <taglib/apetag.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>

ZORAudioFilePtr ZORMpegAudioFile::clone() const
{
    return cloneInto(std::make_shared<ZORMpegAudioFile>());
}

void ZORMpegAudioFile::dumpMediaAttribInfo(DQError* error)
{
    dumpThroughStream(
        [this](TagLib::IOStream* stream) {
            ZORNestingLimit::ChapterProbe probe;
            const auto file = probe.open<TagLib::MPEG::File>(stream, true);
            if (!file) {
                markDamaged(*probe.damage());
                return;
            }
            dumpAudioPropeties(file.get());
            dumpTagFamilies(file->hasID3v1Tag() ? file->ID3v1Tag() : nullptr,
                            file->hasAPETag() ? file->APETag() : nullptr,
                            file->hasID3v2Tag() ? file->ID3v2Tag() : nullptr);
        },
        error);
}

bool ZORMpegAudioFile::saveNew(const QString& path, DQError* error)
{
    const ZORMp3TagSettings& settings = ZORMp3TagSettings::sharedSettings();
    const WriteOptions options{settings.stripAPETag(), settings.stripID3V1Tag(), settings.ID3VersionNum() == 3 ? 3 : 4};
    const bool toStrip = (options.stripAPE && (tagType() & ZORTagTypeAPE))
        || (options.stripID3v1 && (tagType() & ZORTagTypeID3v1));
    if (!ZORAudioFile::saveNew(path, error) && !toStrip)
        return false;
    const auto write = [&](TagLib::IOStream* stream, DQError* writeError) {
        return writeTags(stream, path, options, writeError);
    };
    if (!saveThroughWorkingCopy(path, &TagLib::MPEG::File::isSupported, write, error, toStrip))
        return false;
    // The stripped families are gone from the file, so they are no reason to write it again.
    qint64 stripped = 0;
    if (options.stripAPE)
        stripped |= ZORTagTypeAPE;
    if (options.stripID3v1)
        stripped |= ZORTagTypeID3v1;
    setTagType(tagType() & ~stripped);
    return true;
}

bool ZORMpegAudioFile::writeTags(TagLib::IOStream* stream, const QString& path, const WriteOptions& options,
                                 DQError* error)
{
    ZORNestingLimit::ChapterProbe probe;
    const auto opened = probe.open<TagLib::MPEG::File>(stream, false);
    if (!opened)
        return reportDamaged(path, *probe.damage(), error);
    TagLib::MPEG::File& file = *opened;
    if (!file.isValid() || file.readOnly())
        return false;
    TagLib::ID3v2::Tag* id3v2 = file.ID3v2Tag(true);
    if (!id3v2)
        return reportNoID3v2Tag(error);
    if (losesFramesInVersion(id3v2, options.id3v2Version, path, error))
        return false;
    // Values only a stripped family held move into the ID3v2 tag: all of a stripped APE tag's,
    // and of a stripped ID3v1 tag those a kept APE tag does not hold.
    ZORMovedValues moved;
    moved.all = options.stripAPE && file.hasAPETag();
    const bool keepsAPE = !options.stripAPE && file.hasAPETag();
    if (options.stripID3v1 && file.hasID3v1Tag()) {
        for (const QString& key : heldID3V1Fields(file.ID3v1Tag())) {
            if (!keepsAPE || !APETagHolds(file.APETag(), key))
                moved.fields.insert(key);
        }
    }
    saveID3V2Info(id3v2, options.id3v2Version, moved);

    int mask = TagLib::MPEG::File::ID3v2;
    // A kept APE tag takes the working values too: it is read before ID3v2, so a value
    // cleared here would otherwise come back from it.
    if (keepsAPE) {
        saveAPETagInfo(file.APETag(), false, false);
        mask |= TagLib::MPEG::File::APE;
    }
    if (!options.stripID3v1) {
        TagLib::ID3v1::Tag* id3v1 = file.ID3v1Tag(true);
        saveID3V1Info(id3v1);
        mask |= TagLib::MPEG::File::ID3v1;
        fillEmptyBasicFields(id3v2, id3v1);
        fillEmptyBasicFields(id3v1, id3v2);
    }
    return file.save(mask, TagLib::File::StripOthers, options.id3v2Version == 3 ? TagLib::ID3v2::v3 : TagLib::ID3v2::v4,
                     TagLib::File::DoNotDuplicate);
}

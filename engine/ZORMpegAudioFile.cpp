#include "engine/ZORMpegAudioFile.h"

#include "engine/ZORKeptID3v1.h"
#include "engine/ZORLeadingAPETag.h"
#include "engine/ZORMp3TagSettings.h"
#include "engine/ZORTagLibBridge.h"
#include "engine/save/ZORAudioDataLayout.h"
#include "engine/save/ZORHiddenFrames.h"
#include "engine/save/ZORKeptFrames.h"
#include "engine/save/ZORRecordingStream.h"
#include "engine/save/ZORStreamBytes.h"
#include "engine/save/ZORTagCorrection.h"

#include <QByteArray>
#include <QFileInfo>

#include <algorithm>
#include <optional>

#include <taglib/apetag.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/id3v2header.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>

namespace {

constexpr long ID3v1Size = 128;

// A save of the tags before a kept ID3v1 tag that moved the tag away from the block that
// extends it (TagLib puts a new APE tag right before the ID3v1 tag).
bool reportKeptID3v1Parted(const QString& path, DQError* error)
{
    DQSetError(error, ZORAudioFileErrorDomain, ZORAudioFileErrorTagLost,
               QStringLiteral("“%1” was not saved: the save would part its ID3v1 tag from the block that extends it.")
                   .arg(QFileInfo(path).fileName()));
    return false;
}

// MPEG audio, found as tolerant readers find it: past the ID3v2 tag, an APE tag before the
// audio and zero padding, and in free-format frames (bitrate index 0), which TagLib's look at
// the first kilobyte after the ID3v2 tag does not take for audio; or as TagLib's look finds
// it. A file whose second ID3v2 tag hides its audio from TagLib's look counts too: the writer
// then refuses it by that tag.
bool isMPEGOrHasSecondTag(TagLib::IOStream* stream)
{
    const bool found = ZORAudioDataLayout::mpegStreamAfterTag([stream](qint64 offset, qint64 length) {
                           return ZORStreamBytes::at(stream, offset, length);
                       }).has_value();
    stream->seek(0);
    return found || TagLib::MPEG::File::isSupported(stream) || !ZORTagCorrection::framesOfSecondTag(stream).isEmpty();
}

// The names of the items of a tag.
QStringList itemNames(const TagLib::APE::ItemListMap& items)
{
    QStringList names;
    for (const auto& [key, item] : items)
        names << ZORTagLibBridge::toQString(item.key());
    return names;
}

} // namespace

ZORAudioFilePtr ZORMpegAudioFile::clone() const
{
    return cloneInto(std::make_shared<ZORMpegAudioFile>());
}

void ZORMpegAudioFile::dumpMediaAttribInfo(DQError* error)
{
    dumpThroughStream(
        [this](TagLib::IOStream* stream) {
            ZORKeptFrames probe(skipsLargeText() ? &ZORKeptFrames::allButText : &ZORKeptFrames::allButUserText);
            const auto file = probe.open<TagLib::MPEG::File>(stream, true);
            if (!file) {
                markDamaged(*probe.damage());
                return;
            }
            dumpAudioPropeties(file.get());
            // An APE tag before the audio is read as the file's APE tag, where it has none at its end.
            TagLib::APE::Tag leadingTag;
            const std::optional<ZORLeadingAPETag> leading
                = file->hasAPETag() ? std::nullopt : ZORLeadingAPETag::find(stream);
            if (leading) {
                for (const auto& [key, item] : leading->items)
                    leadingTag.setItem(key, item);
            }
            dumpTagFamilies(file->hasID3v1Tag() ? file->ID3v1Tag() : nullptr,
                            file->hasAPETag() ? file->APETag()
                                : leading     ? &leadingTag
                                              : nullptr,
                            file->hasID3v2Tag() ? file->ID3v2Tag() : nullptr);
        },
        error);
}

bool ZORMpegAudioFile::saveNew(const QString& path, DQError* error)
{
    const ZORMp3TagSettings& settings = ZORMp3TagSettings::sharedSettings();
    const WriteOptions options{settings.stripAPETag(), settings.stripID3V1Tag(),
                               ID3v2VersionWritten(settings.ID3VersionNum())};
    const bool toStrip = (options.stripAPE && (tagType() & ZORTagTypeAPE))
        || (options.stripID3v1 && (tagType() & ZORTagTypeID3v1));
    if (!ZORAudioFile::saveNew(path, error) && !toStrip)
        return false;
    bool keptID3v1 = false;
    const auto write = [&](TagLib::IOStream* stream, DQError* writeError) {
        return writeTags(stream, path, options, &keptID3v1, writeError);
    };
    if (!saveThroughWorkingCopy(path, &isMPEGOrHasSecondTag, write, error, toStrip))
        return false;
    // The stripped families are gone from the file, so they are no reason to write it again.
    qint64 stripped = 0;
    if (options.stripAPE)
        stripped |= ZORTagTypeAPE;
    if (options.stripID3v1 && !keptID3v1)
        stripped |= ZORTagTypeID3v1;
    setTagType(tagType() & ~stripped);
    return true;
}

bool ZORMpegAudioFile::writeTags(TagLib::IOStream* stream, const QString& path, WriteOptions options,
                                 bool* keptID3v1, DQError* error)
{
    // A second tag the corrected view could not join to the first would be dropped.
    if (const QStringList second = ZORTagCorrection::framesOfSecondTag(stream); !second.isEmpty())
        return reportSecondTagLost(path, QStringLiteral("ID3v2 tag"), second, error);
    // An APE tag before the audio goes to the end, where TagLib and other readers find it.
    const std::optional<ZORLeadingAPETag> leading = ZORLeadingAPETag::find(stream);
    TagLib::ByteVector leadingBytes;
    if (leading) {
        stream->seek(leading->offset);
        leadingBytes = stream->readBlock((unsigned long)leading->size);
        stream->removeBlock(leading->offset, leading->size);
    }
    // An ID3v1 tag that a TAG+ or Lyrics3v2 block extends is never stripped, which would leave
    // the block where no reader finds it, nor written anew by TagLib, which knows no block.
    const std::optional<ZORKeptID3v1> trailing = ZORKeptID3v1::find(stream);
    const bool extendedID3v1 = trailing && trailing->isExtended();
    // Large frames the save does not write stay unparsed, unless a stripped APE tag's values
    // move into the tag: a frame left unparsed does not count as held. (The ID3v1 fields that
    // move have frames that are always parsed.)
    const bool movesValues = options.stripAPE && (tagType() & ZORTagTypeAPE);
    const std::function<bool(const TagLib::ByteVector&)> written
        = ID3v2FramesWritten(options.id3v2Version, movesValues);
    // What TagLib need not see of them it is not given to read at all.
    auto* recording = dynamic_cast<ZORRecordingStream*>(stream);
    std::optional<ZORHiddenFrames> hidden;
    if (recording && written)
        hidden.emplace(*recording, written);
    const auto unhidden = [&] {
        if (!hidden || hidden->restore())
            return true;
        DQSetError(error, ZORAudioFileErrorDomain, ZORAudioFileErrorWriteFailed,
                   QStringLiteral("“%1” was not saved: a large frame of its ID3v2 tag could not be kept.")
                       .arg(QFileInfo(path).fileName()));
        return false;
    };
    std::optional<ZORKeptFrames> probe(std::in_place, written);
    auto opened = probe->open<TagLib::MPEG::File>(stream, false);
    if (leading && opened && opened->hasAPETag())
        return reportSecondTagLost(path, QStringLiteral("APE tag"), itemNames(leading->items), error);
    // The ID3v1 tag stays where stripping it would leave its extension behind, or where it is
    // the only faithful copy of 8-bit text; it takes the fields the user changed.
    bool keepsID3v1 = false;
    bool undecoded = false;
    // Each opening of the file takes the items of the APE tag before the audio into its APE tag
    // and finds what the ID3v1 tag holds. Values only a stripped family held move into the
    // ID3v2 tag: all of a stripped APE tag's, and of a stripped ID3v1 tag those a kept APE tag
    // does not hold; a kept ID3v1 tag keeps its own.
    const auto prepare = [&](TagLib::MPEG::File& file) {
        if (leading && !options.stripAPE) {
            for (const auto& [key, item] : leading->items)
                file.APETag(true)->setItem(key, item);
        }
        const bool hasAPE = file.hasAPETag() || leading;
        ZORMovedValues moved;
        moved.all = options.stripAPE && hasAPE;
        undecoded = file.hasID3v1Tag() && showsUndecodedID3V1Text(file.ID3v1Tag());
        keepsID3v1 = trailing && file.hasID3v1Tag() && (extendedID3v1 || undecoded);
        if (keepsID3v1) {
            moved.leftInPlace = shownID3V1Fields(file.ID3v1Tag());
        } else if (options.stripID3v1 && file.hasID3v1Tag()) {
            for (const QString& key : heldID3V1Fields(file.ID3v1Tag())) {
                if (options.stripAPE || !hasAPE || !APETagHolds(file.APETag(), key))
                    moved.fields.insert(key);
            }
        }
        return moved;
    };
    ZORMovedValues moved = opened ? prepare(*opened) : ZORMovedValues{};
    // The file gained an APE tag or changed its tag's version since it was read: it is read
    // again with every frame parsed.
    const bool keptAny = probe->keptAny() || (hidden && hidden->hidesAny());
    if (keptAny && (moved.all || opened->ID3v2Tag()->header()->majorVersion() != options.id3v2Version)) {
        opened.reset();
        if (!unhidden())
            return false;
        hidden.reset();
        stream->seek(0);
        probe.emplace(nullptr);
        opened = probe->open<TagLib::MPEG::File>(stream, false);
        moved = opened ? prepare(*opened) : ZORMovedValues{};
    }
    if (!opened)
        return reportDamaged(path, *probe->damage(), error);
    TagLib::MPEG::File& file = *opened;
    if (!file.isValid() || file.readOnly())
        return false;
    TagLib::ID3v2::Tag* id3v2 = file.ID3v2Tag(true);
    if (!id3v2)
        return reportNoID3v2Tag(error);
    // Frames ID3v2.4 has no form for keep the tag in its own version, whatever the read found.
    if (ZORKeptFrames::holdsFramesWithoutV24Form(id3v2))
        options.id3v2Version = 3;
    if (losesFramesInVersion(id3v2, options.id3v2Version, path, error))
        return false;
    *keptID3v1 = keepsID3v1 && options.stripID3v1;
    setKeptUndecodedText(undecoded);
    const bool keepsAPE = !options.stripAPE && (file.hasAPETag() || leading);
    saveID3V2Info(id3v2, options.id3v2Version, moved);

    const TagLib::ID3v2::Version version = options.id3v2Version == 3 ? TagLib::ID3v2::v3 : TagLib::ID3v2::v4;
    int mask = TagLib::MPEG::File::ID3v2;
    // A kept APE tag takes the working values too: it is read before ID3v2, so a value
    // cleared here would otherwise come back from it. Where that changes none of its items, it
    // stays byte for byte (TagLib would write its items in another order).
    bool APEAsIs = false;
    if (keepsAPE) {
        const TagLib::ByteVector before = file.APETag()->render();
        saveAPETagInfo(file.APETag(), false, false);
        APEAsIs = file.APETag()->render() == before;
        if (!APEAsIs)
            mask |= TagLib::MPEG::File::APE;
    }
    // The families left out of the mask stay as they are; an APE tag moved from before the
    // audio goes back before the ID3v1 tag.
    const auto saveKeepingOthers = [&] {
        if (!file.save(mask, TagLib::File::StripNone, version, TagLib::File::DoNotDuplicate))
            return false;
        if (leading && APEAsIs) {
            const long length = stream->length();
            stream->seek(std::max(0L, length - ID3v1Size));
            const bool hasID3v1 = length >= ID3v1Size && stream->readBlock(3) == "TAG";
            stream->insert(leadingBytes, (unsigned long)(length - (hasID3v1 ? ID3v1Size : 0)), 0);
        }
        return true;
    };
    if (keepsID3v1) {
        if (!keepsAPE && file.hasAPETag())
            file.strip(TagLib::MPEG::File::APE);
        ZORKeptID3v1 kept = *trailing;
        saveKeptID3V1Info(kept);
        return saveKeepingOthers() && unhidden() && (kept.writeTo(stream) || reportKeptID3v1Parted(path, error));
    }
    if (!options.stripID3v1) {
        TagLib::ID3v1::Tag* id3v1 = file.ID3v1Tag(true);
        saveID3V1Info(id3v1);
        mask |= TagLib::MPEG::File::ID3v1;
        fillEmptyBasicFields(id3v2, id3v1);
        fillEmptyBasicFields(id3v1, id3v2);
    }
    if (APEAsIs) {
        if (!(mask & TagLib::MPEG::File::ID3v1) && file.hasID3v1Tag())
            file.strip(TagLib::MPEG::File::ID3v1);
        return saveKeepingOthers() && unhidden();
    }
    return file.save(mask, TagLib::File::StripOthers, version, TagLib::File::DoNotDuplicate) && unhidden();
}

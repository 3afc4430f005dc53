#include "engine/ZORMpegAudioFile.h"

#include "engine/ZORMp3TagSettings.h"
#include "engine/ZORTagLibBridge.h"
#include "engine/save/ZORKeptFrames.h"
#include "engine/save/ZORTagCorrection.h"

#include <QByteArray>

#include <optional>

#include <taglib/apetag.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/id3v2header.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>

namespace {

// Whether the file ends in an APE tag, a Lyrics3v2 block and an ID3v1 tag: other readers find
// such an APE tag only by the ID3v1 tag after the block (TagLib does not find it at all).
bool ID3v1LeadsToAPE(TagLib::IOStream* stream)
{
    constexpr long ID3v1Size = 128, Lyrics3Trailer = 15, SizeDigits = 6, APEFooterSize = 32;
    const long length = stream->length();
    bool leads = false;
    if (length >= ID3v1Size + Lyrics3Trailer + APEFooterSize) {
        stream->seek(length - ID3v1Size - Lyrics3Trailer);
        const TagLib::ByteVector trailer = stream->readBlock(Lyrics3Trailer + 3);
        bool digits = false;
        const long size = QByteArray(trailer.data(), SizeDigits).toLong(&digits);
        const long footer = length - ID3v1Size - Lyrics3Trailer - size - APEFooterSize;
        if (trailer.mid(SizeDigits) == "LYRICS200TAG" && digits && size >= 0 && footer >= 0) {
            stream->seek(footer);
            leads = stream->readBlock(8) == "APETAGEX";
        }
    }
    stream->seek(0);
    return leads;
}

// MPEG audio, or a file whose second ID3v2 tag hides its audio from TagLib's look: the writer
// then refuses it by that tag.
bool isMPEGOrHasSecondTag(TagLib::IOStream* stream)
{
    return TagLib::MPEG::File::isSupported(stream) || !ZORTagCorrection::framesOfSecondTag(stream).isEmpty();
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
            ZORKeptFrames probe(skipsLargeText() ? &ZORKeptFrames::allButText : nullptr);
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
    *keptID3v1 = options.stripID3v1 && ID3v1LeadsToAPE(stream);
    options.stripID3v1 = options.stripID3v1 && !*keptID3v1;
    // Large frames the save does not write stay unparsed, unless a stripped APE tag's values
    // move into the tag: a frame left unparsed does not count as held. (The ID3v1 fields that
    // move have frames that are always parsed.)
    const bool movesValues = options.stripAPE && (tagType() & ZORTagTypeAPE);
    std::optional<ZORKeptFrames> probe(std::in_place, ID3v2FramesWritten(options.id3v2Version, movesValues));
    auto opened = probe->open<TagLib::MPEG::File>(stream, false);
    // Values only a stripped family held move into the ID3v2 tag: all of a stripped APE tag's,
    // and of a stripped ID3v1 tag those a kept APE tag does not hold.
    const auto movedInto = [&options](TagLib::MPEG::File& file) {
        ZORMovedValues moved;
        moved.all = options.stripAPE && file.hasAPETag();
        const bool keepsAPE = !options.stripAPE && file.hasAPETag();
        if (options.stripID3v1 && file.hasID3v1Tag()) {
            for (const QString& key : heldID3V1Fields(file.ID3v1Tag())) {
                if (!keepsAPE || !APETagHolds(file.APETag(), key))
                    moved.fields.insert(key);
            }
        }
        return moved;
    };
    ZORMovedValues moved = opened ? movedInto(*opened) : ZORMovedValues{};
    // The file gained an APE tag or changed its tag's version since it was read: it is read
    // again with every frame parsed.
    if (probe->keptAny() && (moved.all || opened->ID3v2Tag()->header()->majorVersion() != options.id3v2Version)) {
        opened.reset();
        stream->seek(0);
        probe.emplace(nullptr);
        opened = probe->open<TagLib::MPEG::File>(stream, false);
        moved = opened ? movedInto(*opened) : ZORMovedValues{};
    }
    if (!opened)
        return reportDamaged(path, *probe->damage(), error);
    TagLib::MPEG::File& file = *opened;
    if (!file.isValid() || file.readOnly())
        return false;
    TagLib::ID3v2::Tag* id3v2 = file.ID3v2Tag(true);
    if (!id3v2)
        return reportNoID3v2Tag(error);
    if (losesFramesInVersion(id3v2, options.id3v2Version, path, error))
        return false;
    const bool keepsAPE = !options.stripAPE && file.hasAPETag();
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

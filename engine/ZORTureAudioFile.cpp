#include "engine/ZORTureAudioFile.h"

#include "engine/ZORMp3TagSettings.h"
#include "engine/ZORTagLibBridge.h"
#include "engine/save/ZORNestingLimit.h"

#include <taglib/apefooter.h>
#include <taglib/apetag.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/id3v2tag.h>
#include <taglib/trueaudiofile.h>

#include <memory>
#include <optional>

namespace {

constexpr long ID3v1Size = 128;

// An APE tag at the end of the file, before its ID3v1 tag if it has one, as ffmpeg writes the
// tags of a TrueAudio file. TagLib's TrueAudio class neither reads nor writes it.
struct TrailingAPETag {
    long offset;
    long size; // header, items and footer
    long footer;
};

std::optional<TrailingAPETag> trailingAPETag(TagLib::IOStream* stream)
{
    const long footerSize = long(TagLib::APE::Footer::size());
    long end = stream->length();
    if (end >= ID3v1Size) {
        stream->seek(end - ID3v1Size);
        if (stream->readBlock(3) == "TAG")
            end -= ID3v1Size;
    }
    std::optional<TrailingAPETag> found;
    if (end >= footerSize) {
        stream->seek(end - footerSize);
        const TagLib::ByteVector data = stream->readBlock(footerSize);
        const TagLib::APE::Footer footer(data);
        const long size = long(footer.completeTagSize());
        if (data.startsWith("APETAGEX") && !footer.isHeader() && size >= footerSize && size <= end)
            found = TrailingAPETag{end - size, size, end - footerSize};
    }
    stream->seek(0);
    return found;
}

// The file's trailing APE tag, read by TagLib's APE reader; null without one.
std::unique_ptr<TagLib::APE::Tag> readAPETag(TagLib::File& file, const std::optional<TrailingAPETag>& at)
{
    return at ? std::make_unique<TagLib::APE::Tag>(&file, at->footer) : nullptr;
}

} // namespace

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
            const std::unique_ptr<TagLib::APE::Tag> ape = readAPETag(*file, trailingAPETag(stream));
            dumpTagFamilies(file->hasID3v1Tag() ? file->ID3v1Tag() : nullptr, ape.get(),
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
        // So does an APE tag, which other readers take before the ID3v2 tag.
        const std::optional<TrailingAPETag> apeBefore = trailingAPETag(stream);
        const std::unique_ptr<TagLib::APE::Tag> ape = readAPETag(file, apeBefore);
        if (ape)
            saveAPETagInfo(ape.get(), false, false);
        saveID3V2Info(file.ID3v2Tag(true), 4, moved);
        if (!file.save())
            return false;
        if (!ape)
            return true;
        // TagLib's save moved the APE tag as a whole; TagLib's rendering of it goes in its place.
        const std::optional<TrailingAPETag> apeAfter = trailingAPETag(stream);
        if (!apeAfter || apeAfter->size != apeBefore->size)
            return false;
        if (ape->isEmpty())
            stream->removeBlock(apeAfter->offset, apeAfter->size);
        else
            stream->insert(ape->render(), apeAfter->offset, apeAfter->size);
        return true;
    };
    return saveThroughWorkingCopy(path, &TagLib::TrueAudio::File::isSupported, write, error);
}

/*
 * Keeps the two tag stores of an AIFF file in step through TagLib: the ID3v2 chunk and the plain
 * text chunks. Reading takes the text chunks into the read info first and hands over the ID3v2 tag
 * last. Saving runs on a working copy: the text chunks are checked and updated, then the ID3v2 tag
 * is filled and written. Both directions check the chunk structure before TagLib opens the stream.
 */
#include "engine/ZORAIFFAudioFile.h"

#include "engine/ZORTagChunkFile.h"
#include "engine/ZORTagLibBridge.h"
#include "engine/ZORTextFields.h"
#include "engine/save/ZORNestingLimit.h"

#include <QFileInfo>

#include <algorithm>

#include <taglib/aifffile.h>
#include <taglib/id3v2tag.h>

namespace {

using AIFFFile = ZORTagChunkFile<TagLib::RIFF::AIFF::File>;

TagLib::ByteVector chunkName(const QString& id) { return ZORTagLibBridge::toByteVector(id.toLatin1()); }

} // namespace

ZORAudioFilePtr ZORAIFFAudioFile::clone() const
{
    return cloneInto(std::make_shared<ZORAIFFAudioFile>());
}

void ZORAIFFAudioFile::dumpMediaAttribInfo(DQError* error)
{
    dumpThroughStream(
        [this](TagLib::IOStream* stream) {
            // This must come before the AIFFFile is built. A damaged file is marked as such and
            // returns with no field read.
            if (const std::optional<QString> damage = ZORNestingLimit::riffDamage(stream, true)) {
                markDamaged(*damage);
                return;
            }
            AIFFFile file(stream, true, TagLib::AudioProperties::Average);
            dumpAudioPropeties(&file);
            // The text chunks first, so that the ID3v2 chunk wins for the fields it holds.
            for (const ZORTextFields::Field& field : ZORTextFields::aiffTextChunks()) {
                // Where a name occurs more than once, the first chunk gives the value; saving
                // refuses such a file if that field changed.
                const QList<unsigned int> chunks = file.chunksNamed(chunkName(field.id));
                const QString text = chunks.isEmpty()
                    ? QString()
                    : ZORTextFields::decoded(ZORTagLibBridge::toByteArray(file.dataOf(chunks.first())));
                // An empty or missing chunk inserts nothing, so the field is neither set to an
                // empty text nor marked as legacy text.
                if (!text.isEmpty()) {
                    mutableReadInfo().insert(field.key, text);
                    setLegacyText(field.key, true);
                }
            }
            // TagLib's tag() gives an object even when the file has no ID3v2 chunk, so null is
            // passed in that case.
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
        AIFFFile file(stream, false);
        TagLib::ID3v2::Tag* tag = file.isValid() ? file.tag() : nullptr;
        if (!tag)
            return reportNoID3v2Tag(writeError);
        // This comes before the ID3v2 tag is filled, so a refusal over duplicate chunks ends the
        // write with neither store changed.
        if (!saveTextChunks(file, path, writeError))
            return false;
        saveID3V2Info(tag, 4);
        // A tag read from a lower-case chunk is rendered back into that same chunk. An emptied
        // tag, or one without such a chunk, takes the normal save().
        const std::optional<unsigned int> lowerCase = tag->isEmpty() ? std::nullopt : file.lowerCaseTagChunk();
        if (!lowerCase)
            return file.save();
        file.renderTagInto(*lowerCase, tag, TagLib::ID3v2::v4);
        return true;
    };
    return saveThroughWorkingCopy(path, &TagLib::RIFF::AIFF::File::isSupported, write, error);
}

bool ZORAIFFAudioFile::saveTextChunks(AIFFFile& file, const QString& path, DQError* error) const
{
    const auto held = [&file](const QString& id) { return !file.chunksNamed(chunkName(id)).isEmpty(); };
    const QList<std::pair<QString, QString>> writes
        = ZORTextFields::writes(*this, ZORTextFields::aiffTextChunks(), held);
    // Which of several chunks of a name is to take the value, and whether the others may go,
    // no reader says: such a file keeps its bytes.
    for (const auto& [id, value] : writes) {
        const qsizetype count = file.chunksNamed(chunkName(id)).size();
        if (count > 1) {
            DQSetError(error, ZORAudioFileErrorDomain, ZORAudioFileErrorTagLost,
                       QStringLiteral("“%1” was not saved: it holds %2 “%3” chunks, and other programs would show "
                                      "the old value from those it does not know which to change")
                           .arg(QFileInfo(path).fileName())
                           .arg(count)
                           .arg(id.trimmed()));
            return false;
        }
    }
    // The chunks hold ASCII: readers take other bytes as Mac Roman (exiftool) or UTF-8 (ffmpeg).
    // A value beyond ASCII lives in the ID3v2 chunk alone, which every reader of AIFF reads.
    for (const auto& [id, value] : writes) {
        // The index is looked up again for each value, since a chunk removed in an earlier round
        // can shift those behind it. first() relies on writes() returning just fields whose chunk
        // is held.
        const unsigned int chunk = file.chunksNamed(chunkName(id)).first();
        // "Cafe" is stored in the chunk, while "Café" removes it, because é is 0xE9 and not below
        // 0x80.
        const bool ascii = std::all_of(value.cbegin(), value.cend(), [](QChar c) { return c.unicode() < 0x80; });
        if (value.isEmpty() || !ascii)
            file.removeChunkAt(chunk);
        else
            file.setDataOf(chunk, ZORTagLibBridge::toByteVector(value.toLatin1()));
    }
    return true;
}

/*
 * Finds the codec stream inside an Ogg container by letting TagLib's parsers try it in turn, then
 * reads or rewrites its Xiph comment. Reading and saving both go through getOggFileInstance(),
 * which also records the stream kind on the object. A save probes the file at the path first and
 * refuses foreign content, then hands saveXiphFile() a callback that probes the stream it is
 * given, puts the fields into the comment and saves. The tag type bit set while reading tells that
 * callback whether a Xiph comment had been read.
 */
#include "engine/ZOROggAudioFile.h"

#include "engine/ZORAudioFileMgr.h"
#include "engine/ZORFileReadStream.h"
#include "engine/ZORTagLibBridge.h"

#include <QDebug>
#include <QFileInfo>

#include <taglib/oggflacfile.h>
#include <taglib/speexfile.h>
#include <taglib/vorbisfile.h>
#include <taglib/xiphcomment.h>

namespace {

// TagLib gives audio properties only for a stream of its class that it could parse.
template <class OggFile>
std::unique_ptr<TagLib::File> openParsed(TagLib::IOStream* stream)
{
    // Reading the audio properties must stay switched on: the null test below is what rejects a
    // stream of another codec.
    auto file = std::make_unique<OggFile>(stream, true, TagLib::AudioProperties::Average);
    if (!file->audioProperties())
        return nullptr;
    return file;
}

struct StreamProbe {
    qint32 streamType;
    std::unique_ptr<TagLib::File> (*open)(TagLib::IOStream*);
};

constexpr StreamProbe probes[] = {
    {ZOROggAudioFile::OggStreamFLAC, openParsed<TagLib::Ogg::FLAC::File>},
    {ZOROggAudioFile::OggStreamVorbis, openParsed<TagLib::Vorbis::File>},
    {ZOROggAudioFile::OggStreamSpeex, openParsed<TagLib::Ogg::Speex::File>},
};

TagLib::Ogg::XiphComment* xiphCommentOf(TagLib::File* file)
{
    return dynamic_cast<TagLib::Ogg::XiphComment*>(file->tag());
}

void setNoStreamError(DQError* error, const QString& path, TagLib::IOStream* stream)
{
    // A true result means the error has been dealt with there, so the general text below must not
    // replace it.
    if (ZORAudioFileMgr::reportUneditableKind(stream, path, error))
        return;
    DQSetError(error, ZORAudioFileErrorDomain, ZORAudioFileErrorUnsupportedContent,
               QStringLiteral("“%1” holds no Ogg FLAC, Vorbis or Speex stream, so its tags were not written.")
                   .arg(QFileInfo(path).fileName()));
}

// TagLib writes the comment block of an Ogg FLAC stream as one that more blocks follow; one
// that was the last block (as ffmpeg writes it) stays the last, or readers take the first
// audio frame for a block.
bool saveOggFile(TagLib::File* file)
{
    constexpr unsigned int MaxHeaderPackets = 64;
    constexpr char LastBlock = char(0x80);
    constexpr char CommentBlock = 4;
    auto* flac = dynamic_cast<TagLib::Ogg::FLAC::File*>(file);
    // Packet 0 holds the stream header, so the search starts at 1; the limit keeps a damaged
    // stream without a last-block flag from being walked to its end.
    for (unsigned int i = 1; flac && i < MaxHeaderPackets; ++i) {
        const TagLib::ByteVector packet = flac->packet(i);
        if (packet.isEmpty())
            break;
        // The top bit of a block's first byte marks the last block, the other seven give its type:
        // 0x84 is a comment block that is also the last one.
        if ((packet[0] & ~LastBlock) == CommentBlock) {
            // FLAC comment blocks carry no framing bit, unlike Vorbis ones, hence false.
            const TagLib::ByteVector comment = flac->tag()->render(false);
            TagLib::ByteVector block = TagLib::ByteVector::fromUInt(comment.size());
            // The size takes four big-endian bytes and the type byte replaces the highest, leaving
            // a 24-bit length: a last comment of 300 bytes goes from 00 00 01 2C to 84 00 01 2C.
            block[0] = char(CommentBlock | (packet[0] & LastBlock));
            block.append(comment);
            flac->setPacket(i, block);
            // The qualified call skips the FLAC class's own save(), which would build the comment
            // block again without the flag.
            return flac->TagLib::Ogg::File::save();
        }
        if (packet[0] & LastBlock)
            break;
    }
    // Reached by Vorbis and Speex files, and by FLAC streams where no comment block was found.
    return file->save();
}

} // namespace

ZORAudioFilePtr ZOROggAudioFile::clone() const
{
    return cloneInto(std::make_shared<ZOROggAudioFile>());
}

std::unique_ptr<TagLib::File> ZOROggAudioFile::getOggFileInstance(TagLib::IOStream* stream)
{
    // Cleared first, so a failed probe does not leave the kind of an earlier stream behind.
    setEumFileSubType(OggStreamNone);
    if (!stream->isOpen())
        return nullptr;
    for (const StreamProbe& probe : probes) {
        if (std::unique_ptr<TagLib::File> file = probe.open(stream)) {
            setEumFileSubType(probe.streamType);
            return file;
        }
    }
    return nullptr;
}

void ZOROggAudioFile::dumpMediaAttribInfo(DQError* error)
{
    {
        // Declared before the file, so it is destroyed after the file that reads from it.
        ZORFileReadStream stream(ZORTagLibBridge::fileName(filePath()));
        const std::unique_ptr<TagLib::File> file = getOggFileInstance(&stream);
        if (file) {
            setTagType(tagType() | ZORTagTypeXiphComment);
            dumpAudioPropeties(file.get());
            dumpXiphComments(xiphCommentOf(file.get()));
        } else {
            qDebug("dump ogg file attribute failed...");
        }
    }
    ZORAudioFile::dumpMediaAttribInfo(error);
}

bool ZOROggAudioFile::saveNew(const QString& path, DQError* error)
{
    if (!ZORAudioFile::saveNew(path, error))
        return false;
    {
        // Content of any other kind is refused before a working copy is made.
        ZORFileReadStream stream(ZORTagLibBridge::fileName(path));
        if (!getOggFileInstance(&stream)) {
            qDebug("save ogg file attribute failed...");
            setNoStreamError(error, path, &stream);
            return false;
        }
    }
    const auto write = [&](TagLib::IOStream* stream, DQError* writeError) {
        return writeOggFile(stream, path, writeError);
    };
    return saveXiphFile(path, write, error);
}

bool ZOROggAudioFile::writeOggFile(TagLib::IOStream* stream, const QString& targetPath, DQError* error)
{
    const std::unique_ptr<TagLib::File> file = getOggFileInstance(stream);
    if (!file) {
        qDebug("save ogg file attribute failed...");
        setNoStreamError(error, targetPath, stream);
        return false;
    }
    // The second argument is true when this object has read no Xiph comment.
    saveXiphComments(xiphCommentOf(file.get()), !(tagType() & ZORTagTypeXiphComment), true);
    // A read-only stream fails here before any packet is replaced.
    if (stream->readOnly() || !saveOggFile(file.get())) {
        DQSetError(error, ZORAudioFileErrorDomain, ZORAudioFileErrorWriteFailed,
                   QStringLiteral("The tags of “%1” could not be saved.").arg(QFileInfo(targetPath).fileName()));
        return false;
    }
    return true;
}

#include "engine/ZORFlacAudioFile.h"

#include "engine/ZORFileReadStream.h"
#include "engine/ZORMp3TagSettings.h"
#include "engine/ZORTagLibBridge.h"
#include "engine/save/ZORNestingLimit.h"

#include <QFileInfo>

#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/id3v2tag.h>
#include <taglib/xiphcomment.h>

ZORAudioFilePtr ZORFlacAudioFile::clone() const
{
    return cloneInto(std::make_shared<ZORFlacAudioFile>());
}

void ZORFlacAudioFile::dumpMediaAttribInfo(DQError* error)
{
    {
        ZORFileReadStream stream(ZORTagLibBridge::fileName(filePath()));
        ZORNestingLimit::ChapterProbe probe;
        const auto opened = stream.isOpen() ? probe.open<TagLib::FLAC::File>(&stream, true) : nullptr;
        if (probe.damage())
            markDamaged(*probe.damage());
        if (opened) {
            TagLib::FLAC::File& file = *opened;
            if (file.isValid()) {
                dumpAudioPropeties(&file);
                if (file.hasID3v1Tag()) {
                    setTagType(tagType() | ZORTagTypeID3v1);
                    dumpID3V1Info(file.ID3v1Tag());
                }
                if (file.hasXiphComment()) {
                    setTagType(tagType() | ZORTagTypeXiphComment);
                    dumpXiphComments(file.xiphComment());
                }
                if (file.hasID3v2Tag()) {
                    setTagType(tagType() | ZORTagTypeID3v2);
                    dumpID3V2Info(file.ID3v2Tag());
                }
                const AlbumImgList blocks = getPicturesFromFlacFile(&file);
                if (!blocks.isEmpty())
                    setAlbumImgs(blocks);
            }
        }
    }
    ZORAudioFile::dumpMediaAttribInfo(error);
}

bool ZORFlacAudioFile::saveNew(const QString& path, DQError* error)
{
    if (!ZORAudioFile::saveNew(path, error))
        return false;
    const bool stripID3v1 = ZORMp3TagSettings::sharedSettings().stripID3V1InFlacFile();
    const auto write = [&](TagLib::IOStream* stream, DQError* writeError) {
        return checkContentSupported(stream, path, &TagLib::FLAC::File::isSupported, writeError)
            && writeFlacFile(stream, path, stripID3v1, writeError);
    };
    return saveXiphFile(path, write, error);
}

ZORAudioFile::AlbumImgList ZORFlacAudioFile::getPicturesFromFlacFile(TagLib::FLAC::File* file)
{
    return itemsFromPictures(file->pictureList());
}

void ZORFlacAudioFile::savePicturesToFlacFile(TagLib::FLAC::File* file) const
{
    file->removePictures();
    addPicturesOfItems([file](TagLib::FLAC::Picture* picture) { file->addPicture(picture); });
}

bool ZORFlacAudioFile::writeFlacFile(TagLib::IOStream* stream, const QString& targetPath, bool stripID3v1,
                                     DQError* error)
{
    const QString name = QFileInfo(targetPath).fileName();
    ZORNestingLimit::ChapterProbe probe;
    const auto opened = probe.open<TagLib::FLAC::File>(stream, false);
    if (!opened)
        return reportDamaged(targetPath, *probe.damage(), error);
    TagLib::FLAC::File& file = *opened;
    if (!file.isValid() || file.readOnly()) {
        DQSetError(error, ZORAudioFileErrorDomain, ZORAudioFileErrorWriteFailed,
                   QStringLiteral("“%1” cannot be opened for writing.").arg(name));
        return false;
    }
    // A stripped ID3v1 tag leaves the values it alone held to the comment.
    const bool strips = stripID3v1 && file.hasID3v1Tag();
    saveXiphComments(file.xiphComment(true), !(tagType() & ZORTagTypeXiphComment), false,
                     strips ? heldID3V1Fields(file.ID3v1Tag()) : QSet<QString>());
    // The blocks are replaced in the one save below, and only when the artwork changed: a
    // picture that was not edited is never rewritten from converted bytes.
    if (dirtyReason() == 1)
        savePicturesToFlacFile(&file);
    if (file.hasID3v1Tag()) {
        // ID3v1 is read first, so a kept tag takes the working values: a value cleared here
        // would otherwise come back from it.
        if (strips)
            file.strip(TagLib::FLAC::File::ID3v1);
        else
            saveID3V1Info(file.ID3v1Tag());
    }
    // A kept ID3v2 tag takes the changed values too; a file without one does not get one, its
    // values live in the comment. TagLib writes the tag of a FLAC file as version 2.4.
    if (file.hasID3v2Tag())
        saveID3V2Info(file.ID3v2Tag(), 4);
    if (!file.save()) {
        DQSetError(error, ZORAudioFileErrorDomain, ZORAudioFileErrorWriteFailed,
                   QStringLiteral("The tags of “%1” could not be saved.").arg(name));
        return false;
    }
    return true;
}

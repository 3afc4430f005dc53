#include "engine/ZORMpegAudioFile.h"

#include "engine/ZORMp3TagSettings.h"
#include "engine/ZORTagLibBridge.h"
#include "engine/save/ZORSafeSave.h"

#include <QFileInfo>

#include <taglib/apetag.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tfilestream.h>

ZORAudioFilePtr ZORMpegAudioFile::clone() const
{
    return cloneInto(std::make_shared<ZORMpegAudioFile>());
}

void ZORMpegAudioFile::dumpMediaAttribInfo(DQError* error)
{
    {
        TagLib::FileStream stream(ZORTagLibBridge::fileName(filePath()).constData(), true);
        if (stream.isOpen()) {
            TagLib::MPEG::File file(&stream, TagLib::ID3v2::FrameFactory::instance(), true,
                                    TagLib::AudioProperties::Average);
            dumpAudioPropeties(&file);
            if (file.hasID3v1Tag()) {
                dumpID3V1Info(file.ID3v1Tag());
                setTagType(tagType() | ZORTagTypeID3v1);
            }
            if (file.hasAPETag()) {
                dumpAPETagInfo(file.APETag());
                setTagType(tagType() | ZORTagTypeAPE);
            }
            if (file.hasID3v2Tag()) {
                dumpID3V2Info(file.ID3v2Tag());
                setTagType(tagType() | ZORTagTypeID3v2);
            }
        }
    }
    ZORAudioFile::dumpMediaAttribInfo(error);
}

bool ZORMpegAudioFile::saveNew(const QString& path, DQError* error)
{
    const ZORMp3TagSettings& settings = ZORMp3TagSettings::sharedSettings();
    const WriteOptions options{settings.stripAPETag(), settings.stripID3V1Tag(), settings.ID3VersionNum() == 3 ? 3 : 4};
    const bool toStrip = (options.stripAPE && (tagType() & ZORTagTypeAPE))
        || (options.stripID3v1 && (tagType() & ZORTagTypeID3v1));
    if (!ZORAudioFile::saveNew(path, error) && !toStrip)
        return false;
    if (!checkContentSupported(path, &TagLib::MPEG::File::isSupported, error))
        return false;
    const std::optional<ZORSafeSave::AudioSignature> expected = ZORSafeSave::readSignature(path, error);
    if (!expected)
        return false;
    const auto write = [&](const QString& workingPath, DQError* writeError) {
        return writeTags(workingPath, path, options, writeError);
    };
    if (!ZORSafeSave::save(path, *expected, write, error))
        return false;
    saveComplete();
    // The stripped families are gone from the file, so they are no reason to write it again.
    qint64 stripped = 0;
    if (options.stripAPE)
        stripped |= ZORTagTypeAPE;
    if (options.stripID3v1)
        stripped |= ZORTagTypeID3v1;
    setTagType(tagType() & ~stripped);
    return true;
}

bool ZORMpegAudioFile::writeTags(const QString& workingPath, const QString& targetPath, const WriteOptions& options,
                                 DQError* error)
{
    const QString name = QFileInfo(targetPath).fileName();
    TagLib::MPEG::File file(ZORTagLibBridge::fileName(workingPath).constData(), true, TagLib::AudioProperties::Average);
    if (!file.isValid() || file.readOnly()) {
        DQSetError(error, ZORAudioFileErrorDomain, ZORAudioFileErrorWriteFailed,
                   QStringLiteral("“%1” cannot be opened for writing.").arg(name));
        return false;
    }
    TagLib::ID3v2::Tag* id3v2 = file.ID3v2Tag(true);
    if (!id3v2)
        return reportNoID3v2Tag(error);
    saveID3V2Info(id3v2, options.id3v2Version);

    int mask = TagLib::MPEG::File::ID3v2;
    // A kept APE tag takes the working values too: it is read before ID3v2, so a value
    // cleared here would otherwise come back from it.
    if (!options.stripAPE && file.hasAPETag()) {
        saveAPETagInfo(file.APETag());
        mask |= TagLib::MPEG::File::APE;
    }
    if (!options.stripID3v1) {
        saveID3V1Info(file.ID3v1Tag(true));
        mask |= TagLib::MPEG::File::ID3v1;
    }
    const bool saved = file.save(mask, TagLib::File::StripOthers, options.id3v2Version == 3 ? TagLib::ID3v2::v3 : TagLib::ID3v2::v4,
                                 TagLib::File::Duplicate);
    if (!saved)
        DQSetError(error, ZORAudioFileErrorDomain, ZORAudioFileErrorWriteFailed,
                   QStringLiteral("The tags of “%1” could not be saved.").arg(name));
    return saved;
}

/*
 * Turns image files into artwork items and writes artwork items out as image files. Both
 * directions go through GlobalFun::tagPictureWithData(), whose empty answer means that the bytes
 * are not an image. The batch functions call the single-picture ones for each entry and carry on
 * after a failure, collecting a reason or a name for it.
 */
#include "Editor/DQArtworkPictureFiles.h"

#include "DQBaseCore/Classes/GlobalFun.h"
#include "platform/core/DQLocalizedString.h"
#include "platform/core/Dispatch.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

ZORAudioAlbumImgItemPtr DQArtworkPictureFiles::pictureWithFile(const QString& path, QString* refusal)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (refusal)
            *refusal = DQLocalizedString(QStringLiteral("\"%1\" cannot be read.")).arg(QDir::toNativeSeparators(path));
        return nullptr;
    }
    const std::optional<GlobalFun::TagPicture> picture = GlobalFun::tagPictureWithData(file.readAll());
    if (!picture) {
        if (refusal)
            *refusal = DQLocalizedString(QStringLiteral("\"%1\" is not an image.")).arg(QDir::toNativeSeparators(path));
        return nullptr;
    }
    ZORAudioAlbumImgItemPtr item =
        ZORAudioAlbumImgItem::itemWithImgData(picture->data, ZORCoverArtTypeFrontCover, quint64(picture->fileType));
    item->setImgName(path);
    return item;
}

ZORAudioFile::AlbumImgList DQArtworkPictureFiles::picturesWithFiles(const QStringList& paths, QStringList* refusals)
{
    ZORAudioFile::AlbumImgList items;
    // A refused file adds nothing, so the result can be shorter than paths; the accepted pictures
    // keep the order of paths.
    for (const QString& path : paths) {
        QString refusal;
        if (ZORAudioAlbumImgItemPtr item = pictureWithFile(path, &refusal))
            items.append(item);
        else if (refusals)
            refusals->append(refusal);
    }
    return items;
}

QString DQArtworkPictureFiles::extensionOf(const ZORAudioAlbumImgItem& item)
{
    // Any type but PNG counts as JPEG here and in writePicture(). The two must stay in step, or a
    // file's extension would contradict its bytes.
    return item.fileType() == ZORImageFileTypePNG ? QStringLiteral("png") : QStringLiteral("jpg");
}

QString DQArtworkPictureFiles::proposedFileName(const ZORAudioFile& file, const ZORAudioAlbumImgItem& item)
{
    return QStringLiteral("%1_%2.%3").arg(file.fileName(), item.coverTypeName(), extensionOf(item));
}

bool DQArtworkPictureFiles::writePicture(const ZORAudioAlbumImgItem& item, const QString& path)
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    const QByteArray bytes = item.imageData();
    // The stored bytes are examined anew, because the item's type states the wanted format and
    // need not match what the bytes hold.
    const std::optional<GlobalFun::TagPicture> picture = GlobalFun::tagPictureWithData(bytes);
    if (!picture)
        return false;
    const qint32 format = qint32(item.fileType() == ZORImageFileTypePNG ? ZORImageFileTypePNG : ZORImageFileTypeJPEG);
    // Bytes already in the wanted format are written as they are, so a JPEG is not encoded twice.
    const QByteArray out =
        picture->fileType == format ? picture->data : GlobalFun::image(QImage::fromData(bytes), format);
    // Without this check a failed encoding would pass as a success: write() would return 0, equal
    // to the size, and an empty file would be committed.
    if (out.isEmpty())
        return false;
    // The bytes reach the path only with commit(). After a short write commit() is skipped, and a
    // file already at the path stays as it was.
    QSaveFile target(path);
    return target.open(QIODevice::WriteOnly) && target.write(out) == out.size() && target.commit();
}

QStringList DQArtworkPictureFiles::writePicturesToFolder(const QList<ZORAudioFilePtr>& files, const QString& folder)
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    QStringList failures;
    const QDir dir(folder);
    for (const ZORAudioFilePtr& file : files) {
        // One read of the file for all its pictures.
        file->loadAlbumImgData(nullptr);
        for (const ZORAudioAlbumImgItemPtr& item : file->albumImgs()) {
            const QString name = proposedFileName(*file, *item);
            // Two front covers of one file propose the same name, so the unique path is asked for
            // just before each write, when the earlier picture is already in the folder.
            const QString path = GlobalFun::makeSureFullPathIdentical(dir.filePath(name), extensionOf(*item));
            if (!writePicture(*item, path))
                failures.append(name);
        }
    }
    return failures;
}

#include "Editor/DQArtworkPictureFiles.h"

#include "DQBaseCore/Classes/GlobalFun.h"
#include "platform/core/DQLocalizedString.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QSaveFile>

namespace {

// The format QImageReader names for the bytes, and the decoded image (null for no image).
std::pair<QByteArray, QImage> decode(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QByteArray format = reader.format();
    return {format, reader.read()};
}

} // namespace

std::optional<QByteArray> DQArtworkPictureFiles::pictureBytes(const ZORAudioAlbumImgItem& item)
{
    const QByteArray bytes = item.imageData();
    if (bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

QImage DQArtworkPictureFiles::pictureImage(const ZORAudioAlbumImgItem& item)
{
    const std::optional<QByteArray> bytes = pictureBytes(item);
    return bytes ? QImage::fromData(*bytes) : QImage();
}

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
    return item.fileType() == ZORImageFileTypePNG ? QStringLiteral("png") : QStringLiteral("jpg");
}

QString DQArtworkPictureFiles::proposedFileName(const ZORAudioFile& file, const ZORAudioAlbumImgItem& item)
{
    return QStringLiteral("%1_%2.%3").arg(file.fileName(), item.coverTypeName(), extensionOf(item));
}

bool DQArtworkPictureFiles::writePicture(const ZORAudioAlbumImgItem& item, const QString& path)
{
    const std::optional<QByteArray> bytes = pictureBytes(item);
    if (!bytes)
        return false;
    const bool png = extensionOf(item) == QLatin1String("png");
    const auto [format, image] = decode(*bytes);
    if (image.isNull())
        return false;
    // Bytes already in the wanted format are written as they are, so a JPEG is not encoded twice.
    const QByteArray out = format == (png ? "png" : "jpeg")
                               ? *bytes
                               : GlobalFun::image(image, qint32(png ? ZORImageFileTypePNG : ZORImageFileTypeJPEG));
    if (out.isEmpty())
        return false;
    QSaveFile target(path);
    return target.open(QIODevice::WriteOnly) && target.write(out) == out.size() && target.commit();
}

QStringList DQArtworkPictureFiles::writePicturesToFolder(const QList<ZORAudioFilePtr>& files, const QString& folder)
{
    QStringList failures;
    const QDir dir(folder);
    for (const ZORAudioFilePtr& file : files) {
        for (const ZORAudioAlbumImgItemPtr& item : file->albumImgs()) {
            const QString name = proposedFileName(*file, *item);
            const QString path = GlobalFun::makeSureFullPathIdentical(dir.filePath(name), extensionOf(*item));
            if (!writePicture(*item, path))
                failures.append(name);
        }
    }
    return failures;
}

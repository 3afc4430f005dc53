#include "engine/ZORAudioAlbumImgItem.h"

#include "engine/ZORMp3TagSettings.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringList>

namespace {

const QStringList& coverTypeNames()
{
    static const QStringList names = {
        QStringLiteral("Other"), QStringLiteral("File Icon"), QStringLiteral("Other File Icon"),
        QStringLiteral("Front Cover"), QStringLiteral("Back Cover"), QStringLiteral("Leaf Let Page"),
        QStringLiteral("Media"), QStringLiteral("Lead Artist"), QStringLiteral("Artist"),
        QStringLiteral("Conductor"), QStringLiteral("Band"), QStringLiteral("Composer"),
        QStringLiteral("Lyricist"), QStringLiteral("Recording Location"), QStringLiteral("During Recording"),
        QStringLiteral("During Performance"), QStringLiteral("Movie Screen"), QStringLiteral("Coloured Fish"),
        QStringLiteral("Illustration"), QStringLiteral("Band Logo"), QStringLiteral("Publisher Logo"),
    };
    return names;
}

quint64 outFileType(quint64 ownType)
{
    switch (ZORMp3TagSettings::sharedSettings().artworkFmtOption()) {
    case 1:
        return ZORImageFileTypePNG;
    case 2:
        return ZORImageFileTypeJPEG;
    default:
        return ownType;
    }
}

bool isPNG(quint64 fileType)
{
    return fileType == ZORImageFileTypePNG;
}

} // namespace

ZORAudioAlbumImgItemPtr ZORAudioAlbumImgItem::itemWithImgData(const QByteArray& data, qint64 coverType, quint64 fileType)
{
    auto item = std::make_shared<ZORAudioAlbumImgItem>();
    item->m_imageData = data;
    item->m_coverType = coverType;
    item->m_fileType = fileType;
    return item;
}

ZORAudioAlbumImgItemPtr ZORAudioAlbumImgItem::itemWithImgData(const QByteArray& data, qint64 coverType, const QString& mimeType)
{
    return itemWithImgData(data, coverType, fileTypeWithMimeType(mimeType));
}

ZORAudioAlbumImgItemPtr ZORAudioAlbumImgItem::itemWithImgData(const QByteArray& data, qint64 coverType)
{
    return itemWithImgData(data, coverType, quint64{ZORImageFileTypeJPEG});
}

ZORAudioAlbumImgItemPtr ZORAudioAlbumImgItem::itemWithImgFile(const QString& path)
{
    QByteArray data;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        data = file.readAll();
    const bool png = QFileInfo(path).suffix().contains(QLatin1String("png"), Qt::CaseInsensitive);
    auto item = itemWithImgData(data, ZORCoverArtTypeFrontCover, quint64{png ? ZORImageFileTypePNG : ZORImageFileTypeJPEG});
    item->m_imgName = path;
    return item;
}

quint64 ZORAudioAlbumImgItem::fileTypeWithMimeType(const QString& mimeType)
{
    return mimeTypeIsPNG(mimeType) ? ZORImageFileTypePNG : ZORImageFileTypeJPEG;
}

QString ZORAudioAlbumImgItem::mimeTypeWithFileType(quint64 fileType)
{
    return isPNG(fileType) ? QStringLiteral("image/png") : QStringLiteral("image/jpg");
}

QString ZORAudioAlbumImgItem::getCoverTypeName(qint64 coverType)
{
    const QStringList& names = coverTypeNames();
    if (coverType < 0 || coverType >= names.size())
        return QString();
    return names.at(coverType);
}

bool ZORAudioAlbumImgItem::mimeTypeIsPNG(const QString& mimeType)
{
    return mimeType.contains(QLatin1String("png"), Qt::CaseSensitive);
}

QImage ZORAudioAlbumImgItem::albumImg() const
{
    return QImage::fromData(m_imageData);
}

ZORAudioAlbumImgItem::OutPicture ZORAudioAlbumImgItem::outPicture() const
{
    const OutPicture own{m_imageData, mimeTypeWithFileType(m_fileType)};
    const quint64 target = outFileType(m_fileType);
    if (target == m_fileType)
        return own;
    const QImage image = albumImg();
    if (image.isNull())
        return own;
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, isPNG(target) ? "PNG" : "JPG") || encoded.isEmpty())
        return own;
    return {encoded, mimeTypeWithFileType(target)};
}

bool ZORAudioAlbumImgItem::isEqual(const ZORAudioAlbumImgItem* other) const
{
    if (other == this)
        return true;
    if (!other || (m_imgName.isEmpty() && other->m_imgName.isEmpty()))
        return false;
    return m_imgName == other->m_imgName && coverTypeName() == other->coverTypeName();
}

size_t ZORAudioAlbumImgItem::hash() const
{
    return (qHash(m_imgName) << 8) ^ qHash(coverTypeName());
}

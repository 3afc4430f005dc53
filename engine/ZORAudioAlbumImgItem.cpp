/*
 * Holds one embedded picture and hands out its encoded bytes, from memory or, for a picture still
 * in its file, through the source it came from. A file-backed item starts with just an index and a
 * size; imageData() reads the source without the lock, and takeImageData() then checks and stores
 * the bytes. dropImageData() undoes that, while keepImageData() and setImageData() cut the tie to
 * the file for good. outPicture() builds on imageData(), converts to the preferred format and
 * keeps the result until the bytes change. The mutex guards bytes, source and conversion, not the
 * name, type or format.
 */
#include "engine/ZORAudioAlbumImgItem.h"

#include "engine/ZORMp3TagSettings.h"
#include "engine/ZORPictureSource.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringList>

namespace {

const QStringList& coverTypeNames()
{
    // The position is the picture type's number, so the order must stay: 3 gives “Front Cover”, 20
    // “Publisher Logo”.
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

// With neither format preferred the picture's own type comes back, which outPicture() takes as
// nothing to convert.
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

ZORAudioAlbumImgItem::ZORAudioAlbumImgItem(const ZORAudioAlbumImgItem& other)
    : m_imgName(other.m_imgName), m_coverType(other.m_coverType), m_fileType(other.m_fileType),
      m_albumImgInner(other.m_albumImgInner)
{
    // The other item may be read or dropped on another thread, so its bytes, source and read flag
    // are copied under one lock to stay consistent. Its conversion is not copied; the new item
    // converts for itself when asked.
    const std::lock_guard lock(other.m_mutex);
    m_imageData = other.m_imageData;
    m_imageDataSize = other.m_imageDataSize;
    m_source = other.m_source;
    m_sourceIndex = other.m_sourceIndex;
    m_bytesRead = other.m_bytesRead;
}

ZORAudioAlbumImgItemPtr ZORAudioAlbumImgItem::itemWithImgData(const QByteArray& data, qint64 coverType, quint64 fileType)
{
    auto item = std::make_shared<ZORAudioAlbumImgItem>();
    item->m_imageData = data;
    item->m_imageDataSize = data.size();
    item->m_coverType = coverType;
    item->m_fileType = fileType;
    return item;
}

ZORAudioAlbumImgItemPtr ZORAudioAlbumImgItem::itemInFile(std::shared_ptr<ZORPictureSource> source, qsizetype index,
                                                         qint64 size, qint64 coverType, quint64 fileType)
{
    auto item = std::make_shared<ZORAudioAlbumImgItem>();
    item->m_source = std::move(source);
    item->m_sourceIndex = index;
    item->m_imageDataSize = size;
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
    // The format comes from the suffix, not from the bytes: “cover.PNG” is typed PNG, “cover.webp”
    // JPEG.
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
    return isPNG(fileType) ? QStringLiteral("image/png") : QStringLiteral("image/jpeg");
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
    return QImage::fromData(imageData());
}

QByteArray ZORAudioAlbumImgItem::imageData(DQError* error) const
{
    std::shared_ptr<ZORPictureSource> source;
    {
        const std::lock_guard lock(m_mutex);
        if (!m_source || m_bytesRead)
            return m_imageData;
        // The copied pointer keeps the source alive once the lock is gone, so the slow file read
        // blocks no other caller of the item.
        source = m_source;
    }
    const std::optional<QList<QByteArray>> pictures = source->readPictures(error);
    if (!pictures || !const_cast<ZORAudioAlbumImgItem*>(this)->takeImageData(*pictures, false, error))
        return QByteArray();
    const std::lock_guard lock(m_mutex);
    return m_imageData;
}

bool ZORAudioAlbumImgItem::takeImageData(const QList<QByteArray>& pictures, bool keep, DQError* error)
{
    const std::lock_guard lock(m_mutex);
    if (!m_source)
        return true;
    if (!m_bytesRead) {
        // The size is the test that the picture is still the one read before: an item at index 2
        // fails when the file now gives two pictures, or a third of another length.
        if (m_sourceIndex >= pictures.size() || pictures[m_sourceIndex].size() != m_imageDataSize) {
            DQSetError(error, ZORPictureErrorDomain, ZORPictureErrorUnreadable,
                       QStringLiteral("A picture of “%1” is no longer in the file as it was read.")
                           .arg(QFileInfo(m_source->path()).fileName()));
            return false;
        }
        m_imageData = pictures[m_sourceIndex];
        m_bytesRead = true;
        m_converted.reset();
    }
    // Without a source the bytes count as the item's own, and dropImageData() leaves them from
    // then on.
    if (keep)
        m_source.reset();
    return true;
}

bool ZORAudioAlbumImgItem::keepImageData(DQError* error)
{
    std::shared_ptr<ZORPictureSource> held;
    {
        const std::lock_guard lock(m_mutex);
        // Bytes already read need no second read; letting the source go is enough to keep them.
        if (m_source && m_bytesRead)
            m_source.reset();
        if (!m_source)
            return true;
        held = m_source;
    }
    const std::optional<QList<QByteArray>> pictures = held->readPictures(error);
    return pictures && takeImageData(*pictures, true, error);
}

void ZORAudioAlbumImgItem::setImageData(const QByteArray& data)
{
    const std::lock_guard lock(m_mutex);
    m_imageData = data;
    m_imageDataSize = data.size();
    // The read flag can stay as it is: it counts only while there is a source.
    m_source.reset();
    m_converted.reset();
}

qint64 ZORAudioAlbumImgItem::imageDataSize() const
{
    const std::lock_guard lock(m_mutex);
    return m_imageDataSize;
}

std::shared_ptr<ZORPictureSource> ZORAudioAlbumImgItem::source() const
{
    const std::lock_guard lock(m_mutex);
    return m_source;
}

bool ZORAudioAlbumImgItem::isImageDataInMemory() const
{
    const std::lock_guard lock(m_mutex);
    return !m_source || m_bytesRead;
}

void ZORAudioAlbumImgItem::dropImageData()
{
    const std::lock_guard lock(m_mutex);
    if (!m_source)
        return;
    m_imageData = QByteArray();
    m_bytesRead = false;
    m_converted.reset();
}

ZORAudioAlbumImgItem::OutPicture ZORAudioAlbumImgItem::outPicture() const
{
    const QByteArray data = imageData();
    const OutPicture own{data, mimeTypeWithFileType(m_fileType)};
    const quint64 target = outFileType(m_fileType);
    // Bytes already in the wanted format go out untouched, without a decode and a lossy second
    // encoding.
    if (target == m_fileType)
        return own;
    {
        const std::lock_guard lock(m_mutex);
        // Matched by target, so a changed preference leads to a new conversion.
        if (m_converted && m_converted->target == target)
            return m_converted->picture;
    }
    const QImage image = QImage::fromData(data);
    if (image.isNull())
        return own;
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, isPNG(target) ? "PNG" : "JPG") || encoded.isEmpty())
        return own;
    const OutPicture converted{encoded, mimeTypeWithFileType(target)};
    // The local copy still shares its buffer, so the address cannot have been given to other bytes
    // in between; equal addresses mean the same bytes.
    const std::lock_guard lock(m_mutex);
    // Bytes replaced or dropped while converting are not the ones converted.
    if (m_imageData.constData() == data.constData())
        m_converted = Converted{target, converted};
    return converted;
}

bool ZORAudioAlbumImgItem::isEqual(const ZORAudioAlbumImgItem* other) const
{
    if (other == this)
        return true;
    if (!other || (m_imgName.isEmpty() && other->m_imgName.isEmpty()))
        return false;
    // Types are compared by name, so two types outside the table, such as 25 and 30, both have an
    // empty name and count as the same.
    return m_imgName == other->m_imgName && coverTypeName() == other->coverTypeName();
}

size_t ZORAudioAlbumImgItem::hash() const
{
    // Built from the two values isEqual() compares, so equal items hash alike; nameless items of
    // one type share a hash though they are not equal.
    return (qHash(m_imgName) << 8) ^ qHash(coverTypeName());
}

#include "online/DQCoverItemMaker.h"

#include "DQBaseCore/Classes/GlobalFun.h"
#include "platform/core/Dispatch.h"
#include "platform/core/UserDefaults.h"

#include <QImage>

const QString DQArtWorkDownloadOptionsKey = QStringLiteral("ArtWorkDownloadOptionsKey");

ZORAudioAlbumImgItemPtr DQCoverItemMaker::jpegFrontCoverWithData(const QByteArray& bytes)
{
    const QImage image = QImage::fromData(bytes);
    if (image.isNull())
        return nullptr;
    const QByteArray jpeg = GlobalFun::image(image, qint32(ZORImageFileTypeJPEG));
    if (jpeg.isEmpty())
        return nullptr;
    return ZORAudioAlbumImgItem::itemWithImgData(jpeg, ZORCoverArtTypeFrontCover, quint64(ZORImageFileTypeJPEG));
}

ZORAudioAlbumImgItemPtr DQCoverItemMaker::frontCoverWithData(const QByteArray& bytes)
{
    const std::optional<GlobalFun::TagPicture> picture = GlobalFun::tagPictureWithData(bytes);
    return picture ? ZORAudioAlbumImgItem::itemWithImgData(picture->data, ZORCoverArtTypeFrontCover, quint64(picture->fileType))
                   : nullptr;
}

void DQCoverItemMaker::saveAlbumImgItems(const ZORAudioFile::AlbumImgList& items, const ZORAudioFilePtr& file)
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    if (items.isEmpty() || !file)
        return;
    const qint64 option = platform::UserDefaults::standard().integerForKey(DQArtWorkDownloadOptionsKey);
    for (const ZORAudioAlbumImgItemPtr& item : items) {
        if (!item || item->albumImg().isNull())
            continue;
        switch (option) {
        case 0:
            file->setAlbumImgs({item});
            break;
        case 1:
            file->insertAlbumImgs({item}, 0);
            break;
        case 2:
            file->appendAlbumImgs({item});
            break;
        default:
            continue;
        }
        file->refreshIsDirty();
    }
}

#include "online/DQCoverItemMaker.h"

#include "DQBaseCore/Classes/GlobalFun.h"

#include <QImage>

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

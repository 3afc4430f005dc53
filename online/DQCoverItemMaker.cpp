#include "online/DQCoverItemMaker.h"

#include "DQBaseCore/Classes/GlobalFun.h"
#include "DQUIKit/DQRemoteImageView.h"
#include "platform/Http/HttpClient.h"
#include "platform/core/Dispatch.h"
#include "platform/core/UserDefaults.h"

#include <QImage>

const QString DQArtWorkDownloadOptionsKey = QStringLiteral("ArtWorkDownloadOptionsKey");

ZORAudioAlbumImgItemPtr DQCoverItemMaker::jpegFrontCoverWithImage(const QImage& image)
{
    if (image.isNull())
        return nullptr;
    const QByteArray jpeg = GlobalFun::image(image, qint32(ZORImageFileTypeJPEG));
    if (jpeg.isEmpty())
        return nullptr;
    return ZORAudioAlbumImgItem::itemWithImgData(jpeg, ZORCoverArtTypeFrontCover, quint64(ZORImageFileTypeJPEG));
}

ZORAudioAlbumImgItemPtr DQCoverItemMaker::shownFrontCover(const DQRemoteImageView& view)
{
    const QByteArray bytes = view.imageData();
    if (const ZORAudioAlbumImgItemPtr cover = bytes.isEmpty() ? nullptr : frontCoverWithData(bytes))
        return cover;
    return jpegFrontCoverWithImage(view.image());
}

ZORAudioAlbumImgItemPtr DQCoverItemMaker::frontCoverWithData(const QByteArray& bytes)
{
    const std::optional<GlobalFun::TagPicture> picture = GlobalFun::tagPictureWithData(bytes);
    return picture ? ZORAudioAlbumImgItem::itemWithImgData(picture->data, ZORCoverArtTypeFrontCover, quint64(picture->fileType))
                   : nullptr;
}

ZORAudioAlbumImgItemPtr DQCoverItemMaker::downloadFrontCover(const QUrl& url, const std::atomic<bool>* cancel)
{
    Q_ASSERT(!platform::Dispatch::isMainThread());
    DQError error;
    const platform::HttpReply reply = platform::HttpClient::getBlocking(url, {}, cancel, &error);
    if (reply.status != 200 || reply.body.isEmpty())
        return nullptr;
    return frontCoverWithData(reply.body);
}

bool DQCoverItemMaker::holdsPictureBytes(const ZORAudioFile& file, const QByteArray& bytes)
{
    for (const ZORAudioAlbumImgItemPtr& held : file.albumImgs()) {
        if (!held || held->imageDataSize() != bytes.size())
            continue;
        const bool wasInMemory = held->isImageDataInMemory();
        const bool same = held->imageData() == bytes;
        if (!wasInMemory)
            held->dropImageData();
        if (same)
            return true;
    }
    return false;
}

void DQCoverItemMaker::appendNewCover(const ZORAudioAlbumImgItemPtr& cover, ZORAudioFile& file)
{
    if (cover && !holdsPictureBytes(file, cover->imageData()))
        file.appendAlbumImgs({cover});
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
        if (option == 0) {
            // The cover takes the place of every picture; the save rewrites them.
            file->setValues(ZORValueChanges().setArtwork({item}));
        } else if ((option == 1 || option == 2) && !holdsPictureBytes(*file, item->imageData())) {
            // Adding beside what the file holds: the same picture twice would be a copy.
            if (option == 1)
                file->insertAlbumImgs({item}, 0);
            else
                file->appendAlbumImgs({item});
        }
    }
}

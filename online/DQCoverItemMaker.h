#pragma once

#include "engine/ZORAudioFile.h"

#include <QByteArray>
#include <QImage>
#include <QUrl>

class DQRemoteImageView;

#include <atomic>

// The settings key that says where a downloaded cover goes: 0 it replaces all artwork, 1 it
// goes first, 2 it goes last; any other value adds nothing.
extern const QString DQArtWorkDownloadOptionsKey;

// Turns downloaded picture bytes into artwork items and places them in a file.
class DQCoverItemMaker {
public:
    DQCoverItemMaker() = delete;

    // The shown picture as a JPEG front cover; null for a null picture.
    static ZORAudioAlbumImgItemPtr jpegFrontCoverWithImage(const QImage& image);
    // The picture a view shows as a front cover: its bytes as they came from its address, so
    // that the format setting decides what is written, else re-encoded as JPEG.
    static ZORAudioAlbumImgItemPtr shownFrontCover(const DQRemoteImageView& view);
    // A front cover typed from its bytes: JPEG and PNG kept as they came, any other picture
    // format converted to PNG; null when the bytes are no picture.
    static ZORAudioAlbumImgItemPtr frontCoverWithData(const QByteArray& bytes);
    // The picture at the address as a front cover typed from its bytes, through the bounded
    // fetch (http and https only); null when nothing usable arrived. Worker thread only.
    static ZORAudioAlbumImgItemPtr downloadFrontCover(const QUrl& url, const std::atomic<bool>* cancel);
    // Appends the cover unless the file already holds a picture of exactly its bytes, so that
    // taking the same cover twice leaves one copy. Main thread only.
    static void appendNewCover(const ZORAudioAlbumImgItemPtr& cover, ZORAudioFile& file);
    // Adds each item that holds a picture as the download setting says, refreshing the dirty
    // state after each; an item the file already holds is not added beside it. Main thread only.
    static void saveAlbumImgItems(const ZORAudioFile::AlbumImgList& items, const ZORAudioFilePtr& file);

private:
    // Whether one of the file's pictures has exactly these bytes; pictures read for the
    // comparison are dropped again.
    static bool holdsPictureBytes(const ZORAudioFile& file, const QByteArray& bytes);
};

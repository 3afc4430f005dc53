#pragma once

#include "engine/ZORAudioAlbumImgItem.h"

#include <QByteArray>

// Turns downloaded picture bytes into an artwork item.
class DQCoverItemMaker {
public:
    DQCoverItemMaker() = delete;

    // A front cover re-encoded as JPEG; null when the bytes are no picture.
    static ZORAudioAlbumImgItemPtr jpegFrontCoverWithData(const QByteArray& bytes);
};

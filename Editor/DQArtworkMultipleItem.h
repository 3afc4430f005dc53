#pragma once

#include "engine/ZORAudioAlbumImgItem.h"

#include <QList>

#include <memory>

class DQArtworksTransformer;

// What the artwork grid shows in place of the pictures when the selected files' lists differ:
// up to two of their pictures for the stack, and how many pictures they hold together.
struct DQArtworkMultipleItem {
    QList<ZORAudioAlbumImgItemPtr> imgItems;
    qint64 totalImgCount = 0;
    DQArtworksTransformer* transformer = nullptr;
};
using DQArtworkMultipleItemPtr = std::shared_ptr<DQArtworkMultipleItem>;

/*
 * Creates shared player items with plain new, as make_shared cannot reach the private constructor.
 */
#include "platform/DQCorePlayer/DQAVPlayerItem.h"

DQAVPlayerItemPtr DQAVPlayerItem::playerItemWithAsset(const DQAVURLAssetPtr& asset)
{
    return DQAVPlayerItemPtr(new DQAVPlayerItem(asset));
}

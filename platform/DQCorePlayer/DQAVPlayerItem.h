/*
 * Wraps a shared asset as the item a player loads; the item keeps the asset alive.
 */
#pragma once

#include "platform/DQCorePlayer/DQAVURLAsset.h"

#include <memory>

class DQAVPlayerItem;
using DQAVPlayerItemPtr = std::shared_ptr<DQAVPlayerItem>;

// A playable item for an asset.
class DQAVPlayerItem {
public:
    // The asset must not be null, since the player dereferences it.
    static DQAVPlayerItemPtr playerItemWithAsset(const DQAVURLAssetPtr& asset);

    const DQAVURLAssetPtr& asset() const { return m_asset; }

private:
    explicit DQAVPlayerItem(DQAVURLAssetPtr asset) : m_asset(std::move(asset)) {}

    DQAVURLAssetPtr m_asset;
};

/*
 * Collects edits without applying them: text changes queue in call order, repeated keys included,
 * while artwork keeps only its latest state.
 */
#include "engine/ZORValueChanges.h"

ZORValueChanges& ZORValueChanges::set(const QString& key, const std::optional<QString>& value, Map map)
{
    // No value must become "" here, because nullopt in a Change means removal.
    m_changes.append({map, key, value.value_or(QString())});
    return *this;
}

ZORValueChanges& ZORValueChanges::remove(const QString& key, Map map)
{
    m_changes.append({map, key, std::nullopt});
    return *this;
}

ZORValueChanges& ZORValueChanges::setArtwork(const QList<ZORAudioAlbumImgItemPtr>& imgs)
{
    m_artwork = Artwork::Set;
    m_artworkList = imgs;
    return *this;
}

ZORValueChanges& ZORValueChanges::restoreArtwork()
{
    m_artwork = Artwork::Restored;
    m_artworkList.clear();
    return *this;
}

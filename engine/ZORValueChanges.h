#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <optional>

class ZORAudioAlbumImgItem;
using ZORAudioAlbumImgItemPtr = std::shared_ptr<ZORAudioAlbumImgItem>;

// Changes of one file's working values, made together by ZORAudioFile::setValues(): each
// stores a text under a key of one of the file's value maps, or takes the key's entry out;
// besides, one change of the artwork list.
class ZORValueChanges {
public:
    // The map of the file a change goes into.
    enum class Map : quint8 { ReadInfo, CustomTags, URLCustomTags };
    struct Change {
        Map map;
        QString key;
        std::optional<QString> value; // none: the entry goes
    };
    // What a batch does to the artwork list.
    enum class Artwork : quint8 {
        Unchanged,
        Set,
        Restored,
    };

    // Stores value under key; none stores "", as ZORAudioFile::setter() does.
    ZORValueChanges& set(const QString& key, const std::optional<QString>& value, Map map = Map::ReadInfo);
    // Takes the entry of key out of the map.
    ZORValueChanges& remove(const QString& key, Map map = Map::ReadInfo);
    // The artwork list becomes imgs, which counts as an artwork change even where the list
    // holds the same pictures. The last artwork change of a batch wins.
    ZORValueChanges& setArtwork(const QList<ZORAudioAlbumImgItemPtr>& imgs);
    // The artwork list as last read comes back and no longer counts as changed.
    ZORValueChanges& restoreArtwork();

    const QList<Change>& changes() const { return m_changes; }
    Artwork artwork() const { return m_artwork; }
    // The list of an Artwork::Set change.
    const QList<ZORAudioAlbumImgItemPtr>& artworkList() const { return m_artworkList; }
    bool isEmpty() const { return m_changes.isEmpty() && m_artwork == Artwork::Unchanged; }

private:
    QList<Change> m_changes;
    Artwork m_artwork = Artwork::Unchanged;
    QList<ZORAudioAlbumImgItemPtr> m_artworkList;
};

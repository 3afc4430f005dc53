#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// The artwork key of the tag field vocabulary.
extern const QString ZORAlbumImgKey;

// Tag families as bits of ZORAudioFile::tagType(); the decimal numbers also key the family
// tables of ZORTagMap.
enum ZORTagTypeMask : qint64 {
    ZORTagTypeID3v1 = 1,
    ZORTagTypeID3v2 = 2,
    ZORTagTypeAPE = 4,
    ZORTagTypeMP4 = 8,
    ZORTagTypeXiphComment = 16,
    ZORTagTypeRIFFInfo = 32,
    ZORTagTypeASF = 64,
};

// The fixed tables of the tag field vocabulary: per tag family the native name of each key,
// the ordered list of keys the user interface shows, and their English display names
// (which are also keys of the string table).
class ZORTagMap {
public:
    using TagMapDic = QMap<QString, QString>;

    static ZORTagMap& sharedMap();

    // Key to native name for one family bit; empty for ID3v1, null for anything but a single
    // family bit. The tables are built once and never change, so any thread may read them.
    static const TagMapDic* getTagMapDicWithTagType(qint64 tagType);

    // The 86 keys the user interface shows, artwork first, as built in; any thread may read them.
    static const QStringList& shownTagKeys();
    // The same keys through the cache below; the same list on every call. Main thread only.
    const QStringList& getOrderedTagKeys();
    // The display name of one of those keys; none for internal keys and custom tag names.
    // Main thread only.
    std::optional<QString> getTagNameWithKey(const QString& key);

    // The two caches; setting one to none makes its builder rebuild the default content.
    // Main thread only.
    const std::optional<QStringList>& tagKeys() const;
    void setTagKeys(std::optional<QStringList> keys);
    const std::optional<QMap<QString, QString>>& tagKeyNameMap() const;
    void setTagKeyNameMap(std::optional<QMap<QString, QString>> map);

private:
    std::optional<QStringList> m_tagKeys;
    std::optional<QMap<QString, QString>> m_tagKeyNameMap;
};

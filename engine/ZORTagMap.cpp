#include "engine/ZORTagMap.h"

#include <array>

const QString ZORAlbumImgKey = QStringLiteral("AlbumImg");

namespace {

struct TagRow {
    const char* key;
    const char* displayName;
    std::array<const char*, 6> native;
};

constexpr TagRow kRows[] = {
#include "engine/ZORTagMapTable.inc"
};

// The family bit of each native-name column of kRows.
constexpr std::array<qint64, 6> kColumnFamilies = {
    ZORTagTypeID3v2, ZORTagTypeAPE, ZORTagTypeMP4, ZORTagTypeXiphComment, ZORTagTypeRIFFInfo, ZORTagTypeASF,
};

const QMap<qint64, ZORTagMap::TagMapDic>& familyMaps()
{
    static const QMap<qint64, ZORTagMap::TagMapDic> maps = [] {
        QMap<qint64, ZORTagMap::TagMapDic> built;
        built.insert(ZORTagTypeID3v1, {});
        for (std::size_t column = 0; column < kColumnFamilies.size(); ++column) {
            ZORTagMap::TagMapDic& dic = built[kColumnFamilies[column]];
            for (const TagRow& row : kRows) {
                if (row.native[column])
                    dic.insert(QString::fromUtf8(row.key), QString::fromUtf8(row.native[column]));
            }
        }
        return built;
    }();
    return maps;
}

} // namespace

ZORTagMap& ZORTagMap::sharedMap()
{
    static ZORTagMap instance;
    return instance;
}

const ZORTagMap::TagMapDic* ZORTagMap::getTagMapDicWithTagType(qint64 tagType)
{
    const auto& maps = familyMaps();
    const auto it = maps.constFind(tagType);
    return it == maps.constEnd() ? nullptr : &it.value();
}

const QStringList& ZORTagMap::getOrderedTagKeys()
{
    if (!m_tagKeys) {
        QStringList keys;
        for (const TagRow& row : kRows) {
            if (row.displayName)
                keys.append(QString::fromUtf8(row.key));
        }
        m_tagKeys = std::move(keys);
    }
    return *m_tagKeys;
}

std::optional<QString> ZORTagMap::getTagNameWithKey(const QString& key)
{
    if (!m_tagKeyNameMap) {
        QMap<QString, QString> names;
        for (const TagRow& row : kRows) {
            if (row.displayName)
                names.insert(QString::fromUtf8(row.key), QString::fromUtf8(row.displayName));
        }
        m_tagKeyNameMap = std::move(names);
    }
    const auto it = m_tagKeyNameMap->constFind(key);
    if (it == m_tagKeyNameMap->constEnd())
        return std::nullopt;
    return it.value();
}

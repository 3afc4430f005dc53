/*
 * Turns one compiled-in table of tag fields into lookups: native names per tag family, the list of
 * shown keys and their display names. The family maps and the default key list are built once on
 * first use and never change, so any thread may read them. The shared object holds a replaceable
 * copy of the key list and of the names, filled when first asked for and restricted to the main
 * thread by assertions.
 */
#include "engine/ZORTagMap.h"

#include "platform/core/Dispatch.h"

#include <array>

const QString ZORAlbumImgKey = QStringLiteral("AlbumImg");

namespace {

struct TagRow {
    const char* key;
    const char* displayName;
    // One name per family, in the column order of kColumnFamilies; null where the family has no
    // name for the field.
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
        // ID3v1 gets an empty map, so a lookup for it yields a table without rows instead of null.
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

// Takes exactly one family bit; a combination of bits or an unknown family gives null. The pointer
// stays valid until the program's static objects are destroyed.
const ZORTagMap::TagMapDic* ZORTagMap::getTagMapDicWithTagType(qint64 tagType)
{
    const auto& maps = familyMaps();
    const auto it = maps.constFind(tagType);
    return it == maps.constEnd() ? nullptr : &it.value();
}

const QStringList& ZORTagMap::shownTagKeys()
{
    static const QStringList keys = [] {
        QStringList shown;
        for (const TagRow& row : kRows) {
            // Rows without a display name still take part in the family maps but are left out of
            // the shown keys.
            if (row.displayName)
                shown.append(QString::fromUtf8(row.key));
        }
        return shown;
    }();
    return keys;
}

const QStringList& ZORTagMap::getOrderedTagKeys()
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    // A list given to setTagKeys() wins over the default, even an empty one; setting none brings
    // the default back on the next call.
    if (!m_tagKeys)
        m_tagKeys = shownTagKeys();
    return *m_tagKeys;
}

std::optional<QString> ZORTagMap::getTagNameWithKey(const QString& key)
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    // Built whenever no map is set, so a map from setTagKeyNameMap() replaces the table's names
    // entirely, and keys it lacks give none.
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

// Does not fill the list: it is none until getOrderedTagKeys() or setTagKeys() has stored one.
const std::optional<QStringList>& ZORTagMap::tagKeys() const
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    return m_tagKeys;
}

void ZORTagMap::setTagKeys(std::optional<QStringList> keys)
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    m_tagKeys = std::move(keys);
}

const std::optional<QMap<QString, QString>>& ZORTagMap::tagKeyNameMap() const
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    return m_tagKeyNameMap;
}

void ZORTagMap::setTagKeyNameMap(std::optional<QMap<QString, QString>> map)
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    m_tagKeyNameMap = std::move(map);
}

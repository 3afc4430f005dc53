#include "engine/ZORAudioFile.h"

#include "engine/ZORTagLibBridge.h"

#include <taglib/apeitem.h>
#include <taglib/apetag.h>

#include <QSet>

#include <array>

using namespace ZORTagLibBridge;

namespace {

// The cover item key of each picture type; the letter case is the one written.
constexpr std::array<const char*, 21> CoverKeys = {
    "COVER ART (OTHER)",        "COVER ART (ICON)",        "Cover Art (OTHER ICON)", "COVER ART (FRONT)",
    "COVER ART (BACK)",         "COVER ART (LEAFLET)",     "COVER ART (MEDIA)",      "COVER ART (LEAD)",
    "COVER ART (ARTIST)",       "COVER ART (CONDUCTOR)",   "COVER ART (BAND)",       "COVER ART (COMPOSER)",
    "COVER ART (LYRICIST)",     "COVER ART (STUDIO)",      "COVER ART (RECORDING)",  "COVER ART (PERFORMANCE)",
    "COVER ART (MOVIE SCENE)",  "COVER ART (COLORED FISH)", "COVER ART (ILLUSTRATION)", "COVER ART (BAND LOGO)",
    "COVER ART (PUBLISHER LOGO)",
};

// TagLib keeps its items under upper-case keys. Looking up never goes through operator[],
// which would add an empty item that the tag's footer then counts.
const TagLib::APE::Item* findItem(const TagLib::APE::Tag* tag, const QString& key)
{
    const TagLib::APE::ItemListMap& items = tag->itemListMap();
    const auto it = items.find(nameString(key).upper());
    return it == items.end() ? nullptr : &it->second;
}

QString itemText(const TagLib::APE::Item& item)
{
    return toQString(item.values().toString(" "));
}

} // namespace

QString ZORAudioFile::getAPECoverKeyWithType(qint64 coverType)
{
    const bool known = coverType >= 0 && coverType < qint64(CoverKeys.size());
    return QLatin1String(CoverKeys[known ? std::size_t(coverType) : 0]);
}

void ZORAudioFile::dumpAPETagInfo(TagLib::APE::Tag* tag)
{
    if (!tag || tag->isEmpty())
        return;
    const ZORTagMap::TagMapDic& tagMap = *ZORTagMap::getTagMapDicWithTagType(ZORTagTypeAPE);
    QSet<QString> tableKeys;
    for (auto it = tagMap.constBegin(); it != tagMap.constEnd(); ++it) {
        tableKeys.insert(it.value());
        if (it.key() == ZORAlbumImgKey) {
            AlbumImgList imgs;
            for (qint64 type = 0; type < qint64(CoverKeys.size()); ++type) {
                const TagLib::APE::Item* item = findItem(tag, getAPECoverKeyWithType(type));
                if (item && !item->isEmpty() && !item->binaryData().isEmpty())
                    imgs.append(pictureItem(item->binaryData(), type, ZORImageFileTypeJPEG));
            }
            m_albumImgs = imgs;
            continue;
        }
        const TagLib::APE::Item* item = findItem(tag, it.value());
        if (!item || item->isEmpty())
            continue;
        const QString text = itemText(*item);
        if (!text.isEmpty())
            m_dicReadInfo.insert(it.key(), text);
    }

    const TagLib::APE::ItemListMap& items = tag->itemListMap();
    for (auto it = items.begin(); it != items.end(); ++it) {
        const QString key = toQString(it->first);
        if (key.isEmpty() || tableKeys.contains(key))
            continue;
        const QString text = itemText(it->second);
        if (!text.isEmpty())
            m_dicCustomTags.insert(key, text);
    }
}

void ZORAudioFile::saveAPETagAlbumImages(TagLib::APE::Tag* tag)
{
    if (m_dirtyReason != 1)
        return;
    for (const char* key : CoverKeys) {
        const TagLib::APE::Item* item = findItem(tag, QLatin1String(key));
        if (item && !item->isEmpty())
            tag->removeItem(key);
    }
    const AlbumImgList imgs = m_albumImgs;
    for (const ZORAudioAlbumImgItemPtr& img : imgs) {
        const TagLib::String key = nameString(getAPECoverKeyWithType(img->coverType()));
        const QByteArray bytes = img->outImageData();
        if (bytes.isEmpty())
            tag->removeItem(key);
        else
            tag->setData(key, toByteVector(bytes));
    }
}

void ZORAudioFile::saveAPETagInfo(TagLib::APE::Tag* tag)
{
    if (!tag)
        return;
    saveAPETagAlbumImages(tag);
    const ZORTagMap::TagMapDic& tagMap = *ZORTagMap::getTagMapDicWithTagType(ZORTagTypeAPE);
    const auto writeItem = [tag](const TagLib::String& key, const QString& value) {
        if (value.isEmpty())
            tag->removeItem(key);
        else
            tag->addValue(key, toTagLib(value), true);
    };
    QSet<QString> fieldItems;
    for (auto it = tagMap.constBegin(); it != tagMap.constEnd(); ++it)
        fieldItems.insert(toQString(nameString(it.value()).upper()));
    for (auto it = m_dicReadInfo.constBegin(); it != m_dicReadInfo.constEnd(); ++it) {
        const auto itemKey = tagMap.constFind(it.key());
        if (itemKey != tagMap.constEnd() && it.key() != ZORAlbumImgKey)
            writeItem(nameString(itemKey.value()), it.value());
    }
    // A custom tag named like a field's item (an ID3v2 user text "comment") would overwrite it.
    for (auto it = m_dicCustomTags.constBegin(); it != m_dicCustomTags.constEnd(); ++it) {
        const TagLib::String key = nameString(it.key());
        if (!fieldItems.contains(toQString(key.upper())))
            writeItem(key, it.value());
    }
}

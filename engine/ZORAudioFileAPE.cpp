#include "engine/ZORAudioFile.h"

#include "engine/ZORTagLibBridge.h"

#include <taglib/apeitem.h>
#include <taglib/apetag.h>

#include <QSet>

#include <algorithm>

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

// A cover item holds a file name and a zero byte before the picture, by the convention
// other programs read and write. Bytes before the first zero that are no name are the
// picture's own: a picture stored without a name starts with its signature, a JPEG one with
// FF D8 and the others with control bytes before their first zero.
TagLib::ByteVector coverPicture(const TagLib::ByteVector& value)
{
    const int zero = value.find('\0');
    if (zero < 0 || value.startsWith(TagLib::ByteVector("\xFF\xD8", 2)))
        return value;
    const bool isName = std::none_of(value.begin(), value.begin() + zero, [](char c) { return quint8(c) < 0x20; });
    // A part of a vector shares its bytes.
    return isName ? value.mid(unsigned(zero) + 1) : value;
}

// The item holds no format: a picture with the PNG signature is one, any other counts as JPEG.
quint64 coverFileType(const TagLib::ByteVector& picture)
{
    return picture.startsWith(TagLib::ByteVector("\x89PNG\r\n\x1A\n", 8)) ? ZORImageFileTypePNG : ZORImageFileTypeJPEG;
}

TagLib::ByteVector coverValue(const ZORAudioAlbumImgItem::OutPicture& picture)
{
    const QByteArray name = ZORAudioAlbumImgItem::mimeTypeIsPNG(picture.mimeType) ? "cover.png" : "cover.jpg";
    return toByteVector(name + '\0' + picture.data);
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
                const TagLib::ByteVector picture = item && !item->isEmpty() ? coverPicture(item->binaryData()) : TagLib::ByteVector();
                if (!picture.isEmpty())
                    imgs.append(pictureItem(picture, type, coverFileType(picture)));
            }
            m_albumImgs = imgs;
            continue;
        }
        const TagLib::APE::Item* item = findItem(tag, it.value());
        if (!item || item->isEmpty())
            continue;
        const QString text = joinedText(item->values());
        if (!text.isEmpty()) {
            m_dicReadInfo.insert(it.key(), text);
            setLegacyText(it.key(), false);
        }
    }

    readPeerNames(ZORTagTypeAPE, [tag](const QString& name) {
        const TagLib::APE::Item* item = findItem(tag, name);
        return item ? joinedText(item->values()) : QString();
    });

    const TagLib::APE::ItemListMap& items = tag->itemListMap();
    for (auto it = items.begin(); it != items.end(); ++it) {
        const QString key = toQString(it->first);
        if (key.isEmpty() || tableKeys.contains(key) || isPeerName(key))
            continue;
        const QString text = joinedText(it->second.values());
        if (!text.isEmpty())
            m_dicCustomTags.insert(key, text);
    }
}

void ZORAudioFile::saveAPETagAlbumImages(TagLib::APE::Tag* tag, bool allValues, bool mainTag)
{
    bool held = false;
    for (const char* key : CoverKeys) {
        const TagLib::APE::Item* item = findItem(tag, QLatin1String(key));
        held = held || (item && !item->isEmpty());
    }
    if ((m_dirtyReason != 1 && !(allValues && !held)) || (!mainTag && !held))
        return;
    for (const char* key : CoverKeys) {
        const TagLib::APE::Item* item = findItem(tag, QLatin1String(key));
        if (item && !item->isEmpty())
            tag->removeItem(key);
    }
    const AlbumImgList imgs = m_albumImgs;
    for (const ZORAudioAlbumImgItemPtr& img : imgs) {
        const TagLib::String key = nameString(getAPECoverKeyWithType(img->coverType()));
        const ZORAudioAlbumImgItem::OutPicture picture = img->outPicture();
        if (picture.data.isEmpty())
            tag->removeItem(key);
        else
            tag->setData(key, coverValue(picture));
    }
}

bool ZORAudioFile::APETagHolds(const TagLib::APE::Tag* tag, const QString& key)
{
    const QString itemKey = ZORTagMap::getTagMapDicWithTagType(ZORTagTypeAPE)->value(key);
    return !itemKey.isEmpty() && findItem(tag, itemKey);
}

void ZORAudioFile::saveAPETagInfo(TagLib::APE::Tag* tag, bool allValues, bool mainTag, const QSet<QString>& movedFields)
{
    if (!tag)
        return;
    const bool all = allValues || !(m_tagType & ZORTagTypeAPE);
    saveAPETagAlbumImages(tag, all, mainTag);
    const ZORTagMap::TagMapDic& tagMap = *ZORTagMap::getTagMapDicWithTagType(ZORTagTypeAPE);
    // An item written again keeps the letter case its name had.
    const auto writeItem = [tag](const TagLib::String& key, const QString& value) {
        const TagLib::APE::Item* held = findItem(tag, toQString(key));
        const TagLib::String name = held ? held->key() : key;
        if (value.isEmpty())
            tag->removeItem(name);
        else
            tag->addValue(name, toTagLib(value), true);
    };
    QSet<QString> fieldItems;
    for (auto it = tagMap.constBegin(); it != tagMap.constEnd(); ++it)
        fieldItems.insert(toQString(nameString(it.value()).upper()));
    for (auto it = m_dicReadInfo.constBegin(); it != m_dicReadInfo.constEnd(); ++it) {
        const auto itemKey = tagMap.constFind(it.key());
        if (itemKey == tagMap.constEnd() || it.key() == ZORAlbumImgKey)
            continue;
        const bool moves = movedFields.contains(it.key()) && !APETagHolds(tag, it.key());
        if (!writesField(it.key(), all || moves))
            continue;
        for (const auto& [native, value] : nativeWrites(it.key(), itemKey.value(), it.value()))
            writeItem(nameString(native), value);
    }
    // A custom tag named like a field's item (an ID3v2 user text "comment") would overwrite it.
    for (auto it = m_dicCustomTags.constBegin(); it != m_dicCustomTags.constEnd(); ++it) {
        const TagLib::String key = nameString(it.key());
        if (!fieldItems.contains(toQString(key.upper())) && (all || customTagChanged(it.key())))
            writeItem(key, it.value());
    }
}

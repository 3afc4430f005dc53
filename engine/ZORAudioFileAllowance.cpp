#include "engine/ZORAudioFile.h"
#include "engine/ZORMP4MovieInfo.h"
#include "engine/ZORMp3TagSettings.h"
#include "engine/ZORTextFields.h"

#include <QHash>

namespace {

using Family = ZORTagInventory::Family;

QString same(const QString& name)
{
    return name;
}

QString upper(const QString& name)
{
    return name.toUpper();
}

// The writers keep involved people in one frame, and the comment and lyrics they write in the
// frame without a description.
QString id3v2Item(const QString& native)
{
    if (native.startsWith(QLatin1String("TIPL:")))
        return QStringLiteral("TIPL");
    if (native == QLatin1String("COMM") || native == QLatin1String("USLT"))
        return native + QLatin1Char(':');
    return native;
}

QString id3v2Custom(const QString& name)
{
    return QStringLiteral("TXXX:") + name;
}

// TagLib keeps these fields in the content description object, under names of its own.
QString asfItem(const QString& native)
{
    static const QHash<QString, QString> described{
        {QStringLiteral("WM/Title"), QStringLiteral("Title")},
        {QStringLiteral("WM/Copyright"), QStringLiteral("Copyright")},
        {QStringLiteral("WM/Comment"), QStringLiteral("Description")},
        {QStringLiteral("WM/Rating"), QStringLiteral("Rating")},
    };
    return described.value(native, native);
}

QString mp4Custom(const QString& name)
{
    return name.startsWith(QLatin1String("----:")) ? name : QStringLiteral("----:com.apple.iTunes:") + name;
}

// How each tag family names the items of the values, custom tags and artwork it holds.
struct FamilyItems {
    qint64 tagType;
    Family family;
    QString (*item)(const QString& native);
    QString (*custom)(const QString& name);
    QStringList artwork;
};

const FamilyItems Families[] = {
    {ZORTagTypeID3v2, ZORTagInventory::ID3v2, id3v2Item, id3v2Custom, {QStringLiteral("APIC")}},
    {ZORTagTypeAPE, ZORTagInventory::APE, upper, upper, {QStringLiteral("COVER ART (*")}},
    {ZORTagTypeMP4, ZORTagInventory::MP4, same, mp4Custom, {QStringLiteral("covr")}},
    {ZORTagTypeXiphComment, ZORTagInventory::Xiph, upper, upper,
     {QStringLiteral("METADATA_BLOCK_PICTURE"), QStringLiteral("COVERART"), QStringLiteral("COVERARTMIME")}},
    {ZORTagTypeRIFFInfo, ZORTagInventory::RIFFInfo, same, same, {}},
    {ZORTagTypeASF, ZORTagInventory::ASF, asfItem, same, {QStringLiteral("WM/Picture")}},
};

// The fields of an ID3v1 tag, by key.
const std::pair<const char*, const char*> ID3v1Fields[] = {
    {"title", "TITLE"}, {"artist", "ARTIST"}, {"album", "ALBUM"}, {"date", "YEAR"},
    {"comment", "COMMENT"}, {"track", "TRACK"}, {"genre", "GENRE"},
};

// Values an ID3v2.3 tag keeps in user text frames, and what else a changed value rewrites.
const std::pair<const char*, const char*> ExtraItems[] = {
    {"releaseTime", "TXXX:RELEASETIME"}, {"mood", "TXXX:MOOD"}, {"rating", "PCNT"},
};

// The keys whose values differ between before and now, a missing value counting as an empty
// one; every key of now where there is no before. One walk over both maps, in key order.
QStringList changedKeys(const ZORAudioFile::TagDic& now, const std::optional<ZORAudioFile::TagDic>& before)
{
    if (!before)
        return now.keys();
    static const ZORTagText none;
    QStringList changed;
    auto old = before->cbegin();
    auto current = now.cbegin();
    while (old != before->cend() || current != now.cend()) {
        if (current == now.cend() || (old != before->cend() && old.key() < current.key())) {
            if (*old != none)
                changed.append(old.key());
            ++old;
        } else if (old == before->cend() || current.key() < old.key()) {
            if (*current != none)
                changed.append(current.key());
            ++current;
        } else {
            if (*old != *current)
                changed.append(current.key());
            ++old;
            ++current;
        }
    }
    return changed;
}

// The items a change of each field touches wherever a family keeps it: those the tag maps
// name for it, and what else it rewrites. The same for every file, so made once.
const QHash<QString, QStringList>& itemsTouchedBy()
{
    static const QHash<QString, QStringList> touched = [] {
        QHash<QString, QStringList> items;
        const auto add = [&items](const QString& key, Family family, const QString& name) {
            QStringList& list = items[key];
            const QString item = ZORTagInventory::key(family, name);
            if (!list.contains(item))
                list.append(item);
        };
        for (const FamilyItems& family : Families) {
            const ZORTagMap::TagMapDic& table = *ZORTagMap::getTagMapDicWithTagType(family.tagType);
            for (auto native = table.cbegin(); native != table.cend(); ++native)
                add(native.key(), family.family, family.item(native.value()));
        }
        for (const QString& credit : ZORMP4MovieInfo::keys())
            add(credit, ZORTagInventory::MP4, QStringLiteral("----:com.apple.iTunes:iTunMOVI"));
        for (const auto& [key, field] : ID3v1Fields)
            add(QString::fromLatin1(key), ZORTagInventory::ID3v1, QString::fromLatin1(field));
        for (const auto& [key, item] : ExtraItems)
            add(QString::fromLatin1(key), ZORTagInventory::ID3v2, QString::fromLatin1(item));
        for (const ZORTextFields::Field& chunk : ZORTextFields::aiffTextChunks())
            add(chunk.key, ZORTagInventory::AIFFText, chunk.id);
        return items;
    }();
    return touched;
}

} // namespace

ZORTagInventory::Allowance ZORAudioFile::inventoryAllowance() const
{
    if (m_allowanceOfSave)
        return *m_allowanceOfSave;
    ZORTagInventory::Allowance allowance;
    const auto touch = [&allowance](Family family, const QString& name) {
        allowance.touched.insert(ZORTagInventory::key(family, name));
    };
    const QHash<QString, QStringList>& byField = itemsTouchedBy();
    for (const QString& key : changedKeys(m_dicReadInfo, m_dicOriginalReadInfo)) {
        if (const auto items = byField.constFind(key); items != byField.cend()) {
            for (const QString& item : *items)
                allowance.touched.insert(item);
        }
        // A value read under another tagger's name is written back under it.
        const auto peer = m_peerNames.constFind(key);
        for (const FamilyItems& family : Families) {
            if (peer != m_peerNames.cend())
                touch(family.family, family.item(*peer));
            for (const QString& name : repeatNames(family.tagType, key))
                touch(family.family, name);
        }
    }
    const QStringList customs = changedKeys(m_dicCustomTags, m_dicOriginalCustomTags);
    for (const QString& description : changedKeys(m_dicURLCustomTags, m_dicOriginalURLCustomTags))
        touch(ZORTagInventory::ID3v2, QStringLiteral("WXXX:") + description);
    for (const FamilyItems& family : Families) {
        for (const QString& name : customs)
            touch(family.family, family.custom(name));
        if (m_dirtyReason == 1) {
            for (const QString& name : family.artwork)
                touch(family.family, name);
        }
    }
    if (m_dirtyReason == 1)
        touch(ZORTagInventory::FLACBlock, QStringLiteral("PICTURE"));

    // What the settings have the container's writer strip or convert.
    const ZORMp3TagSettings& settings = ZORMp3TagSettings::sharedSettings();
    const qint64 version = settings.ID3VersionNum();
    allowance.id3v2Version = 4;
    switch (m_eumFileType) {
    case ZORFileTypeMPEG:
        if (settings.stripAPETag())
            allowance.replacedFamilies.insert(ZORTagInventory::APE);
        if (settings.stripID3V1Tag())
            allowance.replacedFamilies.insert(ZORTagInventory::ID3v1);
        allowance.id3v2Version = ID3v2VersionWritten(version);
        break;
    case ZORFileTypeWAV:
        allowance.id3v2Version = version == 3 ? 3 : 4;
        break;
    case ZORFileTypeTrueAudio:
    case ZORFileTypeMPC:
        if (settings.stripID3V1Tag())
            allowance.replacedFamilies.insert(ZORTagInventory::ID3v1);
        break;
    case ZORFileTypeAPE:
    case ZORFileTypeFLAC:
        if (settings.stripID3V1InFlacFile())
            allowance.replacedFamilies.insert(ZORTagInventory::ID3v1);
        break;
    default:
        break;
    }
    return allowance;
}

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

QStringList keysOf(const ZORAudioFile::TagDic& now, const std::optional<ZORAudioFile::TagDic>& read)
{
    QStringList keys = now.keys();
    if (read)
        keys += read->keys();
    keys.removeDuplicates();
    return keys;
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
    QStringList changed;
    for (const QString& key : keysOf(m_dicReadInfo, m_dicOriginalReadInfo)) {
        if (fieldChanged(key))
            changed.append(key);
    }
    const QStringList& credits = ZORMP4MovieInfo::keys();
    if (std::any_of(changed.cbegin(), changed.cend(), [&credits](const QString& key) { return credits.contains(key); }))
        touch(ZORTagInventory::MP4, QStringLiteral("----:com.apple.iTunes:iTunMOVI"));
    for (const auto& [key, field] : ID3v1Fields) {
        if (changed.contains(QLatin1String(key)))
            touch(ZORTagInventory::ID3v1, QString::fromLatin1(field));
    }
    for (const auto& [key, item] : ExtraItems) {
        if (changed.contains(QLatin1String(key)))
            touch(ZORTagInventory::ID3v2, QString::fromLatin1(item));
    }
    QStringList customs;
    for (const QString& name : keysOf(m_dicCustomTags, m_dicOriginalCustomTags)) {
        if (customTagChanged(name))
            customs.append(name);
    }
    for (const QString& description : keysOf(m_dicURLCustomTags, m_dicOriginalURLCustomTags)) {
        if (URLCustomTagChanged(description))
            touch(ZORTagInventory::ID3v2, QStringLiteral("WXXX:") + description);
    }
    for (const FamilyItems& family : Families) {
        const ZORTagMap::TagMapDic& table = *ZORTagMap::getTagMapDicWithTagType(family.tagType);
        for (const QString& key : std::as_const(changed)) {
            const auto native = table.constFind(key);
            if (native != table.cend())
                touch(family.family, family.item(*native));
            // A value read under another tagger's name is written back under it.
            if (const auto peer = m_peerNames.constFind(key); peer != m_peerNames.cend())
                touch(family.family, family.item(*peer));
            for (const QString& name : repeatNames(family.tagType, key))
                touch(family.family, name);
        }
        for (const QString& name : std::as_const(customs))
            touch(family.family, family.custom(name));
        if (m_dirtyReason == 1) {
            for (const QString& name : family.artwork)
                touch(family.family, name);
        }
    }
    if (m_dirtyReason == 1)
        touch(ZORTagInventory::FLACBlock, QStringLiteral("PICTURE"));
    for (const ZORTextFields::Field& chunk : ZORTextFields::aiffTextChunks()) {
        if (changed.contains(chunk.key))
            touch(ZORTagInventory::AIFFText, chunk.id);
    }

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

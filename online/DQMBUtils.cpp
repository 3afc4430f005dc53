/*
 * Holds the rules that turn a looked-up track into tag values, addressed by key type. The table
 * gives each type its key and says whether that key is a custom tag name; getTagValueOfTrack
 * computes the value for the same number from the track, its medium and its release. The table and
 * that switch are tied only by position, so a new type needs a row, a case and a higher
 * DQMBKeyTypeCount. There is no state beyond the constant table.
 */
#include "online/DQMBUtils.h"

#include "engine/ZORTagMap.h"
#include "platform/core/DQLocalizedString.h"

#include <QStringList>

namespace {

struct KeyRow {
    const char* key;
    bool custom;
};

// The row index is the key type, so reordering rows would store values under wrong keys. A surplus
// row does not compile, but a forgotten one leaves a null key at the end, which getKeyWithType
// returns as an empty string.
constexpr KeyRow kKeys[DQMBKeyTypeCount] = {
    {"title", false},
    {"artist", false},
    {"album", false},
    {"track", false},
    {"date", false},
    {"albumArtist", false},
    {"sortAlbumArtist", false},
    {"sortArtist", false},
    {"composer", false},
    {"sortComposer", false},
    {"lyricist", false},
    {"arranger", false},
    {"ASIN", true},
    {"BARCODE", true},
    {"catalog", false},
    {"partOfCompilation", false},
    {"discNumber", false},
    {"ISRC", false},
    {"mediaType", false},
    {"publisher", false},
    {"SCRIPT", true},
    {"MusicBrainz Artist Id", true},
    {"MusicBrainz Album Id", true},
    {"MusicBrainz Release Track Id", true},
    {"MusicBrainz Release Group Id", true},
    {"MusicBrainz Album Artist Id", true},
    {"MusicBrainz Album Release Country", true},
    {"MusicBrainz Album Status", true},
    {"MusicBrainz Album Type", true},
};

// Guards each access to kKeys, because key types are plain integers and may come in negative or
// too large.
bool inRange(DQMBKeyType type)
{
    return type >= 0 && type < DQMBKeyTypeCount;
}

// Pads both numbers to at least two digits: 3 of 12 gives "03/12" and 7 of 123 gives "07/123".
QString numberOfTotal(qint64 number, qint64 total)
{
    return QStringLiteral("%1/%2").arg(number, 2, 10, QLatin1Char('0')).arg(total, 2, 10, QLatin1Char('0'));
}

// The parts the release holds, joined: a missing part leaves no lone "/".
QString releaseGroupType(const MBReleaseGroup& group)
{
    // Primary type first: "Album" and "Compilation" give "Album/Compilation", while "Album" alone
    // stays "Album". A null QString equals an empty one, so removeAll drops both kinds.
    QStringList parts{group.PrimaryType(), group.Type()};
    parts.removeAll(QString());
    return parts.join(QLatin1Char('/'));
}

// Only the first credited artist's id is taken, even when the credit names several; a credit
// without entries gives an empty string.
QString firstArtistId(const MBArtistCredit& credit)
{
    const MBNameCredit* first = credit.elementAtIndex(0);
    return first ? first->Artist().Id() : QString();
}

// Null for a release without label information, so callers must check before reading the catalog
// number or label name.
const MBLabelInfo* firstLabelInfo(const MBRelease& release)
{
    return release.LabelInfoList().elementAtIndex(0);
}

} // namespace

bool DQMBUtils::isCustomTagType(DQMBKeyType type)
{
    return inRange(type) && kKeys[type].custom;
}

QString DQMBUtils::getKeyWithType(DQMBKeyType type)
{
    return inRange(type) ? QString::fromLatin1(kKeys[type].key) : QString();
}

QString DQMBUtils::getKeyNameWithType(DQMBKeyType type)
{
    // A standard field is shown by the name the editor gives it; a custom tag by its own name.
    const QString key = getKeyWithType(type);
    // A standard key that the tag map does not know falls back to the key itself. The chosen name
    // is then localized in either case.
    return DQLocalizedString(isCustomTagType(type) ? key : ZORTagMap::sharedMap().getTagNameWithKey(key).value_or(key));
}

QString DQMBUtils::getISRCWithList(const MBList<MBIsrc>& isrcs)
{
    // Recordings can carry several codes; they are joined as "A;B" in list order, and entries
    // without an id leave no stray semicolon.
    QStringList ids;
    for (qint64 i = 0; i < isrcs.elementCount(); ++i)
        if (!isrcs.elementAtIndex(i)->Id().isEmpty())
            ids.append(isrcs.elementAtIndex(i)->Id());
    return ids.join(QLatin1Char(';'));
}

std::optional<QString> DQMBUtils::getTagValueOfTrack(const MBTrack& track, const MBMedium& medium,
                                                     const MBRelease& release, DQMBKeyType type)
{
    const MBRecording& recording = track.Recording();
    const MBLabelInfo* label = firstLabelInfo(release);
    switch (type) {
    case 0: return recording.Title();
    case 1: return recording.ArtistCredit().getArtistsNameStringValue();
    case 2: return release.Title();
    // The total counts the tracks of this medium only, so on a second disc the numbering follows
    // that disc and not the whole release.
    case 3: return numberOfTotal(track.Position(), medium.TrackList().elementCount());
    case 4: return release.Date();
    case 5: return release.ArtistCredit().getArtistsNameStringValue();
    case 6: return release.ArtistCredit().getArtistsSortNameStringValue();
    case 7: return recording.ArtistCredit().getArtistsSortNameStringValue();
    case 8:
    case 9:
    case 10:
    case 11: return QString();
    case 12: return release.Asin();
    case 13: return release.Barcode();
    case 14: return label ? label->CatalogNumber() : QString();
    // Decided by the release artist's exact name, including case. The "0" is a real answer here,
    // but DQMBReleaseModel.cpp drops it before it can become a tag.
    case 15:
        return release.ArtistCredit().getArtistsNameStringValue() == QLatin1String("Various Artists")
                   ? QStringLiteral("1")
                   : QStringLiteral("0");
    case 16: return numberOfTotal(medium.Position(), release.MediumList().elementCount());
    case 17: return getISRCWithList(recording.IsrcList());
    case 18: return medium.Format();
    case 19: return label ? label->Label().Name() : QString();
    case 20: return release.TextRepresentation().Script();
    case 21: return firstArtistId(recording.ArtistCredit());
    case 22: return release.Id();
    case 23: return recording.Id();
    case 24: return release.ReleaseGroup().Id();
    case 25: return firstArtistId(release.ArtistCredit());
    case 26: return release.Country();
    case 27: return release.Status();
    case 28: return releaseGroupType(release.ReleaseGroup());
    default: return std::nullopt;
    }
}

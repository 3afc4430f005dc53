/*
 * Turns a looked-up release into plain values per track and picks the track that fits a file. The
 * constructor walks the media and their tracks; trackModel asks DQMBUtils for the value of each
 * key type except the work credits, which fillWorkCredits gathers from the recording's relations.
 * The usable values are then sorted into standard and custom tags. bestMatch compares the caller's
 * inputs with these stored values and returns a place, which trackAt turns into a track.
 */
#include "online/DQMBReleaseModel.h"

#include "platform/core/DQLog.h"

namespace {

// These numbers are row positions in the key table of DQMBUtils.cpp, so they must change together
// with it. kComposer to kArranger must stay a gapless run, because trackModel skips them as one
// range.
constexpr DQMBKeyType kTitle = 0;
constexpr DQMBKeyType kArtist = 1;
constexpr DQMBKeyType kComposer = 8;
constexpr DQMBKeyType kSortComposer = 9;
constexpr DQMBKeyType kLyricist = 10;
constexpr DQMBKeyType kArranger = 11;

bool inputContains(const QString& input, const QString& value)
{
    // An empty value never matches, whatever the input.
    return !value.isEmpty() && input.contains(value, Qt::CaseInsensitive);
}

// Composer, sort composer, lyricist and arranger from the recording's work relations; a later
// work's non-empty list replaces an earlier one.
void fillWorkCredits(const MBRecording& recording, DQMBTrackValues& values)
{
    const MBList<MBRelation>& relations = recording.RelationList();
    for (qint64 i = 0; i < relations.elementCount(); ++i) {
        // Declared inside the loop so that each relation's work starts with empty lists and names
        // of two works are never mixed.
        QString lists[4];
        const MBList<MBRelation>& workRelations = relations.elementAtIndex(i)->Work().RelationList();
        for (qint64 j = 0; j < workRelations.elementCount(); ++j) {
            const MBRelation* relation = workRelations.elementAtIndex(j);
            const QString& type = relation->Type();
            const QString& name = relation->Artist().Name();
            // The first matching branch takes the relation, so a type naming several roles is
            // credited once. A plain writer is only logged and reaches no tag.
            if (type.contains(QLatin1String("composer"))) {
                lists[0] += name + QLatin1Char(',');
                lists[1] += relation->Artist().SortName() + QLatin1Char(',');
            } else if (type.contains(QLatin1String("lyricist"), Qt::CaseInsensitive)) {
                lists[2] += name + QLatin1Char(',');
            } else if (type.contains(QLatin1String("arranger"), Qt::CaseInsensitive)) {
                lists[3] += name + QLatin1Char(',');
            } else if (type.contains(QLatin1String("writer"), Qt::CaseInsensitive)) {
                qCDebug(DQLog).noquote() << QStringLiteral("get writer : %1").arg(name);
            }
        }
        // Same order as the lists above: index 0 is the composer, 3 the arranger. Each name was
        // added with a trailing comma, which chopped(1) removes: "A,B," is stored as "A,B".
        constexpr DQMBKeyType kTypes[4] = {kComposer, kSortComposer, kLyricist, kArranger};
        for (int k = 0; k < 4; ++k)
            if (!lists[k].isEmpty())
                values.insert(kTypes[k], lists[k].chopped(1));
    }
}

DQMBTrackModel trackModel(const MBTrack& track, const MBMedium& medium, const MBRelease& release)
{
    DQMBTrackModel model;
    model.position = track.Position();
    model.lengthMs = track.Length();
    model.recordingId = track.Recording().Id();
    // The work credits are left out here, since getTagValueOfTrack has only "" for them. Without a
    // credit the map has no entry for that type.
    for (DQMBKeyType type = 0; type < DQMBKeyTypeCount; ++type) {
        if (type < kComposer || type > kArranger)
            model.values.insert(type, DQMBUtils::getTagValueOfTrack(track, medium, release, type).value_or(QString()));
    }
    fillWorkCredits(track.Recording(), model.values);
    // Must follow fillWorkCredits, or the credits would miss both maps. Dropping "0" means that a
    // release which is no compilation sets no partOfCompilation, while a padded number such as
    // "00/12" still passes.
    for (auto it = model.values.cbegin(); it != model.values.cend(); ++it) {
        const QString key = DQMBUtils::getKeyWithType(it.key());
        if (key.isEmpty() || it->isEmpty() || *it == QLatin1String("0"))
            continue;
        (DQMBUtils::isCustomTagType(it.key()) ? model.customTags : model.tags).insert(key, *it);
    }
    return model;
}

} // namespace

QString DQMBTrackModel::title() const
{
    return values.value(kTitle);
}

QString DQMBTrackModel::artist() const
{
    return values.value(kArtist);
}

DQMBReleaseModel::DQMBReleaseModel(const MBRelease& release)
    : m_id(release.Id()), m_title(release.Title()), m_artist(release.ArtistCredit().getArtistsNameStringValue())
{
    // Media and tracks are appended in the order of the answer, so a DQMBTrackPlace indexes
    // m_media directly. Position() is only stored as a value and is not an index.
    for (qint64 m = 0; m < release.MediumList().elementCount(); ++m) {
        const MBMedium& medium = *release.MediumList().elementAtIndex(m);
        DQMBMediumModel mediumModel;
        mediumModel.position = medium.Position();
        mediumModel.durationMs = medium.getTotalDuration();
        for (qint64 t = 0; t < medium.TrackList().elementCount(); ++t)
            mediumModel.tracks.append(trackModel(*medium.TrackList().elementAtIndex(t), medium, release));
        m_media.append(mediumModel);
    }
}

// The pointer leads into this model's own list, so it must not outlive the model or a new
// assignment to it.
const DQMBTrackModel* DQMBReleaseModel::trackAt(DQMBTrackPlace place) const
{
    if (place.medium < 0 || place.medium >= m_media.size())
        return nullptr;
    const QList<DQMBTrackModel>& tracks = m_media.at(place.medium).tracks;
    return place.track >= 0 && place.track < tracks.size() ? &tracks.at(place.track) : nullptr;
}

// The input has to contain the track's value, not the reverse: the input "01 Hello (Live)" matches
// a track titled "Hello", but "Hel" does not. A track without a title or artist cannot match on
// that part.
std::optional<DQMBTrackPlace> DQMBReleaseModel::bestMatch(const QString& trackName, const QString& artist,
                                                          const QString& recordingId) const
{
    std::optional<DQMBTrackPlace> titleMatch;
    std::optional<DQMBTrackPlace> artistMatch;
    std::optional<DQMBTrackPlace> searched;
    for (qint64 m = 0; m < m_media.size(); ++m) {
        for (qint64 t = 0; t < m_media.at(m).tracks.size(); ++t) {
            const DQMBTrackModel& track = m_media.at(m).tracks.at(t);
            const DQMBTrackPlace place{m, t};
            if (inputContains(trackName, track.title()))
                titleMatch = place;
            if (inputContains(artist, track.artist()))
                artistMatch = place;
            if (!searched && !recordingId.isEmpty() && track.recordingId == recordingId)
                searched = place;
            // Each place is visited once, so both are equal to it only if this very track matched
            // on title and on artist. Earlier partial matches are then ignored.
            if (titleMatch == place && artistMatch == place)
                return place;
        }
    }
    if (titleMatch)
        return titleMatch;
    if (artistMatch)
        return artistMatch;
    return searched;
}

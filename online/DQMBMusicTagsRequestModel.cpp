#include "online/DQMBMusicTagsRequestModel.h"

#include "DQBaseCore/Classes/DQWebSite.h"
#include "DQBaseCore/Classes/GlobalFun.h"
#include "online/DQCoverItemMaker.h"
#include "platform/Http/HttpClient.h"
#include "platform/core/DQLog.h"
#include "platform/core/Dispatch.h"

const QString DQMBMusicTagsRequestModel::ErrorDomain = QStringLiteral("com.kd.mbsearch");

namespace {

constexpr qint64 kSearchLimit = 10;
// Artists, labels, recordings, release groups, media, ISRCs, artist credits, aliases, the
// annotation and the artist, recording-level, work and work-level relations.
constexpr qint64 kReleaseIncludes = 25210287;
constexpr DQMBKeyType kComposer = 8;
constexpr DQMBKeyType kSortComposer = 9;
constexpr DQMBKeyType kLyricist = 10;
constexpr DQMBKeyType kArranger = 11;

DQError nothingFoundError()
{
    return DQError{DQMBMusicTagsRequestModel::ErrorDomain, DQMBMusicTagsRequestModel::NothingFoundCode,
                   QStringLiteral("The operation couldn't be completed. (%1 error %2.)")
                       .arg(DQMBMusicTagsRequestModel::ErrorDomain)
                       .arg(DQMBMusicTagsRequestModel::NothingFoundCode)};
}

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
        QString lists[4];
        const MBList<MBRelation>& workRelations = relations.elementAtIndex(i)->Work().RelationList();
        for (qint64 j = 0; j < workRelations.elementCount(); ++j) {
            const MBRelation* relation = workRelations.elementAtIndex(j);
            const QString& type = relation->Type();
            const QString& name = relation->Artist().Name();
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
        constexpr DQMBKeyType kTypes[4] = {kComposer, kSortComposer, kLyricist, kArranger};
        for (int k = 0; k < 4; ++k)
            if (!lists[k].isEmpty())
                values.insert(kTypes[k], lists[k].chopped(1));
    }
}

} // namespace

DQMBMusicTagsRequestModel::DQMBMusicTagsRequestModel()
    : m_dicMetaData(std::make_shared<DQMBMetaDataDic>()), m_response(std::make_shared<DQMBMusicTagsResponce>())
{
}

QString DQMBMusicTagsRequestModel::getUAString()
{
    const std::optional<QUrl> site = DQWebSite::urlWithPath(QString());
    return QStringLiteral("Orrelby(%1)(%2)").arg(GlobalFun::getAppVersion(), site ? site->toString() : QString());
}

MBConnection DQMBMusicTagsRequestModel::newConnection()
{
    return MBConnection(QStringLiteral("Orrelby"), QString(), 0, getUAString());
}

QString DQMBMusicTagsRequestModel::getQueryString(const QString& trackName, const QString& artist, const QString& album)
{
    QString query;
    if (!trackName.isEmpty())
        query = QStringLiteral("\"%1\"").arg(trackName);
    if (!artist.isEmpty()) {
        if (!query.isEmpty())
            query += QLatin1String(" AND");
        query += QStringLiteral(" artist:\"%1\"").arg(artist);
    }
    if (!album.isEmpty()) {
        if (!query.isEmpty())
            query += QLatin1String(" AND");
        query += QStringLiteral(" release:\"%1\"").arg(album);
    }
    return query;
}

void DQMBMusicTagsRequestModel::requestWithParams(const QVariantMap& params, Completion completion)
{
    m_completionBlock = std::move(completion);
    m_trackName = params.value(QStringLiteral("track")).toString();
    m_artist = params.value(QStringLiteral("artist")).toString();
    m_album = params.value(QStringLiteral("album")).toString();
    m_requestImage = params.value(QStringLiteral("Key_BOOL_RequestImage")).toBool();
    if (m_trackName.isEmpty() && m_artist.isEmpty() && m_album.isEmpty()) {
        const DQError error = nothingFoundError();
        const Completion done = std::exchange(m_completionBlock, nullptr);
        if (done)
            done(&error, nullptr);
        return;
    }
    const auto self = shared_from_this();
    const MBRequest search = MBRequest::searchForEntity(MBRequest::EntityRecording,
                                                        getQueryString(m_trackName, m_artist, m_album), kSearchLimit, 0);
    newConnection().enqueueRequest(
        search,
        [self](const MBMetadataPtr& result) {
            self->m_metaData = result;
            const MBRecording* first = result->RecordingList().elementAtIndex(0);
            if (first)
                self->getReleaseWithRecording(*first);
            else
                self->fail(nullptr);
        },
        [self](const DQError* error) { self->fail(error); });
}

void DQMBMusicTagsRequestModel::cancel()
{
    m_completionBlock = nullptr;
    if (m_coverArtFetcher)
        m_coverArtFetcher->cancel();
    m_coverArtFetcher = nullptr;
}

void DQMBMusicTagsRequestModel::getReleaseWithRecording(const MBRecording& recording)
{
    const MBRelease* release = recording.ReleaseList().elementAtIndex(0);
    if (!release) {
        fail(nullptr);
        return;
    }
    const auto self = shared_from_this();
    const QString releaseId = release->Id();
    newConnection().enqueueRequest(
        MBRequest::lookupWithEntity(MBRequest::EntityRelease, releaseId, kReleaseIncludes),
        [self, releaseId](const MBMetadataPtr& lookup) { self->releaseDidLoad(lookup, releaseId); },
        [self](const DQError* error) { self->fail(error); });
}

void DQMBMusicTagsRequestModel::releaseDidLoad(const MBMetadataPtr& lookup, const QString& releaseId)
{
    m_metaData = lookup;
    m_response->setMbMetaData(lookup);
    m_response->setDefaultIndex(flushDicMetaData(*lookup));
    m_response->setDicMetaData(m_dicMetaData);
    fillResponseWithTrack(getSelectedTrack(m_response->defaultIndex()));
    if (m_requestImage)
        fetchAlbumCover(releaseId);
    else
        notifyCompletion(nullptr, m_response);
}

qint64 DQMBMusicTagsRequestModel::flushDicMetaData(const MBMetadata& lookup)
{
    m_dicMetaData->clear();
    const MBRelease& release = lookup.Release();
    qint64 row = 0;
    qint64 best = -1;
    qint64 titleMatch = -1;
    qint64 artistMatch = -1;
    for (qint64 m = 0; m < release.MediumList().elementCount(); ++m) {
        const MBMedium& medium = *release.MediumList().elementAtIndex(m);
        ++row;
        for (qint64 t = 0; t < medium.TrackList().elementCount(); ++t) {
            const MBTrack& track = *medium.TrackList().elementAtIndex(t);
            DQMBTrackValues values;
            for (DQMBKeyType type = 0; type < DQMBKeyTypeCount; ++type) {
                if (type >= kComposer && type <= kArranger)
                    continue;
                const QString value = DQMBUtils::getTagValueOfTrack(track, medium, release, type).value_or(QString());
                values.insert(type, value);
                if (type == 0 && inputContains(m_trackName, value))
                    titleMatch = row;
                if (type == 1 && inputContains(m_artist, value))
                    artistMatch = row;
                if (best < 0 && artistMatch >= 0 && artistMatch == titleMatch)
                    best = artistMatch;
            }
            fillWorkCredits(track.Recording(), values);
            m_dicMetaData->insert(track.Recording().Id(), values);
            ++row;
        }
    }
    if (best >= 0)
        return best;
    if (titleMatch >= 0)
        return titleMatch;
    if (artistMatch >= 0)
        return artistMatch;
    return 1;
}

const MBTrack* DQMBMusicTagsRequestModel::getSelectedTrack(qint64 index) const
{
    if (!m_metaData)
        return nullptr;
    const MBRelease& release = m_metaData->Release();
    const auto place = mediumAndTrackAtRow(release, index);
    return place ? release.MediumList().elementAtIndex(place->first)->TrackList().elementAtIndex(place->second)
                 : nullptr;
}

std::optional<std::pair<qint64, qint64>> DQMBMusicTagsRequestModel::mediumAndTrackAtRow(const MBRelease& release,
                                                                                       qint64 index)
{
    qint64 firstTrackRow = 0;
    for (qint64 m = 0; m < release.MediumList().elementCount(); ++m) {
        ++firstTrackRow;
        const qint64 tracks = release.MediumList().elementAtIndex(m)->TrackList().elementCount();
        if (index >= firstTrackRow && index < firstTrackRow + tracks)
            return std::pair{m, index - firstTrackRow};
        firstTrackRow += tracks;
    }
    return std::nullopt;
}

void DQMBMusicTagsRequestModel::fillResponseWithTrack(const MBTrack* track)
{
    if (!track)
        return;
    const DQMBTrackValues values = m_dicMetaData->value(track->Recording().Id());
    for (DQMBKeyType type = 0; type < DQMBKeyTypeCount; ++type) {
        const QString key = DQMBUtils::getKeyWithType(type);
        const QString value = values.value(type);
        if (key.isEmpty() || value.isEmpty() || value == QLatin1String("0"))
            continue;
        if (DQMBUtils::isCustomTagType(type))
            m_response->customTags().insert(key, value);
        else
            m_response->tags().insert(key, value);
    }
}

void DQMBMusicTagsRequestModel::fetchAlbumCover(const QString& releaseId)
{
    m_coverArtFetcher = std::make_shared<DQMusicBrainzCoverArtFetcher>();
    const auto self = shared_from_this();
    m_coverArtFetcher->fetchImageWithReleaseID(releaseId, [self](const DQMBCoverArtItemPtr& item, const DQError* error) {
        if (!item) {
            qCDebug(DQLog).noquote() << QStringLiteral("Ablum cover not found on server. (%1)")
                                              .arg(error ? error->description : QString());
            self->notifyCompletion(nullptr, self->m_response);
            return;
        }
        self->m_response->setCoverArtItem(item);
        if (item->largeImageUrl().isEmpty())
            self->notifyCompletion(nullptr, self->m_response);
        else
            self->downloadCover(item->largeImageUrl());
    });
}

void DQMBMusicTagsRequestModel::downloadCover(const QString& address)
{
    const auto self = shared_from_this();
    platform::HttpClient::get(QUrl(address), {}, [self](const platform::HttpReply& reply, const DQError* error) {
        if (!error && reply.status == 200) {
            if (const ZORAudioAlbumImgItemPtr cover = DQCoverItemMaker::jpegFrontCoverWithData(reply.body))
                self->m_response->setAlbumImg({cover});
        }
        self->notifyCompletion(nullptr, self->m_response);
    });
}

void DQMBMusicTagsRequestModel::fail(const DQError* error)
{
    const DQError nothingFound = nothingFoundError();
    notifyCompletion(error ? error : &nothingFound, nullptr);
}

void DQMBMusicTagsRequestModel::notifyCompletion(const DQError* error, const DQMBMusicTagsResponcePtr& result)
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    // The fetcher's answer holds this model; dropping it here ends that cycle.
    m_coverArtFetcher = nullptr;
    if (const Completion done = std::exchange(m_completionBlock, nullptr))
        done(error, result);
}

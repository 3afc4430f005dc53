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

DQError nothingFoundError()
{
    return DQError{DQMBMusicTagsRequestModel::ErrorDomain, DQMBMusicTagsRequestModel::NothingFoundCode,
                   QStringLiteral("The operation couldn't be completed. (%1 error %2.)")
                       .arg(DQMBMusicTagsRequestModel::ErrorDomain)
                       .arg(DQMBMusicTagsRequestModel::NothingFoundCode)};
}

} // namespace

DQMBMusicTagsRequestModel::DQMBMusicTagsRequestModel() : m_response(std::make_shared<DQMBMusicTagsResponce>())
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
    m_recordingId = recording.Id();
    const auto self = shared_from_this();
    const QString releaseId = release->Id();
    newConnection().enqueueRequest(
        MBRequest::lookupWithEntity(MBRequest::EntityRelease, releaseId, kReleaseIncludes),
        [self, releaseId](const MBMetadataPtr& lookup) { self->releaseDidLoad(lookup, releaseId); },
        [self](const DQError* error) { self->fail(error); });
}

void DQMBMusicTagsRequestModel::releaseDidLoad(const MBMetadataPtr& lookup, const QString& releaseId)
{
    const DQMBReleaseModel release(lookup->Release());
    m_response->setRelease(release, release.bestMatch(m_trackName, m_artist, m_recordingId));
    if (m_requestImage)
        fetchAlbumCover(releaseId);
    else
        notifyCompletion(nullptr, m_response);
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
            if (const ZORAudioAlbumImgItemPtr cover = DQCoverItemMaker::frontCoverWithData(reply.body))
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

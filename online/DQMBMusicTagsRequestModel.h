#pragma once

#include "online/DQMBMusicTagsResponce.h"
#include "online/DQMusicBrainzCoverArtFetcher.h"
#include "platform/MusicBrainz/MBConnection.h"

#include <QVariantMap>

#include <functional>
#include <memory>

// One look-up: search the recordings matching a title, an artist and an album, look up the
// release of the first one, and build the model of that release with its best-matching track.
// Make one with std::make_shared per look-up; the running requests keep it alive.
class DQMBMusicTagsRequestModel : public std::enable_shared_from_this<DQMBMusicTagsRequestModel> {
public:
    static const QString ErrorDomain; // "com.kd.mbsearch", code -1002: nothing found
    static constexpr qint64 NothingFoundCode = -1002;

    // (error, nullptr) or (nullptr, result). On the main thread, except the empty-input error,
    // which comes before requestWithParams returns.
    using Completion = std::function<void(const DQError* error, const DQMBMusicTagsResponcePtr& result)>;

    DQMBMusicTagsRequestModel();

    // Parameters "track", "artist", "album" (strings) and "Key_BOOL_RequestImage" (bool).
    void requestWithParams(const QVariantMap& params, Completion completion);
    // Nobody hears the running requests' answers.
    void cancel();

    // The search query: the quoted title, then " artist:" and " release:" parts, joined by " AND".
    static QString getQueryString(const QString& trackName, const QString& artist, const QString& album);
    static QString getUAString();

    const QString& trackName() const { return m_trackName; }
    const QString& artist() const { return m_artist; }
    const QString& album() const { return m_album; }
    bool requestImage() const { return m_requestImage; }
    const DQMBMusicTagsResponcePtr& response() const { return m_response; }

private:
    static MBConnection newConnection();
    void getReleaseWithRecording(const MBRecording& recording);
    void releaseDidLoad(const MBMetadataPtr& lookup, const QString& releaseId);
    void fetchAlbumCover(const QString& releaseId);
    void downloadCover(const QString& address);
    void fail(const DQError* error);
    void notifyCompletion(const DQError* error, const DQMBMusicTagsResponcePtr& result);

    QString m_trackName;
    QString m_artist;
    QString m_album;
    QString m_recordingId; // the search's hit, whose track the release must hold
    bool m_requestImage = false;
    DQMusicBrainzCoverArtFetcherPtr m_coverArtFetcher;
    DQMBMusicTagsResponcePtr m_response;
    Completion m_completionBlock;
};

using DQMBMusicTagsRequestModelPtr = std::shared_ptr<DQMBMusicTagsRequestModel>;

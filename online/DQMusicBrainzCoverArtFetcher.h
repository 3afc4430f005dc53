#pragma once

#include "online/DQMBCoverArtItem.h"
#include "platform/core/DQError.h"

#include <QByteArray>

#include <functional>
#include <memory>

// The settings key of the cover-art archive's address (scheme, host and port).
extern const QString DQCoverArtArchiveAddressKey;

// One request for the picture listing of a release at the cover-art archive.
class DQMusicBrainzCoverArtFetcher : public std::enable_shared_from_this<DQMusicBrainzCoverArtFetcher> {
public:
    // Runs on the main thread with an item (possibly empty) or an error.
    using Completion = std::function<void(const DQMBCoverArtItemPtr& item, const DQError* error)>;

    void fetchImageWithReleaseID(const QString& releaseId, Completion completion);
    void requestDidFinishLoad(const QByteArray& body);
    void requestDidFailLoadWithError(const DQError& error);
    // The answer, when it comes, reaches nobody.
    void cancel() { m_completion = nullptr; }

private:
    Completion m_completion;
};

using DQMusicBrainzCoverArtFetcherPtr = std::shared_ptr<DQMusicBrainzCoverArtFetcher>;

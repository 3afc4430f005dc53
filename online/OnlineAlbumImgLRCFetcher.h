#pragma once

#include <QString>

#include <optional>

// The settings keys of Last.fm: its address (scheme, host and port) and the application's API key.
extern const QString DQLastFmAddressKey;
extern const QString DQLastFmAPIKey;

// Looks album covers up on outside web services.
class OnlineAlbumImgLRCFetcher {
public:
    OnlineAlbumImgLRCFetcher() = delete;

    // The address of the album's "extralarge" cover picture on Last.fm; nothing when the
    // service has none, answers with an error or cannot be reached, or no API key is set.
    // Blocks the calling thread, which must not be the main thread.
    static std::optional<QString> fetchAlbumImgWithArtist(const QString& artist, const QString& album);
    // Why no cover can be looked up at all, in the user's words; none when an API key is set.
    static std::optional<QString> unavailableReason();
};

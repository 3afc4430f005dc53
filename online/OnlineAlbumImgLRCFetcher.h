#pragma once

#include "platform/core/DQError.h"

#include <QString>

#include <optional>

// The settings key of Last.fm's address (scheme, host and port).
extern const QString DQLastFmAddressKey;
// The name the application's Last.fm API key is kept under in the secret store. A key once
// kept as a setting of this name moves into the secret store at first use.
extern const QString DQLastFmAPIKey;

// Looks album covers up on outside web services.
class OnlineAlbumImgLRCFetcher {
public:
    OnlineAlbumImgLRCFetcher() = delete;

    // The address of the album's "extralarge" cover picture on Last.fm; nothing when the
    // service has none, answers with an error or cannot be reached, or no API key is set.
    // Where the service could not be reached or answered with an HTTP error other than its own
    // "not found", error says why. Blocks the calling thread, which must not be the main thread.
    static std::optional<QString> fetchAlbumImgWithArtist(const QString& artist, const QString& album,
                                                          DQError* error = nullptr);
    // Why no cover can be looked up at all, in the user's words; none when an API key is set.
    static std::optional<QString> unavailableReason();

    // The API key in use; "" when none is set. Read from the secret store once, then kept, so
    // that worker threads may ask too.
    static QString apiKey();
    // Keeps the key (trimmed) in the secret store, and uses it from the next look-up on. ""
    // removes it. A key that is not valid is refused. Main thread only.
    static bool setApiKey(const QString& key, DQError* error);
    // What is wrong with a key, in the user's words; none for a valid one (32 hexadecimal
    // digits) or none at all.
    static std::optional<QString> apiKeyProblem(const QString& key);
};

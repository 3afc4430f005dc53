#pragma once

#include "platform/MusicBrainz/MBMetadata.h"
#include "platform/MusicBrainz/MBRequest.h"
#include "platform/core/DQError.h"

#include <QUrl>

#include <functional>

// The settings key of the web service's base address (scheme, host and port).
extern const QString MBServerAddressKey;

// A client of the MusicBrainz web service, version 2. A connection needs no keeping: each
// enqueued request carries what it needs until one of its blocks has run. Requests to one host
// are spaced by the service's published limit, and answers are bounded in size and time.
class MBConnection {
public:
    static const QString ErrorDomain;

    using Success = std::function<void(const MBMetadataPtr& metadata)>;
    using Failure = std::function<void(const DQError* error)>;

    // An empty server takes the address from the settings (the public service by default);
    // port 0 keeps the address's own port.
    MBConnection(const QString& clientName, const QString& server, int port, const QString& userAgent);

    // Exactly one block runs later, on the main thread. An answer with another status than
    // 200 fails with that status as the code (503: the service asks to try again later).
    void enqueueRequest(const MBRequest& request, Success onSuccess, Failure onFailure) const;

    QUrl serverUrl() const { return m_server; }

    // The spacing between two requests to one host and the longest wait for an answer.
    struct Pacing {
        int minimumIntervalMs = 1000;
        int timeoutMs = 30000;
    };
    static void setPacing(const Pacing& pacing);

private:
    QString m_clientName;
    QUrl m_server;
    QString m_userAgent;
};

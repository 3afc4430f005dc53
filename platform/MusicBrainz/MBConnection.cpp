/*
 * Turns an MBRequest into a paced GET and hands the parsed answer to one of two callbacks. The
 * URL, options and callbacks are built at once and copied into closures, then a hop to the main
 * thread reserves a time slot for the host and starts the transfer after the remaining wait. The
 * slot table and the pacing are shared by all connections, so separate MBConnection objects still
 * queue behind each other.
 */
#include "platform/MusicBrainz/MBConnection.h"

#include "platform/Http/HttpClient.h"
#include "platform/core/Dispatch.h"
#include "platform/core/UserDefaults.h"

#include <QDateTime>
#include <QHash>

const QString MBServerAddressKey = QStringLiteral("MusicBrainzServerAddressKey");
const QString MBConnection::ErrorDomain = QStringLiteral("org.musicbrainz.ws2");

namespace {

MBConnection::Pacing g_pacing;

QUrl addressFromSettings()
{
    const QString stored = platform::UserDefaults::standard().stringForKey(MBServerAddressKey);
    return QUrl(stored.isEmpty() ? QStringLiteral("https://musicbrainz.org") : stored);
}

// When the next request to the host may leave; main thread only.
qint64 reserveSlot(const QString& host)
{
    static QHash<QString, qint64> nextFree;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // An idle host starts now; a busy one starts at its next free time. With 1000 ms spacing,
    // three requests arriving together wait 0, 1000 and 2000 ms.
    const qint64 start = std::max(now, nextFree.value(host));
    nextFree.insert(host, start + g_pacing.minimumIntervalMs);
    return start - now;
}

} // namespace

MBConnection::MBConnection(const QString& clientName, const QString& server, int port, const QString& userAgent)
    : m_clientName(clientName), m_userAgent(userAgent)
{
    if (server.isEmpty())
        m_server = addressFromSettings();
    else
        m_server = QUrl(server.contains(QLatin1String("://")) ? server : QStringLiteral("https://") + server);
    if (port > 0)
        m_server.setPort(port);
}

void MBConnection::setPacing(const Pacing& pacing)
{
    // Slots already reserved keep their times; the timeout is read when a request is enqueued, the
    // interval when its slot is reserved.
    g_pacing = pacing;
}

void MBConnection::enqueueRequest(const MBRequest& request, Success onSuccess, Failure onFailure) const
{
    if (request.path().isEmpty()) {
        // Even this immediate failure is posted, so the callback never runs inside enqueueRequest.
        platform::Dispatch::mainAsync([onFailure] {
            const DQError error{ErrorDomain, -1, QStringLiteral("The request names no known entity.")};
            onFailure(&error);
        });
        return;
    }
    QUrl url = m_server;
    // This replaces any path in the server address; only its scheme, host and port matter here.
    url.setPath(request.path(), QUrl::TolerantMode);
    QStringList query;
    for (const auto& [name, value] : request.encodedQueryItems())
        query.append(name + QLatin1Char('=') + value);
    if (!m_clientName.isEmpty())
        query.append(QStringLiteral("client=") + QString::fromLatin1(QUrl::toPercentEncoding(m_clientName)));
    // Names and values are already encoded at this point, so "a&b" as client name arrives as
    // "a%26b" and cannot split the query.
    url.setQuery(query.join(QLatin1Char('&')), QUrl::StrictMode);

    platform::HttpClient::Options options;
    options.headers = {{"User-Agent", m_userAgent.toUtf8()}, {"Accept", "application/xml"}};
    options.timeoutMs = g_pacing.timeoutMs;
    auto finished = [onSuccess, onFailure](const platform::HttpReply& reply, const DQError* error) {
        // The transport error is checked first because the reply then holds no complete answer;
        // the status and the XML are judged only after that.
        if (error)
            return onFailure(error);
        if (reply.status != 200) {
            const DQError statusError = platform::HttpClient::statusError(reply.status);
            return onFailure(&statusError);
        }
        QString reason;
        const MBMetadataPtr metadata = MBMetadata::metadataWithXml(reply.body, &reason);
        if (!metadata) {
            const DQError parseError{ErrorDomain, -2,
                                     QStringLiteral("The MusicBrainz answer could not be read: %1").arg(reason)};
            return onFailure(&parseError);
        }
        onSuccess(metadata);
    };
    // The slot table has no lock, so it is touched on the main thread only. The closures hold
    // copies and not the connection, which may be gone by then.
    platform::Dispatch::mainAsync([url, options, finished] {
        const qint64 wait = reserveSlot(url.host() + QLatin1Char(':') + QString::number(url.port()));
        platform::Dispatch::after(double(wait) / 1000.0,
                                  [url, options, finished] { platform::HttpClient::get(url, options, finished); });
    });
}

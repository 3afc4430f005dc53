/*
 * Finds the address of an album's picture at Last.fm and looks after the API key this needs. The
 * key is read once, on the main thread, and then served to any thread from a copy behind a mutex,
 * which setApiKey keeps in step with the secret store. fetchAlbumImgWithArtist blocks its thread
 * until the service has answered, and sends nothing without a key.
 */
#include "online/OnlineAlbumImgLRCFetcher.h"

#include "DQBaseCore/Classes/GlobalFun.h"
#include "platform/Http/HttpClient.h"
#include "platform/Keyring/SecretStore.h"
#include "platform/core/Dispatch.h"
#include "platform/core/UserDefaults.h"

#include <QDomDocument>
#include <QMutex>
#include <QRegularExpression>
#include <QUrl>

const QString DQLastFmAddressKey = QStringLiteral("LastFmAddressKey");
const QString DQLastFmAPIKey = QStringLiteral("LastFmAPIKey");

namespace {

// The key as last read or set; none until the secret store was first asked.
struct KeptKey {
    QMutex mutex;
    // An empty string differs from no value: it means the key was read and there is none, so the
    // store is not asked again.
    std::optional<QString> key;
};

KeptKey& keptKey()
{
    static KeptKey kept;
    return kept;
}

QString readStoredKey()
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    auto& defaults = platform::UserDefaults::standard();
    const QString legacy = defaults.stringForKey(DQLastFmAPIKey).trimmed();
    if (legacy.isEmpty())
        return platform::SecretStore::readSecret(DQLastFmAPIKey).trimmed();
    // A key once kept in clear among the settings leaves them for the secret store.
    if (platform::SecretStore::writeSecret(DQLastFmAPIKey, legacy, nullptr)) {
        // Happens only after the secret store has taken the key. If that fails, the key stays in
        // the settings, still works and is moved at a later read.
        defaults.removeObject(DQLastFmAPIKey);
        defaults.synchronize();
    }
    return legacy;
}

// Last.fm's own answer for an album it does not know: <lfm status="failed"><error code="6">.
bool isAlbumNotFound(const QDomElement& root)
{
    constexpr int kInvalidParameters = 6;
    return root.tagName() == QLatin1String("lfm") && root.attribute(QStringLiteral("status")) == QLatin1String("failed")
        && root.firstChildElement(QStringLiteral("error")).attribute(QStringLiteral("code")).toInt()
        == kInvalidParameters;
}

} // namespace

// No value means the key is acceptable. Empty text passes too, as it stands for having no key; 31
// digits do not.
std::optional<QString> OnlineAlbumImgLRCFetcher::apiKeyProblem(const QString& key)
{
    static const QRegularExpression hexDigits(QStringLiteral("^[0-9A-Fa-f]{32}$"));
    const QString trimmed = key.trimmed();
    if (trimmed.isEmpty() || hexDigits.match(trimmed).hasMatch())
        return std::nullopt;
    return QStringLiteral("A Last.fm API key is 32 hexadecimal digits.");
}

QString OnlineAlbumImgLRCFetcher::apiKey()
{
    KeptKey& kept = keptKey();
    {
        // The lock ends with this block. A worker waits below for the main thread, which takes the
        // same mutex in its own apiKey() call, so holding it would deadlock.
        const QMutexLocker lock(&kept.mutex);
        if (kept.key)
            return *kept.key;
    }
    QString read;
    if (platform::Dispatch::isMainThread())
        read = readStoredKey();
    else
        platform::Dispatch::mainSync([&read] { read = apiKey(); });
    const QMutexLocker lock(&kept.mutex);
    // Another thread may have stored a key since the first lock. That one stays, so a key just set
    // is not replaced by an older reading.
    if (!kept.key)
        kept.key = read;
    return *kept.key;
}

bool OnlineAlbumImgLRCFetcher::setApiKey(const QString& key, DQError* error)
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    if (const std::optional<QString> problem = apiKeyProblem(key)) {
        DQSetError(error, QStringLiteral("org.orrelby.lastfm"), 1, *problem);
        return false;
    }
    const QString trimmed = key.trimmed();
    if (trimmed == apiKey())
        return true;
    // The store comes first: if it refuses, the copy in memory still matches what is stored.
    if (!platform::SecretStore::writeSecret(DQLastFmAPIKey, trimmed, error))
        return false;
    KeptKey& kept = keptKey();
    const QMutexLocker lock(&kept.mutex);
    kept.key = trimmed;
    return true;
}

std::optional<QString> OnlineAlbumImgLRCFetcher::unavailableReason()
{
    if (!apiKey().isEmpty())
        return std::nullopt;
    return QStringLiteral("A Last.fm API key is needed to download covers. Enter one in Preferences, Cloud Services.");
}

std::optional<QString> OnlineAlbumImgLRCFetcher::fetchAlbumImgWithArtist(const QString& artist, const QString& album,
                                                                         DQError* error)
{
    const auto& defaults = platform::UserDefaults::standard();
    const QString key = apiKey();
    if (key.isEmpty())
        return std::nullopt;
    QString address = defaults.stringForKey(DQLastFmAddressKey).trimmed();
    if (address.isEmpty())
        address = QStringLiteral("https://ws.audioscrobbler.com");
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    const QString query = QStringLiteral("/2.0/?method=album.getinfo&api_key=")
                          + GlobalFun::encodedURLParameterString(key) + QStringLiteral("&album=")
                          + GlobalFun::encodedURLParameterString(album) + QStringLiteral("&artist=")
                          + GlobalFun::encodedURLParameterString(artist);
    // The parameters are already encoded, so the address is parsed as encoded text.
    const QUrl url = QUrl::fromEncoded((address + query).toUtf8(), QUrl::StrictMode);
    DQError failure;
    const platform::HttpReply reply = platform::HttpClient::getBlocking(url, {}, nullptr, &failure);
    // Status 0 means that no HTTP answer came; the reason is then in failure.
    if (reply.status == 0) {
        if (error)
            *error = failure;
        return std::nullopt;
    }
    QDomDocument document;
    const bool read = document.setContent(reply.body);
    const QDomElement root = document.documentElement();
    if (reply.status < 200 || reply.status > 299) {
        // The service answers an unknown album with an error status and its own code.
        if (error && (!read || !isAlbumNotFound(root)))
            *error = platform::HttpClient::statusError(reply.status);
        return std::nullopt;
    }
    // A successful answer that is not Last.fm's XML counts as no picture, without an error.
    if (!read || root.tagName() != QLatin1String("lfm"))
        return std::nullopt;
    std::optional<QString> found;
    for (QDomElement image = root.firstChildElement(QStringLiteral("album")).firstChildElement(QStringLiteral("image"));
         !image.isNull(); image = image.nextSiblingElement(QStringLiteral("image")))
        if (image.attribute(QStringLiteral("size")) == QLatin1String("extralarge"))
            found = image.text();
    return found;
}

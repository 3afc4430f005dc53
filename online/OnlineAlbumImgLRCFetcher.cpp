#include "online/OnlineAlbumImgLRCFetcher.h"

#include "DQBaseCore/Classes/GlobalFun.h"
#include "platform/Http/HttpClient.h"
#include "platform/core/UserDefaults.h"

#include <QDomDocument>
#include <QUrl>

const QString DQLastFmAddressKey = QStringLiteral("LastFmAddressKey");
const QString DQLastFmAPIKey = QStringLiteral("LastFmAPIKey");

std::optional<QString> OnlineAlbumImgLRCFetcher::unavailableReason()
{
    if (!platform::UserDefaults::standard().stringForKey(DQLastFmAPIKey).trimmed().isEmpty())
        return std::nullopt;
    return QStringLiteral("A Last.fm API key is needed to download covers.");
}

std::optional<QString> OnlineAlbumImgLRCFetcher::fetchAlbumImgWithArtist(const QString& artist, const QString& album)
{
    const auto& defaults = platform::UserDefaults::standard();
    const QString key = defaults.stringForKey(DQLastFmAPIKey).trimmed();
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
    const QUrl url = QUrl::fromEncoded((address + query).toUtf8(), QUrl::StrictMode);
    DQError error;
    const platform::HttpReply reply = platform::HttpClient::getBlocking(url, {}, nullptr, &error);
    if (reply.status == 0)
        return std::nullopt;
    QDomDocument document;
    if (!document.setContent(reply.body))
        return std::nullopt;
    const QDomElement root = document.documentElement();
    if (root.tagName() != QLatin1String("lfm"))
        return std::nullopt;
    std::optional<QString> found;
    for (QDomElement image = root.firstChildElement(QStringLiteral("album")).firstChildElement(QStringLiteral("image"));
         !image.isNull(); image = image.nextSiblingElement(QStringLiteral("image")))
        if (image.attribute(QStringLiteral("size")) == QLatin1String("extralarge"))
            found = image.text();
    return found;
}

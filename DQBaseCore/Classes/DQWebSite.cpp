/*
 * Builds page addresses from the stored site setting, accepting http and https only.
 */
#include "DQBaseCore/Classes/DQWebSite.h"

#include "platform/core/UserDefaults.h"

const QString DQWebSiteURLKey = QStringLiteral("DQWebSiteURL");

std::optional<QUrl> DQWebSite::urlWithPath(const QString& path)
{
    const QString site = platform::UserDefaults::standard().stringForKey(DQWebSiteURLKey).trimmed();
    if (site.isEmpty())
        return std::nullopt;
    QUrl url(site, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()
        || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
        return std::nullopt;
    QString base = url.path();
    // Trailing slashes go because path brings its own: base "/shop//" and "/index.php" give
    // "/shop/index.php". A base of "/" becomes empty.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    url.setPath(base + path);
    return url;
}

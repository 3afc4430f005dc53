#include "online/DQMusicBrainzCoverArtFetcher.h"

#include "DQBaseCore/Classes/DQHtmlText.h"
#include "DQBaseCore/Classes/GlobalFun.h"
#include "platform/Http/HttpClient.h"
#include "platform/core/UserDefaults.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

const QString DQCoverArtArchiveAddressKey = QStringLiteral("CoverArtArchiveAddressKey");

void DQMusicBrainzCoverArtFetcher::fetchImageWithReleaseID(const QString& releaseId, Completion completion)
{
    m_completion = std::move(completion);
    const QString stored = platform::UserDefaults::standard().stringForKey(DQCoverArtArchiveAddressKey);
    QUrl url(stored.isEmpty() ? QStringLiteral("https://coverartarchive.org") : stored);
    url.setPath(QStringLiteral("/release/") + GlobalFun::encodedURLParameterString(releaseId),
                QUrl::TolerantMode);
    std::weak_ptr<DQMusicBrainzCoverArtFetcher> weak = weak_from_this();
    platform::HttpClient::get(url, {}, [weak](const platform::HttpReply& reply, const DQError* error) {
        const auto self = weak.lock();
        if (!self)
            return;
        if (error)
            self->requestDidFailLoadWithError(*error);
        else if (reply.status != 200)
            self->requestDidFailLoadWithError(platform::HttpClient::statusError(reply.status));
        else
            self->requestDidFinishLoad(reply.body);
    });
}

void DQMusicBrainzCoverArtFetcher::requestDidFinishLoad(const QByteArray& body)
{
    const QString text = DQHtmlText::stringByStrippingHTML(QString::fromUtf8(body));
    const QJsonObject root = QJsonDocument::fromJson(text.toUtf8()).object();
    auto item = std::make_shared<DQMBCoverArtItem>();
    const QJsonArray images = root.value(QLatin1String("images")).toArray();
    if (!images.isEmpty()) {
        const QJsonObject first = images.first().toObject();
        item->setLargeImageUrl(first.value(QLatin1String("image")).toString());
        const QJsonObject thumbnails = first.value(QLatin1String("thumbnails")).toObject();
        item->setLargeThumbnail(thumbnails.value(QLatin1String("large")).toString());
        item->setSmallThumbnail(thumbnails.value(QLatin1String("small")).toString());
    }
    if (m_completion)
        m_completion(item, nullptr);
}

void DQMusicBrainzCoverArtFetcher::requestDidFailLoadWithError(const DQError& error)
{
    if (m_completion)
        m_completion(nullptr, &error);
}

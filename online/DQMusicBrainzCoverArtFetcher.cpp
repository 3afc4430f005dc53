/*
 * Asks the cover-art archive for the picture listing of one release and turns the JSON answer into
 * an item holding the addresses of the front picture and its large and small thumbnails. The
 * pictures themselves are not downloaded here. The request starts in fetchImageWithReleaseID,
 * which keeps the completion; the reply then goes to one of the two requestDid... methods, and
 * these call the kept completion.
 */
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

namespace {

// The image the listing marks as the front cover (its "front" flag, else a "Front" type); the
// first image only when none is marked. A listing may well start with the back cover.
QJsonObject frontImageOf(const QJsonArray& images)
{
    // Two passes over the whole list, the stronger mark first: a third image with "front" set wins
    // over a first image that only has the "Front" type. The unary plus turns both lambdas into
    // plain function pointers, so the braced list has one element type.
    for (const auto isFront : {+[](const QJsonObject& image) { return image.value(QLatin1String("front")).toBool(); },
                               +[](const QJsonObject& image) {
                                   return image.value(QLatin1String("types")).toArray().contains(QLatin1String("Front"));
                               }}) {
        for (const QJsonValue& image : images) {
            if (isFront(image.toObject()))
                return image.toObject();
        }
    }
    // first() needs a non-empty array; the caller has checked that.
    return images.first().toObject();
}

} // namespace

void DQMusicBrainzCoverArtFetcher::fetchImageWithReleaseID(const QString& releaseId, Completion completion)
{
    m_completion = std::move(completion);
    const QString stored = platform::UserDefaults::standard().stringForKey(DQCoverArtArchiveAddressKey);
    QUrl url(stored.isEmpty() ? QStringLiteral("https://coverartarchive.org") : stored);
    url.setPath(QStringLiteral("/release/") + GlobalFun::encodedURLParameterString(releaseId),
                QUrl::TolerantMode);
    // Needs an object owned by a shared_ptr; otherwise this pointer is empty and the answer is
    // dropped.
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
    // A body that is no JSON object gives an empty root, and so an empty item rather than an
    // error.
    const QJsonObject root = QJsonDocument::fromJson(text.toUtf8()).object();
    auto item = std::make_shared<DQMBCoverArtItem>();
    const QJsonArray images = root.value(QLatin1String("images")).toArray();
    if (!images.isEmpty()) {
        const QJsonObject front = frontImageOf(images);
        item->setLargeImageUrl(front.value(QLatin1String("image")).toString());
        const QJsonObject thumbnails = front.value(QLatin1String("thumbnails")).toObject();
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

/*
 * Downloads one picture and reports the outcome through signals. send() starts the reply and ties
 * size checks to its headers and progress; onFinished() checks the size again, decodes the bytes,
 * stores them in the shared cache and emits didFinish. Failure, cancel and finish all go through
 * dropReply() before they are reported, so a reply that has ended has no way left to report a
 * second outcome.
 */
#include "DQUIKit/DQImageRequest.h"

#include "DQUIKit/DQImageCache.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

const QString DQImageRequestErrorDomain = QStringLiteral("DQImageRequestErrorDomain");

namespace {

// Covers are small; anything larger is not a picture meant for a tag.
constexpr qint64 kMaximumImageBytes = 16 * 1024 * 1024;

QNetworkAccessManager& network()
{
    // The manager is a child of the application object and dies with it. The guarded pointer then
    // turns null, and a later call builds a new one instead of using a dangling pointer.
    static QPointer<QNetworkAccessManager> manager;
    if (!manager)
        manager = new QNetworkAccessManager(QCoreApplication::instance());
    return *manager;
}

bool isWebAddress(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

} // namespace

DQImageRequest::DQImageRequest(const QString& address, QObject* parent)
    : QObject(parent)
    , m_address(address)
    , m_url(address, QUrl::StrictMode)
{
}

DQImageRequest::~DQImageRequest()
{
    dropReply();
}

qint64 DQImageRequest::maximumImageBytes()
{
    return kMaximumImageBytes;
}

void DQImageRequest::send()
{
    if (m_reply)
        return;
    if (!isWebAddress(m_url)) {
        fail(UnsupportedAddress, QStringLiteral("only http and https addresses are loaded"));
        return;
    }
    QNetworkRequest request(m_url);
    // Redirects are followed, except from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    m_reply = network().get(request);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] {
        // A missing length header reads as 0 and passes here; the progress check below then
        // catches a body that grows too large.
        const qint64 announced = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (announced > kMaximumImageBytes)
            fail(TooLarge, QStringLiteral("the picture is larger than allowed"));
    });
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64) {
        if (received > kMaximumImageBytes)
            fail(TooLarge, QStringLiteral("the picture is larger than allowed"));
    });
    connect(m_reply, &QNetworkReply::finished, this, &DQImageRequest::onFinished);
    emit didStart(this);
}

void DQImageRequest::cancel()
{
    if (!m_reply)
        return;
    dropReply();
    emit didCancel(this);
}

void DQImageRequest::dropReply()
{
    if (!m_reply)
        return;
    QNetworkReply* reply = m_reply;
    // Cleared and disconnected before abort(), which emits finished() at once and would otherwise
    // be reported as a network failure. The reply is deleted later because this can run inside one
    // of its own signals.
    m_reply = nullptr;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

void DQImageRequest::fail(qint64 code, const QString& description)
{
    dropReply();
    emit didFail(this, DQError{DQImageRequestErrorDomain, code, description});
}

void DQImageRequest::onFinished()
{
    if (!m_reply)
        return;
    if (m_reply->error() != QNetworkReply::NoError) {
        fail(NetworkFailure, m_reply->errorString());
        return;
    }
    const QByteArray bytes = m_reply->readAll();
    if (bytes.size() > kMaximumImageBytes) {
        fail(TooLarge, QStringLiteral("the picture is larger than allowed"));
        return;
    }
    // The reply is dropped before the outcome is reported, so a slot that calls send() again
    // starts a new download; with m_reply still set, send() would just return.
    dropReply();
    const QImage image = QImage::fromData(bytes);
    if (image.isNull()) {
        emit didFail(this, DQError{DQImageRequestErrorDomain, NotAnImage, QStringLiteral("the answer is not a picture")});
        return;
    }
    DQImageCache::sharedCache().storeImage(m_address, image, bytes);
    emit didFinish(this, image);
}

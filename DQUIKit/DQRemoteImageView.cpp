/*
 * Shows the picture behind an address, with a default image until it arrives. setUrlPath() stops a
 * running request and calls reload(), which takes the picture from the shared cache or sends a
 * request whose signals end in requestDidFinish() or requestDidFail(). The handlers compare the
 * sender with m_request, so a request that has been given up is not heard. setImage() clears the
 * original bytes, and showImageFromAddress() puts them back from the cache.
 */
#include "DQUIKit/DQRemoteImageView.h"

#include "DQUIKit/DQImageCache.h"
#include "DQUIKit/DQImageRequest.h"
#include "DQUIKit/DQRemoteImageViewDelegate.h"
#include "platform/core/DQLog.h"

#include <QDebug>
#include <QPainter>

DQRemoteImageView::DQRemoteImageView(QWidget* parent)
    : QWidget(parent)
{
    setDefaultImage(QImage(QStringLiteral(":/DQUIKit/if_artwork_63864.png")));
}

DQRemoteImageView::~DQRemoteImageView()
{
    m_delegate = nullptr;
    if (m_request) {
        // Disconnected before the cancel, which reports at once and would otherwise call back into
        // a view being destroyed.
        m_request->disconnect(this);
        m_request->cancel();
        delete m_request;
    }
}

void DQRemoteImageView::setDefaultImage(const QImage& image)
{
    m_defaultImage = image;
    // While an address is set, its picture may be showing or on its way, so a new default is just
    // kept for later.
    if (m_urlPath.isEmpty())
        setImage(m_defaultImage);
}

void DQRemoteImageView::setImage(const QImage& image)
{
    m_image = image;
    m_imageData.clear();
    update();
}

void DQRemoteImageView::showImageFromAddress(const QImage& image)
{
    setImage(image);
    // This must follow setImage(), which clears the bytes. They stay empty when the cache has no
    // entry for the address, as for a picture too large for it.
    m_imageData = DQImageCache::sharedCache().bytesForAddress(m_urlPath);
}

void DQRemoteImageView::setUrlPath(const QString& urlPath)
{
    qCDebug(DQLog).noquote() << "remote image address:" << urlPath;
    // Setting the same address again loads it anew if its picture is not showing, for instance
    // after a failure.
    if (isLoaded() && urlPath == m_urlPath)
        return;
    stopLoading();
    m_urlPath = urlPath;
    if (m_urlPath.isEmpty())
        setImage(m_defaultImage);
    else
        reload();
}

void DQRemoteImageView::reload()
{
    if (m_request || m_urlPath.isEmpty())
        return;
    const QImage cached = DQImageCache::sharedCache().imageForAddress(m_urlPath);
    if (!cached.isNull()) {
        showImageFromAddress(cached);
        return;
    }
    auto* request = new DQImageRequest(m_urlPath, this);
    // Set before send(), which reports the start or a refusal at once; the handlers would ignore a
    // request that is not yet m_request.
    m_request = request;
    connect(request, &DQImageRequest::didStart, this, &DQRemoteImageView::requestDidStart);
    connect(request, &DQImageRequest::didFinish, this, &DQRemoteImageView::requestDidFinish);
    connect(request, &DQImageRequest::didFail, this,
            [this](DQImageRequest* r, const DQError& error) { requestDidFail(r, &error); });
    connect(request, &DQImageRequest::didCancel, this, [this](DQImageRequest* r) { requestDidFail(r, nullptr); });
    if (m_delegate)
        m_delegate->imageViewWillSendARequest(this, request);
    // Without a default image the previous picture stays until the answer comes.
    if (!m_defaultImage.isNull())
        setImage(m_defaultImage);
    qCDebug(DQLog).noquote() << "not in the image cache:" << m_urlPath;
    request->send();
}

void DQRemoteImageView::stopLoading()
{
    // The cancel is reported at once, so the request is gone before a new one starts.
    if (m_request)
        m_request->cancel();
}

void DQRemoteImageView::unsetImage()
{
    stopLoading();
    setImage(QImage());
}

bool DQRemoteImageView::isLoaded() const
{
    return !m_image.isNull() && !isShowingDefaultImage();
}

bool DQRemoteImageView::isShowingDefaultImage() const
{
    // Copies of a QImage share their cache key until one is changed, so this compares identity,
    // not pixels: the same picture loaded separately does not count as the default.
    return m_image.cacheKey() == m_defaultImage.cacheKey();
}

void DQRemoteImageView::forgetRequest()
{
    if (!m_request)
        return;
    m_request->disconnect(this);
    // Deleted later, because this runs inside a signal of the request itself.
    m_request->deleteLater();
    m_request = nullptr;
}

void DQRemoteImageView::requestDidStart(DQImageRequest* request)
{
    if (request != m_request)
        return;
    imageViewDidStartLoad();
    if (m_delegate)
        m_delegate->imageViewDidStartLoad(this);
}

void DQRemoteImageView::requestDidFinish(DQImageRequest* request, const QImage& image)
{
    // A late answer for an address that is no longer shown must not replace the picture.
    if (request != m_request || request->address() != m_urlPath)
        return;
    forgetRequest();
    showImageFromAddress(image);
    imageViewDidLoadImage(image);
}

void DQRemoteImageView::requestDidFail(DQImageRequest* request, const DQError* error)
{
    if (request != m_request)
        return;
    // Forgotten before the callbacks, so that one of them can call reload(), which returns early
    // while m_request is set. The error is null after a cancel, and otherwise points to the
    // signal's argument, valid only during the call.
    forgetRequest();
    imageViewDidFailLoadWithError(error);
    if (m_delegate)
        m_delegate->imageViewDidFailLoadWithError(this, error);
}

void DQRemoteImageView::paintEvent(QPaintEvent*)
{
    if (m_image.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QSizeF shown = m_image.size();
    // Pictures are scaled down to fit but never up, and centred. In a view of 200 x 200, one of
    // 1000 x 500 is drawn 200 x 100 at (0, 50), and one of 100 x 100 keeps its size at (50, 50).
    if (shown.width() > width() || shown.height() > height())
        shown.scale(size(), Qt::KeepAspectRatio);
    const QRectF target(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
    painter.drawImage(target, m_image);
}

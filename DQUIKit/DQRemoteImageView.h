#pragma once

#include "DQUIKit/DQImageRequest.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

struct DQError;
class DQRemoteImageViewDelegate;

// Shows the picture at a web address: from the shared cache at once, or its default
// picture while the address is fetched. Only the answer for the current address shows.
class DQRemoteImageView : public QWidget {
    Q_OBJECT
public:
    explicit DQRemoteImageView(QWidget* parent = nullptr);
    ~DQRemoteImageView() override;

    QString urlPath() const { return m_urlPath; }
    void setUrlPath(const QString& urlPath);
    QImage defaultImage() const { return m_defaultImage; }
    void setDefaultImage(const QImage& image);
    QImage image() const { return m_image; }
    // A picture set here has no bytes of its own (imageData() is empty).
    void setImage(const QImage& image);
    // The encoded bytes of the picture shown, as they came from its address; empty for the
    // default picture and for one set by setImage().
    QByteArray imageData() const { return isLoaded() ? m_imageData : QByteArray(); }

    DQImageRequest* request() const { return m_request; }
    DQRemoteImageViewDelegate* delegate() const { return m_delegate; }
    // Not owned; the delegate must outlive the view or be reset first.
    void setDelegate(DQRemoteImageViewDelegate* delegate) { m_delegate = delegate; }

    bool autoresizesToImage() const { return m_autoresizesToImage; }
    void setAutoresizesToImage(bool value) { m_autoresizesToImage = value; }
    bool fadeAmiation() const { return m_fadeAmiation; }
    void setFadeAmiation(bool value) { m_fadeAmiation = value; }

    void reload();
    void stopLoading();
    void unsetImage();
    bool isLoading() const { return m_request != nullptr; }
    bool isLoaded() const;
    bool isShowingDefaultImage() const;

protected:
    virtual void imageViewDidStartLoad() {}
    virtual void imageViewDidLoadImage(const QImage&) {}
    virtual void imageViewDidFailLoadWithError(const DQError*) {}
    void paintEvent(QPaintEvent* event) override;

private:
    void requestDidStart(DQImageRequest* request);
    void requestDidFinish(DQImageRequest* request, const QImage& image);
    void requestDidFail(DQImageRequest* request, const DQError* error);
    void forgetRequest();
    // Shows a picture that came from the current address, with its bytes from the cache.
    void showImageFromAddress(const QImage& image);

    QString m_urlPath;
    QImage m_defaultImage;
    QImage m_image;
    QByteArray m_imageData;
    QPointer<DQImageRequest> m_request;
    DQRemoteImageViewDelegate* m_delegate = nullptr;
    bool m_autoresizesToImage = false;
    bool m_fadeAmiation = false;
};

#pragma once

#include "platform/core/DQError.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QUrl>

class QNetworkReply;

extern const QString DQImageRequestErrorDomain;

// One HTTP download of a picture. It reports start, finish, failure and cancel on the
// main thread; only http and https addresses are fetched, and only up to a size limit.
// A finished picture goes into the shared image cache.
class DQImageRequest : public QObject {
    Q_OBJECT
public:
    enum ErrorCode : qint64 { UnsupportedAddress = 1, TooLarge = 2, NotAnImage = 3, NetworkFailure = 4 };

    explicit DQImageRequest(const QString& address, QObject* parent = nullptr);
    ~DQImageRequest() override;

    const QString& address() const { return m_address; }
    static qint64 maximumImageBytes();

    // Reports didStart at once, or didFail at once for an address that is refused.
    void send();
    // Stops the download and reports didCancel at once; nothing is reported after that.
    void cancel();

signals:
    void didStart(DQImageRequest* request);
    void didFinish(DQImageRequest* request, const QImage& image);
    void didFail(DQImageRequest* request, const DQError& error);
    void didCancel(DQImageRequest* request);

private:
    void fail(qint64 code, const QString& description);
    void onFinished();
    void dropReply();

    QString m_address;
    QUrl m_url;
    QPointer<QNetworkReply> m_reply;
};

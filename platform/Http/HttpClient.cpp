#include "platform/Http/HttpClient.h"

#include "platform/core/Dispatch.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace platform {

const QString HttpClient::ErrorDomain = QStringLiteral("org.orrelby.http");

namespace {

bool isWebScheme(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

QNetworkAccessManager& mainThreadManager()
{
    Q_ASSERT(Dispatch::isMainThread());
    static auto* manager = new QNetworkAccessManager;
    return *manager;
}

// Ends one transfer once: the first of answer, failure, size cap or deadline wins.
class Transfer : public QObject {
public:
    Transfer(QNetworkReply* reply, const HttpClient::Options& options, HttpClient::Completion completion)
        : m_reply(reply), m_maxBytes(options.maxBytes), m_completion(std::move(completion))
    {
        reply->setParent(this);
        connect(reply, &QNetworkReply::redirected, this, [this](const QUrl& target) {
            if (isWebScheme(target))
                emit m_reply->redirectAllowed();
            else
                fail(QStringLiteral("The server redirected to an address that is not http or https."));
        });
        connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
            if (received > m_maxBytes || total > m_maxBytes)
                fail(QStringLiteral("The answer is larger than %1 bytes.").arg(m_maxBytes));
        });
        connect(reply, &QNetworkReply::finished, this, &Transfer::finish);
        QTimer::singleShot(options.timeoutMs, this, [this] { fail(QStringLiteral("The server did not answer in time.")); });
    }

private:
    void fail(const QString& description)
    {
        if (m_done)
            return;
        m_done = true;
        const DQError error{HttpClient::ErrorDomain, -1, description};
        m_reply->abort();
        m_completion(HttpReply{}, &error);
        deleteLater();
    }

    void finish()
    {
        if (m_done)
            return;
        m_done = true;
        HttpReply answer;
        answer.status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (m_reply->error() != QNetworkReply::NoError && answer.status == 0) {
            const DQError error{HttpClient::ErrorDomain, m_reply->error(), m_reply->errorString()};
            m_completion(HttpReply{}, &error);
        } else {
            answer.body = m_reply->readAll();
            m_completion(answer, nullptr);
        }
        deleteLater();
    }

    QNetworkReply* m_reply;
    qint64 m_maxBytes;
    HttpClient::Completion m_completion;
    bool m_done = false;
};

void startOnMainThread(const QUrl& url, const HttpClient::Options& options, HttpClient::Completion completion)
{
    if (!url.isValid() || !isWebScheme(url)) {
        const DQError error{HttpClient::ErrorDomain, -1,
                            QStringLiteral("Only http and https addresses are fetched: %1").arg(url.toString())};
        completion(HttpReply{}, &error);
        return;
    }
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    for (const auto& [name, value] : options.headers)
        request.setRawHeader(name, value);
    new Transfer(mainThreadManager().get(request), options, std::move(completion));
}

} // namespace

void HttpClient::get(const QUrl& url, const Options& options, Completion completion)
{
    // Always delivered later, so a caller never sees its completion run inside this call.
    Dispatch::mainAsync([url, options, completion = std::move(completion)]() mutable {
        startOnMainThread(url, options, std::move(completion));
    });
}

DQError HttpClient::statusError(int status)
{
    return DQError{QStringLiteral("com.velmora.error"), status,
                   QStringLiteral("HTTP Response Code : (%1)").arg(status)};
}

} // namespace platform

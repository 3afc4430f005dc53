#include "platform/Http/HttpClient.h"

#include "platform/core/Dispatch.h"

#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSemaphore>
#include <QSet>
#include <QTimer>

#include <memory>
#include <optional>

namespace platform {

const QString HttpClient::ErrorDomain = QStringLiteral("org.orrelby.http");

namespace {

QNetworkAccessManager& mainThreadManager()
{
    Q_ASSERT(Dispatch::isMainThread());
    static auto* manager = new QNetworkAccessManager;
    return *manager;
}

class Transfer;

// Running transfers by id, and ids cancelled before their transfer started; main thread only.
QHash<HttpClient::TransferId, QPointer<Transfer>>& runningTransfers()
{
    static QHash<HttpClient::TransferId, QPointer<Transfer>> transfers;
    return transfers;
}

QSet<HttpClient::TransferId>& cancelledEarly()
{
    static QSet<HttpClient::TransferId> ids;
    return ids;
}

// Ends one transfer once: the first of answer, failure, size cap, deadline or cancel wins.
class Transfer : public QObject {
public:
    Transfer(HttpClient::TransferId id, QNetworkReply* reply, const HttpClient::Options& options,
             HttpClient::Completion completion)
        : m_id(id), m_reply(reply), m_maxBytes(options.maxBytes), m_completion(std::move(completion))
    {
        runningTransfers().insert(id, this);
        reply->setParent(this);
        connect(reply, &QNetworkReply::redirected, this, [this](const QUrl& target) {
            if (HttpClient::isWebAddress(target))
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

    ~Transfer() override { runningTransfers().remove(m_id); }

    void fail(const QString& description, qint64 code = -1)
    {
        if (m_done)
            return;
        m_done = true;
        const DQError error{HttpClient::ErrorDomain, code, description};
        m_reply->abort();
        m_completion(HttpReply{}, &error);
        deleteLater();
    }

private:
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

    HttpClient::TransferId m_id;
    QNetworkReply* m_reply;
    qint64 m_maxBytes;
    HttpClient::Completion m_completion;
    bool m_done = false;
};

const QString kCancelled = QStringLiteral("The request was cancelled.");

void startOnMainThread(HttpClient::TransferId id, const QUrl& url, const HttpClient::Options& options,
                       HttpClient::Completion completion)
{
    if (cancelledEarly().remove(id)) {
        const DQError error{HttpClient::ErrorDomain, HttpClient::Cancelled, kCancelled};
        completion(HttpReply{}, &error);
        return;
    }
    if (!HttpClient::isWebAddress(url)) {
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
    new Transfer(id, mainThreadManager().get(request), options, std::move(completion));
}

} // namespace

HttpClient::TransferId HttpClient::get(const QUrl& url, const Options& options, Completion completion)
{
    static std::atomic<TransferId> lastId{0};
    const TransferId id = ++lastId;
    // Always delivered later, so a caller never sees its completion run inside this call.
    Dispatch::mainAsync([id, url, options, completion = std::move(completion)]() mutable {
        startOnMainThread(id, url, options, std::move(completion));
    });
    return id;
}

void HttpClient::cancel(TransferId transfer)
{
    Dispatch::mainAsync([transfer] {
        if (const QPointer<Transfer> running = runningTransfers().value(transfer))
            running->fail(kCancelled, Cancelled);
        else
            cancelledEarly().insert(transfer);
    });
}

HttpReply HttpClient::getBlocking(const QUrl& url, const Options& options, const std::atomic<bool>* cancel,
                                  DQError* error)
{
    Q_ASSERT(!Dispatch::isMainThread());
    struct Outcome {
        QSemaphore done;
        HttpReply reply;
        std::optional<DQError> error;
    };
    auto outcome = std::make_shared<Outcome>();
    const TransferId id = get(url, options, [outcome](const HttpReply& reply, const DQError* failure) {
        outcome->reply = reply;
        if (failure)
            outcome->error = *failure;
        outcome->done.release();
    });
    while (!outcome->done.tryAcquire(1, 100)) {
        if (cancel && cancel->load()) {
            HttpClient::cancel(id);
            outcome->done.acquire();
            break;
        }
    }
    if (outcome->error) {
        if (error)
            *error = *outcome->error;
        return {};
    }
    return outcome->reply;
}

bool HttpClient::isWebAddress(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

DQError HttpClient::statusError(int status)
{
    return DQError{QStringLiteral("com.velmora.error"), status,
                   QStringLiteral("HTTP Response Code : (%1)").arg(status)};
}

} // namespace platform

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

// The answer's bytes are taken from the reply as they arrive, through a small read buffer, so
// that the size cap holds while receiving and memory stays near the cap whether or not the
// server sent a length.
constexpr qint64 kReadBufferBytes = 64 * 1024;
constexpr int kMaxRedirects = 5;

// Ends one transfer once: the first of answer, failure, size cap, deadline or cancel wins.
class Transfer : public QObject {
public:
    Transfer(HttpClient::TransferId id, QNetworkReply* reply, const HttpClient::Options& options,
             HttpClient::Completion completion)
        : m_id(id), m_reply(reply), m_maxBytes(options.maxBytes), m_completion(std::move(completion))
    {
        runningTransfers().insert(id, this);
        reply->setParent(this);
        reply->setReadBufferSize(kReadBufferBytes);
        // Redirects are counted here: past the manager's own limit, Qt 6.4 ends the reply as if
        // it were a complete answer.
        connect(reply, &QNetworkReply::redirected, this, [this](const QUrl& target) {
            if (!HttpClient::isWebAddress(target))
                fail(refusedRedirect(target));
            else if (++m_redirects > kMaxRedirects)
                fail(QStringLiteral("The server redirected more than %1 times; the address was not followed further.")
                         .arg(kMaxRedirects));
            else
                emit m_reply->redirectAllowed();
        });
        connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
            const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
            if (length.isValid() && length.toLongLong() > m_maxBytes)
                failTooLarge();
        });
        connect(reply, &QNetworkReply::readyRead, this, &Transfer::take);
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
    static QString refusedRedirect(const QUrl& target)
    {
        return QStringLiteral("The server redirected to %1, an address that is not http or https; it was not followed.")
            .arg(target.toString(QUrl::RemoveUserInfo));
    }

    void failTooLarge() { fail(QStringLiteral("The answer is larger than %1 bytes.").arg(m_maxBytes)); }

    void take()
    {
        if (m_done)
            return;
        const qint64 room = m_maxBytes - m_body.size();
        m_body += m_reply->read(room + 1);
        if (m_body.size() > m_maxBytes)
            failTooLarge();
    }

    // A redirect the manager refused before announcing it: one to a scheme it does not know.
    std::optional<QString> unfollowedRedirect() const
    {
        const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status < 300 || status > 399 || m_reply->error() == QNetworkReply::NoError)
            return std::nullopt;
        return refusedRedirect(m_reply->url().resolved(QUrl(QString::fromUtf8(m_reply->rawHeader("Location")))));
    }

    void finish()
    {
        if (m_done)
            return;
        take();
        if (m_done)
            return;
        if (const std::optional<QString> redirect = unfollowedRedirect()) {
            fail(*redirect);
            return;
        }
        m_done = true;
        HttpReply answer;
        answer.status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (m_reply->error() != QNetworkReply::NoError && answer.status == 0) {
            const DQError error{HttpClient::ErrorDomain, m_reply->error(), m_reply->errorString()};
            m_completion(HttpReply{}, &error);
        } else {
            answer.body = std::move(m_body);
            m_completion(answer, nullptr);
        }
        deleteLater();
    }

    HttpClient::TransferId m_id;
    QNetworkReply* m_reply;
    qint64 m_maxBytes;
    HttpClient::Completion m_completion;
    QByteArray m_body;
    int m_redirects = 0;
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
    request.setMaximumRedirectsAllowed(kMaxRedirects + 1);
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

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

#include <zlib.h>

namespace platform {

const QString HttpClient::ErrorDomain = QStringLiteral("org.orrelby.http");
const QString HttpClient::StatusErrorDomain = QStringLiteral("com.velmora.error");
const QString HttpClient::TimedOutDescription = QStringLiteral("The server did not answer in time.");

namespace {

constexpr int kDefaultTimeoutMs = 30000;
std::atomic<int> g_defaultTimeoutMs{kDefaultTimeoutMs};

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

// Inflates a gzip or deflate answer as its bytes arrive, a buffer at a time, and stops the
// moment the inflated bytes would pass the cap: Qt's own decoding inflates ahead of the
// reader, so a few compressed MiB could become GiB before the cap is checked. Several gzip
// members one after another inflate as one answer.
class Inflater {
public:
    enum class Result { Fed, TooLarge, Damaged };

    Inflater() { m_valid = inflateInit2(&m_stream, MAX_WBITS + 32) == Z_OK; } // gzip or zlib header
    ~Inflater() { inflateEnd(&m_stream); }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    static bool decodes(const QByteArray& encoding)
    {
        return encoding == "gzip" || encoding == "x-gzip" || encoding == "deflate";
    }

    Result feed(QByteArray input, QByteArray& out, qint64 cap)
    {
        if (!m_valid)
            return Result::Damaged;
        m_stream.next_in = reinterpret_cast<Bytef*>(input.data());
        m_stream.avail_in = uInt(input.size());
        do {
            if (m_ended) {
                if (m_stream.avail_in == 0)
                    break;
                inflateReset(&m_stream);
                m_ended = false;
            }
            m_stream.next_out = reinterpret_cast<Bytef*>(m_buffer);
            m_stream.avail_out = sizeof m_buffer;
            const int status = inflate(&m_stream, Z_NO_FLUSH);
            if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
                return Result::Damaged;
            m_ended = status == Z_STREAM_END;
            const qsizetype produced = qsizetype(sizeof m_buffer - m_stream.avail_out);
            if (out.size() + produced > cap)
                return Result::TooLarge;
            // Room for the whole cap at once: growing step by step would copy what came so
            // far each time, and hold it twice meanwhile. Only the pages written take memory.
            if (produced > 0 && out.capacity() < cap)
                out.reserve(qsizetype(cap));
            out.append(m_buffer, produced);
            if (status == Z_BUF_ERROR) // it needs more input
                break;
        } while (m_stream.avail_in > 0 || m_stream.avail_out == 0);
        return Result::Fed;
    }

    // Whether compressed data began and did not come to its end.
    bool isCut() const { return !m_ended && m_stream.total_in > 0; }

private:
    z_stream m_stream{};
    bool m_valid = false;
    bool m_ended = false;
    char m_buffer[kReadBufferBytes];
};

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
        QTimer::singleShot(options.timeoutMs, this, [this] { fail(HttpClient::TimedOutDescription); });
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
        if (m_done || !chooseDecoding())
            return;
        if (!m_inflater) {
            const qint64 room = m_maxBytes - m_body.size();
            m_body += m_reply->read(room + 1);
            if (m_body.size() > m_maxBytes)
                failTooLarge();
            return;
        }
        // The reply holds no more than its read buffer, so what it has is taken whole.
        switch (m_inflater->feed(m_reply->readAll(), m_body, m_maxBytes)) {
        case Inflater::Result::Fed:
            break;
        case Inflater::Result::TooLarge:
            failTooLarge();
            break;
        case Inflater::Result::Damaged:
            fail(QStringLiteral("The server's compressed answer is damaged."));
            break;
        }
    }

    // Once the answer's headers are known: whether its encoding is one this client reads.
    bool chooseDecoding()
    {
        if (m_decodingChosen)
            return true;
        m_decodingChosen = true;
        const QByteArray encoding = m_reply->rawHeader("Content-Encoding").trimmed().toLower();
        if (Inflater::decodes(encoding)) {
            m_inflater = std::make_unique<Inflater>();
        } else if (!encoding.isEmpty() && encoding != "identity") {
            fail(QStringLiteral("The server answered in the “%1” encoding, which is not read here.")
                     .arg(QString::fromLatin1(encoding)));
            return false;
        }
        return true;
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
        if (m_inflater && m_inflater->isCut() && m_reply->error() == QNetworkReply::NoError) {
            fail(QStringLiteral("The server's compressed answer ended before its end."));
            return;
        }
        m_done = true;
        if (m_inflater)
            m_body.squeeze();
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
    std::unique_ptr<Inflater> m_inflater;
    bool m_decodingChosen = false;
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
    // Announced here, the encodings are left to the transfer to inflate under its cap.
    request.setRawHeader("Accept-Encoding", "gzip, deflate");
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

int HttpClient::defaultTimeoutMs() { return g_defaultTimeoutMs.load(); }

void HttpClient::setDefaultTimeoutMs(int milliseconds)
{
    g_defaultTimeoutMs = milliseconds > 0 ? milliseconds : kDefaultTimeoutMs;
}

DQError HttpClient::statusError(int status)
{
    return DQError{StatusErrorDomain, status, QStringLiteral("HTTP Response Code : (%1)").arg(status)};
}

std::optional<QString> HttpClient::unreachableReason(const DQError& error)
{
    if (error.domain == StatusErrorDomain)
        return QStringLiteral("The server answered with HTTP status %1.").arg(error.code);
    if (error.domain != ErrorDomain || error.code == Cancelled)
        return std::nullopt;
    return error.description;
}

} // namespace platform

#pragma once

#include "platform/core/DQError.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QUrl>

#include <atomic>
#include <functional>
#include <optional>

namespace platform {

struct HttpReply {
    int status = 0; // 0 when no answer arrived
    QByteArray body;
};

// One bounded GET over the main thread's network manager: http and https only, redirects
// followed only to http or https, a size cap and an overall deadline. Callable from any
// thread; the completion runs on the main thread, exactly once, with an error only when no
// complete answer arrived (the status of an answer is the caller's to judge).
class HttpClient {
public:
    static const QString ErrorDomain;
    // The domain of statusError.
    static const QString StatusErrorDomain;
    // The description of a transfer that passed its deadline.
    static const QString TimedOutDescription;

    // The deadline of a transfer whose options set none: 30 s unless changed (tests shorten
    // it); 0 or less restores 30 s.
    static int defaultTimeoutMs();
    static void setDefaultTimeoutMs(int milliseconds);

    struct Options {
        QList<QPair<QByteArray, QByteArray>> headers;
        qint64 maxBytes = 16 * 1024 * 1024;
        int timeoutMs = defaultTimeoutMs();
    };
    using Completion = std::function<void(const HttpReply& reply, const DQError* error)>;
    using TransferId = quint64;

    static TransferId get(const QUrl& url, const Options& options, Completion completion);
    // Ends the transfer at once: its completion gets a cancellation error (code Cancelled).
    // Nothing happens once the completion has run.
    static void cancel(TransferId transfer);
    static constexpr qint64 Cancelled = -999;

    // The same GET for a worker thread, which waits for it in 0.1 s slices; a raised cancel
    // flag ends the wait with a cancellation error. Never called on the main thread.
    static HttpReply getBlocking(const QUrl& url, const Options& options, const std::atomic<bool>* cancel,
                                 DQError* error);

    // Whether the address is one this client fetches (http or https).
    static bool isWebAddress(const QUrl& url);

    // The error a caller reports for an answer whose status it does not accept.
    static DQError statusError(int status);
    // Why the server could not be reached, in the user's words, when the error says so: no
    // usable answer arrived (a refused connection, a timeout, a TLS failure) or the caller
    // refused its status; none for a cancel and for an error of another domain.
    static std::optional<QString> unreachableReason(const DQError& error);
};

} // namespace platform

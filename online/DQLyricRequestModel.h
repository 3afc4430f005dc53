#pragma once

#include "platform/Http/HttpClient.h"
#include "platform/core/DQError.h"

#include <QElapsedTimer>
#include <QList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

// The settings keys of the lyric service: its address (scheme, host, port and, when not the
// service's own, a path; nothing is asked while it is empty) and the names of the lyric sites it is asked to search.
extern const QString DQLyricServiceAddressKey;
extern const QString DQLyricServiceSitesKey;

// Fetches one track's lyric from the lyric service, asking its sites one after another until
// one answer carries a lyric. A site the settings do not name is not asked again: without
// any, one request goes out. Make one with std::make_shared per request; a running attempt
// keeps it alive.
class DQLyricRequestModel : public std::enable_shared_from_this<DQLyricRequestModel> {
public:
    static const QString InputErrorDomain;   // "com.kd.lyric" -1002: no title and no artist
    static const QString ServiceErrorDomain; // "com.dq.lyric" -1001: no site had a lyric; -1002: failed
    // (error, "") or (nullptr, lyric). On the main thread, except the empty-input error, which
    // comes before requestWithCompletion returns.
    using Completion = std::function<void(const DQError* error, const QString& lyric)>;

    // Keys "track" and "artist".
    explicit DQLyricRequestModel(const QVariantMap& reqParams);

    void requestWithCompletion(Completion completion);
    // Ends the running attempt; the completion then gets the cancellation error and no other
    // site is asked. Main thread only.
    void cancel();

    const QVariantMap& reqParams() const { return m_reqParams; }
    const QList<int>& retryIndexes() const { return m_retryIndexes; }

    // Why no lyric can be requested at all, in the user's words; none when a service is set.
    static std::optional<QString> unavailableReason();
    // What is wrong with a service address, in the user's words; none for an http or https
    // address with a host, or none at all.
    static std::optional<QString> serviceAddressProblem(const QString& address);
    // Keeps the address (trimmed) as the service's, used from the next request on; "" leaves
    // the service unset. An address that is not valid is refused.
    static bool setServiceAddress(const QString& address, DQError* error);
    // The four site names, from the settings; only the first three are ever asked.
    static QStringList requestServers();
    // Milliseconds, truncated to a multiple of 100.
    static QString getReportDuration(double seconds);

private:
    std::optional<QString> popRequestServer();
    // Whether the next position to try names a site, so that another attempt differs.
    bool nextSiteIsNamed() const;
    void requestWithServer(const std::optional<QString>& server, const Completion& completion);
    void attemptDidEnd(const QString& server, const platform::HttpReply& reply, const DQError* error,
                       const Completion& completion);

    QVariantMap m_reqParams;
    QList<int> m_retryIndexes{0, 1, 2};
    std::optional<platform::HttpClient::TransferId> m_dataTask;
    QElapsedTimer m_started;
    bool m_cancelled = false;
};

using DQLyricRequestModelPtr = std::shared_ptr<DQLyricRequestModel>;

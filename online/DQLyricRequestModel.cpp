#include "online/DQLyricRequestModel.h"

#include "DQBaseCore/Classes/DQReportCtlMgr.h"
#include "DQBaseCore/Classes/GlobalFun.h"
#include "platform/core/Dispatch.h"
#include "platform/core/UserDefaults.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

const QString DQLyricServiceAddressKey = QStringLiteral("LyricServiceAddressKey");
const QString DQLyricServiceSitesKey = QStringLiteral("LyricServiceSitesKey");
const QString DQLyricRequestModel::InputErrorDomain = QStringLiteral("com.kd.lyric");
const QString DQLyricRequestModel::ServiceErrorDomain = QStringLiteral("com.dq.lyric");

namespace {

constexpr qint64 kNoLyricCode = -1001;
constexpr qint64 kFailedCode = -1002;
const QString kPath = QStringLiteral("/phpLyricFetcher/core/searchlyric.php");

DQError lyricError(const QString& domain, qint64 code)
{
    return DQError{domain, code, QStringLiteral("The operation couldn't be completed. (%1 error %2.)").arg(domain).arg(code)};
}

// The lyric of an answer body, or "" when it carries none.
QString lyricOfBody(const QByteArray& body)
{
    const QJsonDocument document = QJsonDocument::fromJson(QString::fromUtf8(body).trimmed().toUtf8());
    return document.isObject() ? document.object().value(QLatin1String("lyric")).toString() : QString();
}

} // namespace

DQLyricRequestModel::DQLyricRequestModel(const QVariantMap& reqParams) : m_reqParams(reqParams) {}

std::optional<QString> DQLyricRequestModel::unavailableReason()
{
    const QString address = platform::UserDefaults::standard().stringForKey(DQLyricServiceAddressKey).trimmed();
    if (address.isEmpty())
        return QStringLiteral("No lyric service is configured. Enter its address in Preferences, Cloud Services.");
    return serviceAddressProblem(address);
}

std::optional<QString> DQLyricRequestModel::serviceAddressProblem(const QString& address)
{
    const QString trimmed = address.trimmed();
    const QUrl url(trimmed, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (trimmed.isEmpty()
        || (url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty()))
        return std::nullopt;
    return QStringLiteral("The lyric service's address must begin with http:// or https://.");
}

bool DQLyricRequestModel::setServiceAddress(const QString& address, DQError* error)
{
    if (const std::optional<QString> problem = serviceAddressProblem(address)) {
        DQSetError(error, ServiceErrorDomain, kFailedCode, *problem);
        return false;
    }
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    if (defaults.stringForKey(DQLyricServiceAddressKey) != address.trimmed()) {
        defaults.setString(DQLyricServiceAddressKey, address.trimmed());
        defaults.synchronize();
    }
    return true;
}

QStringList DQLyricRequestModel::requestServers()
{
    return platform::UserDefaults::standard().stringArrayForKey(DQLyricServiceSitesKey).mid(0, 4);
}

QString DQLyricRequestModel::getReportDuration(double seconds)
{
    const auto milliseconds = qint32(seconds * 1000);
    return QString::number(milliseconds / 100 * 100);
}

void DQLyricRequestModel::requestWithCompletion(Completion completion)
{
    const QString track = m_reqParams.value(QStringLiteral("track")).toString();
    const QString artist = m_reqParams.value(QStringLiteral("artist")).toString();
    if (track.isEmpty() && artist.isEmpty()) {
        const DQError error = lyricError(InputErrorDomain, kFailedCode);
        completion(&error, QString());
        return;
    }
    // Every attempt runs on the main thread, whichever thread starts the request.
    const auto self = shared_from_this();
    platform::Dispatch::mainAsync([self, completion] { self->requestWithServer(self->popRequestServer(), completion); });
}

bool DQLyricRequestModel::nextSiteIsNamed() const
{
    if (m_retryIndexes.isEmpty())
        return false;
    const QStringList servers = requestServers();
    const int index = m_retryIndexes.first();
    return index < servers.size() && !servers.at(index).trimmed().isEmpty();
}

std::optional<QString> DQLyricRequestModel::popRequestServer()
{
    if (m_retryIndexes.isEmpty())
        return std::nullopt;
    const int index = m_retryIndexes.takeFirst();
    const QStringList servers = requestServers();
    return index < servers.size() ? std::optional<QString>(servers.at(index)) : std::nullopt;
}

void DQLyricRequestModel::requestWithServer(const std::optional<QString>& server, const Completion& completion)
{
    if (m_cancelled) {
        const DQError error{platform::HttpClient::ErrorDomain, platform::HttpClient::Cancelled,
                            QStringLiteral("The request was cancelled.")};
        completion(&error, QString());
        return;
    }
    const QString site = server.value_or(QString());
    if (const std::optional<QString> reason = unavailableReason()) {
        // No service is configured: nothing leaves the machine.
        const DQError error{ServiceErrorDomain, kFailedCode, *reason};
        completion(&error, QString());
        return;
    }
    const QString address = platform::UserDefaults::standard().stringForKey(DQLyricServiceAddressKey).trimmed();
    QUrl url(address);
    // The address is asked as the user set it; one without a path gets the service's own.
    if (url.path().isEmpty() || url.path() == QLatin1String("/"))
        url.setPath(kPath);
    // Built by hand so that an empty value still goes out as "name=".
    QStringList query;
    for (const auto& [name, value] : {std::pair{QStringLiteral("server"), site},
                                      {QStringLiteral("artist"), m_reqParams.value(QStringLiteral("artist")).toString()},
                                      {QStringLiteral("track"), m_reqParams.value(QStringLiteral("track")).toString()}})
        query.append(name + QLatin1Char('=') + GlobalFun::encodedURLParameterString(value));
    url.setQuery(query.join(QLatin1Char('&')), QUrl::StrictMode);

    platform::HttpClient::Options options;
    options.headers = {{"Content-Type", "application/x-www-form-urlencoded"}, {"Accept", "application/json"}};
    DQReportCtlMgr::reportEventID(QStringLiteral("start_request_lyric"), QVariantMap{{QStringLiteral("server"), site}});
    m_started.start();
    const auto self = shared_from_this();
    m_dataTask = platform::HttpClient::get(url, options, [self, site, completion](const platform::HttpReply& reply,
                                                                                  const DQError* error) {
        self->m_dataTask.reset();
        self->attemptDidEnd(site, reply, error, completion);
    });
}

void DQLyricRequestModel::attemptDidEnd(const QString& server, const platform::HttpReply& reply, const DQError* error,
                                        const Completion& completion)
{
    const QVariantMap event{{QStringLiteral("server"), server},
                            {QStringLiteral("duration"), getReportDuration(double(m_started.elapsed()) / 1000.0)}};
    const bool answered = !error && reply.status >= 200 && reply.status <= 299;
    if (answered) {
        DQReportCtlMgr::reportEventID(QStringLiteral("complete_request_lyric"), event);
        const QString lyric = lyricOfBody(reply.body);
        if (!lyric.isEmpty()) {
            completion(nullptr, lyric);
            return;
        }
    } else {
        DQReportCtlMgr::reportEventID(QStringLiteral("failed_request_lyric"), event);
    }
    const bool mayRetry = !m_cancelled && nextSiteIsNamed();
    if (mayRetry) {
        requestWithServer(popRequestServer(), completion);
        return;
    }
    if (answered) {
        const DQError noLyric = lyricError(ServiceErrorDomain, kNoLyricCode);
        completion(&noLyric, QString());
    } else if (error) {
        completion(error, QString());
    } else {
        const DQError status = platform::HttpClient::statusError(reply.status);
        completion(&status, QString());
    }
}

void DQLyricRequestModel::cancel()
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    m_cancelled = true;
    if (m_dataTask)
        platform::HttpClient::cancel(*m_dataTask);
}

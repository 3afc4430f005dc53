/*
 * Keeps the experimental switch in the user defaults and refreshes it from a server.
 * getOnlineConfig throttles and hands over to doGetOnlineConfig, which sends a GET to the address
 * built by configRequestURL; a successful reply goes to parseResponseData, which stores the switch
 * through setExperimental and then calls the completion block. The reply arrives later through the
 * event loop, so a caller learns the outcome from the block or the change notification. The
 * edition must be set before the first request, because the initial type 0 sends none.
 */
#include "DQBaseCore/Classes/DQConfigManager.h"

#include "DQBaseCore/Classes/DQHtmlText.h"
#include "DQBaseCore/Classes/GlobalFun.h"
#include "platform/Bundle/Bundle.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "platform/core/DQLog.h"

#include <QDebug>
#include <QJsonObject>
#include <QStringDecoder>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

const QString DQExperimentalConfigDidChangeNotificatin = QStringLiteral("DQExperimentalConfigDidChangeNotificatin");
const QString DQExperimentalKey = QStringLiteral("ExperimentalKey");
const QString DQConfigServerURLKey = QStringLiteral("DQConfigServerURL");

namespace {
constexpr qint64 kThrottleMs = 60000;
constexpr qint64 kStoreEdition = 1;
} // namespace

DQConfigManager* DQConfigManager::sharedInstance()
{
    // Created on first use and never deleted, so the pointer stays valid until the process ends.
    static DQConfigManager* instance = new DQConfigManager;
    return instance;
}

DQConfigManager::DQConfigManager() = default;

QDateTime DQConfigManager::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTimeUtc();
}

void DQConfigManager::setClock(Clock clock)
{
    m_clock = std::move(clock);
}

void DQConfigManager::resetThrottle()
{
    m_lastRequestDate.reset();
}

bool DQConfigManager::experimental() const
{
    if (m_configType != kStoreEdition)
        return true;
    // With nothing stored yet the answer is false, so a fresh store edition starts without the
    // features.
    const QVariant stored = platform::UserDefaults::standard().objectForKey(DQExperimentalKey);
    return stored.isValid() && stored.toBool();
}

void DQConfigManager::setExperimental(bool experimental)
{
    // Read before the write; afterwards a store edition would compare the new value with itself
    // and post nothing.
    const bool old = this->experimental();
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    defaults.setBool(DQExperimentalKey, experimental);
    defaults.synchronize();
    if (old != experimental)
        platform::NotificationCenter::defaultCenter().post(DQExperimentalConfigDidChangeNotificatin);
}

void DQConfigManager::getOnlineConfig()
{
    const QDateTime current = now();
    // A clock that went backwards also counts as less than a minute.
    if (m_lastRequestDate && m_lastRequestDate->msecsTo(current) < kThrottleMs) {
        qCDebug(DQLog).noquote() << QStringLiteral("重复上报，直接返回");
        return;
    }
    doGetOnlineConfig();
    // The time counts even when no request was sent or it fails later. After a call at 0 ms, one
    // at 59999 ms is dropped and one at 60000 ms passes.
    m_lastRequestDate = current;
}

std::optional<QUrl> DQConfigManager::configRequestURL() const
{
    const QString server = platform::UserDefaults::standard().stringForKey(DQConfigServerURLKey).trimmed();
    QUrl url(server, QUrl::StrictMode);
    // A bare host name parses as a valid relative path, so the host and scheme need their own
    // checks.
    if (server.isEmpty() || !url.isValid() || url.host().isEmpty()
        || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
        return std::nullopt;
    const platform::Bundle& bundle = platform::Bundle::mainBundle();
    const QString query = QStringLiteral("appver=%1&appid=%2&sysver=%3&appstore=%4")
                              .arg(GlobalFun::encodedURLParameterString(
                                       bundle.objectForInfoDictionaryKey(platform::BundleShortVersionKey).toString()),
                                   GlobalFun::encodedURLParameterString(bundle.bundleIdentifier()),
                                   GlobalFun::encodedURLParameterString(GlobalFun::getSystemVersionString()))
                              .arg(1);
    // A path or query in the stored setting is replaced here and on the next line.
    url.setPath(QStringLiteral("/common_task/getconfig.php"));
    url.setQuery(query, QUrl::StrictMode);
    return url;
}

void DQConfigManager::doGetOnlineConfig()
{
    if (m_configType != kStoreEdition) {
        qCDebug(DQLog).noquote() << QStringLiteral("非 appstore 版本，不请求在线配置");
        return;
    }
    const std::optional<QUrl> url = configRequestURL();
    if (!url) {
        qCDebug(DQLog).noquote() << "no configuration server is set, the online configuration is not requested";
        return;
    }
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    QNetworkReply* reply = m_network->get(QNetworkRequest(*url));
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        // A failed request leaves the stored switch as it was and does not call the completion
        // block.
        if (reply->error() != QNetworkReply::NoError) {
            qCDebug(DQLog).noquote() << "doGetOnlineConfig error :" << reply->errorString();
            return;
        }
        parseResponseData(reply->readAll());
    });
}

void DQConfigManager::parseResponseData(const std::optional<QByteArray>& data)
{
    if (!data)
        return;
    std::optional<QJsonDocument> parsed;
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(*data);
    // Bytes that are not valid UTF-8 leave parsed empty, just as malformed JSON does.
    if (!utf8.hasError()) {
        QJsonParseError error{};
        QJsonDocument doc = QJsonDocument::fromJson(DQHtmlText::stringByStrippingHTML(text).toUtf8(), &error);
        if (error.error == QJsonParseError::NoError)
            parsed = doc;
    }
    // toVariant lets numbers and strings serve as booleans: 1 gives true, 0 and "false" give
    // false. In the store edition an unreadable answer, or one without the key, turns the switch
    // off.
    if (parsed && parsed->isObject() && parsed->object().contains(DQExperimentalKey))
        setExperimental(parsed->object().value(DQExperimentalKey).toVariant().toBool());
    else
        setExperimental(m_configType != kStoreEdition);
    // Runs after the switch is stored, so the block can already read the new value.
    if (m_completionBlock)
        m_completionBlock(parsed);
}

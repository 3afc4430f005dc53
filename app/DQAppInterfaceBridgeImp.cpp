/*
 * Passes usage events on to the shared analytics client and reads two product addresses from the
 * user defaults at each call; nothing is cached here, so a changed setting shows at the next read.
 */
#include "app/DQAppInterfaceBridgeImp.h"

#include "platform/Analytics/Analytics.h"
#include "platform/core/UserDefaults.h"

const QString DQAppStoreURLKey = QStringLiteral("DQAppStoreURLKey");
const QString DQWebPortalURLKey = QStringLiteral("DQWebPortalURLKey");

void DQAppInterfaceBridgeImp::reportWithIdentifier(const QString& identifier, const std::optional<QVariantMap>& params)
{
    platform::Analytics::sharedInstance().trackEvent(identifier, params);
}

QString DQAppInterfaceBridgeImp::getAppMacAppstoreUrl() const
{
    return platform::UserDefaults::standard().stringForKey(DQAppStoreURLKey);
}

QString DQAppInterfaceBridgeImp::getWebPortalUrl() const
{
    return platform::UserDefaults::standard().stringForKey(DQWebPortalURLKey);
}

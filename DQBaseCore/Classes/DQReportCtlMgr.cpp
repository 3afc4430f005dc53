/*
 * Passes usage events to the installed bridge and opens the contact page in the browser; both do
 * nothing when their target is not configured.
 */
#include "DQBaseCore/Classes/DQReportCtlMgr.h"

#include "DQBaseCore/Classes/DQWebSite.h"
#include "DQInterfaceConfig/DQInterfaceConfig.h"
#include "platform/Workspace/Workspace.h"
#include "platform/core/DQLog.h"

#include <QDebug>

void DQReportCtlMgr::reportEventID(const QString& eventID, const std::optional<QVariantMap>& params)
{
    // The local reference keeps the bridge alive for the whole call.
    const DQInterfaceBridgePtr bridge = DQInterfaceConfig::getBridge();
    if (!bridge)
        return;
    // A bridge may have no report interface, hence the second check.
    if (DQInterfaceReport* report = bridge->reportInterface())
        report->reportWithIdentifier(eventID, params);
}

void DQReportCtlMgr::showFeedBackWindow()
{
    // The path is appended to the configured site address, including any folder that address has.
    const std::optional<QUrl> url = DQWebSite::urlWithPath(QStringLiteral("/index.php/contact/"));
    if (!url) {
        qCDebug(DQLog).noquote() << "no web site is set, the contact page cannot be opened";
        return;
    }
    platform::Workspace::openURL(*url);
}

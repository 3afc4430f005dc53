#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

// The one entry for usage events; they go to the bridge the application installed.
class DQReportCtlMgr {
public:
    DQReportCtlMgr() = delete;

    // Without a bridge, or a bridge that reports nothing, the event is dropped.
    static void reportEventID(const QString& eventID, const std::optional<QVariantMap>& params);

    // Opens the maker's contact page; nothing is opened while no web site is set.
    static void showFeedBackWindow();
};

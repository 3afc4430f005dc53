#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// The maker's web site, a setting (DQWebSiteURLKey) that is empty unless the user or the
// distribution sets it.
class DQWebSite {
public:
    DQWebSite() = delete;

    // The page at the path, or nothing while no http(s) address is set.
    static std::optional<QUrl> urlWithPath(const QString& path);
};

extern const QString DQWebSiteURLKey;

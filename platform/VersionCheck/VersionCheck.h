#pragma once

#include <QString>

#include <mutex>

namespace platform {

// The version-check and rating-prompt component. There is no store to ask for a newer
// version or a rating, so it only keeps the identifier the application hands it at launch.
// Its shared object is made on first use, never when the library loads.
class VersionCheck {
public:
    static VersionCheck& sharedInstance();

    void setAppBundleIdentifier(const QString& bundleIdentifier);
    QString appBundleIdentifier() const;

private:
    VersionCheck() = default;

    mutable std::mutex m_mutex;
    QString m_bundleIdentifier;
};

} // namespace platform

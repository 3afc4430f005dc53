/*
 * Holds one bundle identifier in a process-wide object; setter and getter lock the same mutex, and
 * the getter returns a copy.
 */
#include "platform/VersionCheck/VersionCheck.h"

namespace platform {

VersionCheck& VersionCheck::sharedInstance()
{
    static VersionCheck check;
    return check;
}

void VersionCheck::setAppBundleIdentifier(const QString& bundleIdentifier)
{
    std::lock_guard lock(m_mutex);
    m_bundleIdentifier = bundleIdentifier;
}

QString VersionCheck::appBundleIdentifier() const
{
    std::lock_guard lock(m_mutex);
    return m_bundleIdentifier;
}

} // namespace platform

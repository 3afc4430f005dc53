/*
 * Serves facts about the application from one map, filled from build macros when mainBundle() is
 * first called. The mutex covers each read and write of the map, so threads may share the
 * instance. The folder of the executable is not in the map; Qt is asked for it.
 */
#include "platform/Bundle/Bundle.h"

#include <QCoreApplication>

namespace platform {

const QString BundleShortVersionKey = QStringLiteral("CFBundleShortVersionString");
const QString BundleVersionKey = QStringLiteral("CFBundleVersion");
const QString BundleIdentifierKey = QStringLiteral("CFBundleIdentifier");

Bundle& Bundle::mainBundle()
{
    // Built at the first call, which must come after the key constants above are set, as the
    // constructor reads them.
    static Bundle bundle;
    return bundle;
}

Bundle::Bundle()
    : m_info{{BundleShortVersionKey, QStringLiteral(ORRELBY_BUNDLE_VERSION)},
             {BundleVersionKey, QStringLiteral(ORRELBY_BUNDLE_BUILD)},
             {BundleIdentifierKey, QStringLiteral(ORRELBY_BUNDLE_IDENTIFIER)}}
{
}

QVariant Bundle::objectForInfoDictionaryKey(const QString& key) const
{
    std::lock_guard lock(m_mutex);
    return m_info.value(key);
}

void Bundle::setInfoValue(const QString& key, const QVariant& value)
{
    std::lock_guard lock(m_mutex);
    if (value.isValid())
        m_info.insert(key, value);
    else
        m_info.remove(key);
}

QString Bundle::bundleIdentifier() const
{
    // The getter takes m_mutex, which is not recursive, so this must not run with the lock held.
    return objectForInfoDictionaryKey(BundleIdentifierKey).toString();
}

QString Bundle::bundlePath() const
{
    return QCoreApplication::applicationDirPath();
}

} // namespace platform

#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <mutex>

namespace platform {

// The application's own facts (version, build, identifier), keyed as the information
// dictionary of an application bundle: "CFBundleShortVersionString", "CFBundleVersion",
// "CFBundleIdentifier". The values come from the build; the application or a test may
// change them.
class Bundle {
public:
    static Bundle& mainBundle();

    QVariant objectForInfoDictionaryKey(const QString& key) const; // invalid when absent
    void setInfoValue(const QString& key, const QVariant& value);  // an invalid value removes the key
    QString bundleIdentifier() const;
    QString bundlePath() const; // the folder of the executable

private:
    Bundle();

    mutable std::mutex m_mutex;
    QVariantMap m_info;
};

extern const QString BundleShortVersionKey;
extern const QString BundleVersionKey;
extern const QString BundleIdentifierKey;

} // namespace platform

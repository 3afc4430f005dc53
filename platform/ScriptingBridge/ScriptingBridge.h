#pragma once

#include <QString>

namespace platform {

// Remote control of other applications by bundle identifier. No application on this
// system takes such requests, so every one reports itself as not running.
class ScriptingBridge {
public:
    static bool isApplicationRunning(const QString& bundleIdentifier);
    static bool isApplicationAvailable(const QString& bundleIdentifier);
};

} // namespace platform

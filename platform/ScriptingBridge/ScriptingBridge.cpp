/*
 * Answers false to both questions for any bundle identifier, without querying the system.
 */
#include "platform/ScriptingBridge/ScriptingBridge.h"

namespace platform {

bool ScriptingBridge::isApplicationRunning(const QString&)
{
    return false;
}

bool ScriptingBridge::isApplicationAvailable(const QString&)
{
    return false;
}

} // namespace platform

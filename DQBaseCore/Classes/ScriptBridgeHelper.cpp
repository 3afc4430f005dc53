/*
 * Answers requests to add a file to a music library, to sleep and to shut down by refusing them:
 * every path returns false and passes an error to DQSetError. The domain is shared, and the code
 * tells the two failures apart: 1 when neither player is available, 2 when the action itself is
 * not carried out.
 */
#include "DQBaseCore/Classes/ScriptBridgeHelper.h"

#include "platform/ScriptingBridge/ScriptingBridge.h"
#include "platform/core/DQLog.h"

#include <QDebug>

const QString DQScriptBridgeErrorDomain = QStringLiteral("DQScriptBridgeErrorDomain");

namespace {
enum : qint64 { kNoMusicApplication = 1, kNotSupported = 2 };

const QString kITunes = QStringLiteral("com.apple.iTunes");
const QString kMusic = QStringLiteral("com.apple.Music");

bool notSupported(const char* what, DQError* error)
{
    DQSetError(error, DQScriptBridgeErrorDomain, kNotSupported,
               QStringLiteral("%1 is not supported on this system.").arg(QLatin1String(what)));
    return false;
}
} // namespace

bool ScriptBridgeHelper::syncItunesLibrary(const QString&, const QString& originFile, DQError* error)
{
    // kMusic is taken here without a check, so the test below is what decides whether there is a
    // player at all. The playlist name is ignored, and finding a player only changes which error
    // the caller gets.
    const QString player = platform::ScriptingBridge::isApplicationAvailable(kITunes) ? kITunes : kMusic;
    if (!platform::ScriptingBridge::isApplicationAvailable(player)) {
        qCDebug(DQLog).noquote() << "could not find iTunes library";
        DQSetError(error, DQScriptBridgeErrorDomain, kNoMusicApplication,
                   QStringLiteral("No music player can take \"%1\" into its library on this system.").arg(originFile));
        return false;
    }
    return notSupported("Adding to the music library", error);
}

bool ScriptBridgeHelper::tellFinderToSleep(DQError* error)
{
    return notSupported("Putting the computer to sleep", error);
}

bool ScriptBridgeHelper::tellFinderToShutup(DQError* error)
{
    return notSupported("Shutting the computer down", error);
}

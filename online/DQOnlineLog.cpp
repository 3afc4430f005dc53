#include "online/DQOnlineLog.h"

#include "platform/core/DQLog.h"

const QLoggingCategory& lcOnline()
{
    // Speaks with the rest of the program's lines, when ORRELBY_DEBUG asks for them.
    static const QLoggingCategory category("orrelby.online",
                                           DQLogWantsDebug(qgetenv("ORRELBY_DEBUG")) ? QtDebugMsg : QtInfoMsg);
    return category;
}

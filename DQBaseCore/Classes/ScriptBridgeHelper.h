#pragma once

#include "platform/core/DQError.h"

#include <QString>

// Requests to the music player and the file manager through the scripting bridge.
class ScriptBridgeHelper {
public:
    ScriptBridgeHelper() = delete;

    // Adds the file to the music player's library, and to the named playlist when a name is
    // given. Answers false with an error when no music player takes the request.
    static bool syncItunesLibrary(const QString& playlistName, const QString& originFile, DQError* error);

    // Never carried out: the machine is not put to sleep or shut down, nothing is deleted.
    static bool tellFinderToSleep(DQError* error = nullptr);
    static bool tellFinderToShutup(DQError* error = nullptr);
};

extern const QString DQScriptBridgeErrorDomain;

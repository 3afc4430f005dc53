#pragma once

#include "platform/core/DQError.h"

#include <QString>

namespace platform {

// Secrets of the user (service keys): kept in the desktop keyring where one answers, else in
// a file of their own that only the user can read. Never logged. Main thread only.
class SecretStore {
public:
    // Empty when no secret of that name is kept.
    static QString readSecret(const QString& name);
    static bool writeSecret(const QString& name, const QString& value, DQError* error);
    // Where the secrets go when no keyring answers: $XDG_CONFIG_HOME/Orrelby/secrets.
    static QString fallbackDirectory();
};

} // namespace platform

#pragma once

#include <QString>

#include <optional>

#include <sys/types.h>

// The user's entry in the password database.
class DQPasswordEntry {
public:
    DQPasswordEntry() = delete;

    // The home folder of the entry, or nothing when the user has no entry.
    static std::optional<QString> homeDirectoryOfUser(uid_t uid);

    // The entry's home folder; without an entry (common in containers) $HOME, then Qt's home.
    static QString homeDirectoryForUser(uid_t uid);
};

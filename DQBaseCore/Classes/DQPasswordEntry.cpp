/*
 * Looks up a home folder with getpwuid_r and falls back to the environment when that gives none.
 */
#include "DQBaseCore/Classes/DQPasswordEntry.h"

#include <QDir>

#include <cerrno>

#include <pwd.h>
#include <unistd.h>

#include <vector>

std::optional<QString> DQPasswordEntry::homeDirectoryOfUser(uid_t uid)
{
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf may answer -1 for "no fixed limit"; the loop below doubles the buffer while it is
    // too small.
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry {};
    passwd* found = nullptr;
    while (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == ERANGE)
        buffer.resize(buffer.size() * 2);
    if (!found || !found->pw_dir || !*found->pw_dir)
        return std::nullopt;
    // pw_dir points into buffer, so the text is copied out before returning.
    return QString::fromUtf8(found->pw_dir);
}

QString DQPasswordEntry::homeDirectoryForUser(uid_t uid)
{
    if (std::optional<QString> home = homeDirectoryOfUser(uid))
        return *home;
    const QString env = qEnvironmentVariable("HOME");
    return env.isEmpty() ? QDir::homePath() : env;
}

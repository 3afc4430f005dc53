#include "DQBaseCore/Classes/DQDirectoryWalker.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <optional>

#include <sys/stat.h>

namespace {
std::optional<std::pair<dev_t, ino_t>> identityOf(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return std::make_pair(info.st_dev, info.st_ino);
}
} // namespace

bool DQDirectoryWalker::walk(const QString& directory, const Visitor& visitor)
{
    std::vector<Identity> ancestors;
    return walkFolder(directory, visitor, ancestors);
}

bool DQDirectoryWalker::walkFolder(const QString& directory, const Visitor& visitor, std::vector<Identity>& ancestors)
{
    const std::optional<Identity> self = identityOf(directory);
    if (!self || std::find(ancestors.begin(), ancestors.end(), *self) != ancestors.end())
        return false;
    ancestors.push_back(*self);
    const QDir dir(directory);
    const QStringList names = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                            QDir::Unsorted);
    bool stopped = false;
    for (const QString& name : names) {
        const QFileInfo item(dir.filePath(name));
        if (!item.exists())
            continue;
        stopped = item.isDir() ? walkFolder(item.filePath(), visitor, ancestors) : visitor(item);
        if (stopped)
            break;
    }
    ancestors.pop_back();
    return stopped;
}

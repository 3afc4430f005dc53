#include "DQBaseCore/Classes/DQDirectoryWalker.h"

#include <QCollator>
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

// As file managers list names: numbers by their value ("2 x" before "10 x"), letter case
// aside. One fixed locale makes it the same whatever the machine's language (the C locale
// compares characters only); names that compare equal fall back to their characters, so the
// order is always the same.
void sortNaturally(QStringList& names)
{
    QCollator collator{QLocale(QLocale::English, QLocale::UnitedStates)};
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(names.begin(), names.end(), [&collator](const QString& one, const QString& other) {
        const int order = collator.compare(one, other);
        return order != 0 ? order < 0 : one < other;
    });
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
    QStringList names
        = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    sortNaturally(names);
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

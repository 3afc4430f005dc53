#pragma once

#include <QFileInfo>
#include <QString>

#include <functional>
#include <utility>
#include <vector>

#include <sys/types.h>

// Walks a folder tree depth-first, each folder's items (files and folders alike) in natural
// name order ("2 x" before "10 x", in any letter case), following links to folders. A folder that is already being
// walked further up (a link back up) is skipped, so the walk always ends.
class DQDirectoryWalker {
public:
    // Answer true to stop the walk.
    using Visitor = std::function<bool(const QFileInfo& file)>;

    // Calls the visitor for every item that exists and is not a folder; answers whether the
    // visitor stopped the walk.
    static bool walk(const QString& directory, const Visitor& visitor);

private:
    using Identity = std::pair<dev_t, ino_t>;
    static bool walkFolder(const QString& directory, const Visitor& visitor, std::vector<Identity>& ancestors);
};

#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace platform {

// A remembered grant to a file or folder. There is no sandbox here, so the data only
// records which file was meant: its absolute path with the device and inode it had.
class Bookmark {
public:
    // Empty when nothing exists at the path.
    static QByteArray dataForPath(const QString& path);

    // The path the data names, or nothing when the data is not a bookmark or nothing
    // exists there any more. isStale is set when the path now names another file.
    static std::optional<QString> resolve(const QByteArray& data, bool* isStale);

    // Access needs no grant on this system; kept so callers read as on any other.
    static bool startAccessing(const QString& path);
};

} // namespace platform

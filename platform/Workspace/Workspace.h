#pragma once

#include <QString>
#include <QUrl>

#include <functional>


namespace platform {

// Opens addresses in the user's programs and shows files in the file manager.
class Workspace {
public:
    using UrlHandler = std::function<bool(const QUrl&)>;

    // Hands the address to the desktop (browser, mail program, file manager).
    static bool openURL(const QUrl& url);

    // Selects the file in the file manager through org.freedesktop.FileManager1; without
    // that service, or when it refuses, the file's folder is opened instead.
    static void revealInFileManager(const QString& path);

    // Replaces the desktop for openURL (tests); an empty handler restores it.
    static void setUrlHandler(UrlHandler handler);

    // Asks the desktop (xdg-mime, run without a shell) whether a program is registered for
    // the address scheme; answer runs later on the calling thread's event loop. Opening an
    // address cannot tell: the opener starts, and so reports success, whatever it finds.
    static void canOpenScheme(const QString& scheme, std::function<void(bool)> answer);
};

} // namespace platform

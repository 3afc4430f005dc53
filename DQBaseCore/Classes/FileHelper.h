#pragma once

#include <QString>

#include <optional>

// Files, folders, the user's standard folders, sizes and a recursive search.
class FileHelper {
public:
    FileHelper() = delete;

    static bool fileExistsWithPath(const QString& path);
    static bool directoryExistsWithPath(const QString& path);
    static bool createFileWithPath(const QString& path);
    static bool deleteFileWithPath(const QString& path);
    static bool deleteDirectoryWithPath(const QString& path);
    static bool createDirectoryWithPath(const QString& path);
    static bool checkAndCreateFileAtPath(const QString& path, bool iCloud);

    static QString getDocumentsPath();
    static QString getLibraryPath();
    static QString getAppPath();
    static QString getADImagesPath();
    static QString getLangConfigPath();
    static QString dataDirectory();
    static QString getDownloadListFile();
    static QString getDownloadMediaDirectory();
    static QString getDownloadTempDirectory();
    static QString getTemporaryPath();
    static QString getPlistPath();

    static quint64 getFileSizeWithPath(const QString& path);
    static quint64 getFileSystemFreeSize();
    static bool isDiskFull();
    static bool isDiskFull(quint64 freeBytes); // whether that much free space counts as full
    static constexpr quint64 kDiskFullBytes = 587202560;

    // An existing target is never replaced; a move across file systems copies, then removes.
    static bool moveFile(const QString& path, const QString& ToNewFile);
    static bool copyFile(const QString& path, const QString& ToNewFile);

    // The first file of that exact name, depth-first in listing order.
    static std::optional<QString> findFile(const QString& folder, const QString& fileName);
};

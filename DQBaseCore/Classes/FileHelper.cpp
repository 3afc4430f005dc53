/*
 * Wraps Qt's file calls for the rest of the program and builds the paths of its standard folders.
 * Moving and copying share copyItem and removeItem, which treat a symbolic link as an item of its
 * own, and findFile runs on DQDirectoryWalker. Failures come back as false, 0 or an empty
 * optional.
 */
#include "DQBaseCore/Classes/FileHelper.h"

#include "DQBaseCore/Classes/DQDirectoryWalker.h"
#include "platform/core/UserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>

namespace {
QString firstLocation(QStandardPaths::StandardLocation location)
{
    // value(0) gives an empty string when the system reports no such location.
    return QStandardPaths::standardLocations(location).value(0);
}

// Copies a file, link or whole folder tree. It stops at the first failure and leaves what it has
// already written, which the callers remove.
bool copyItem(const QString& from, const QString& to)
{
    const QFileInfo source(from);
    if (!source.exists() || QFileInfo::exists(to))
        return false;
    // Links are recreated, not followed, so a link back to a parent folder cannot cause endless
    // recursion.
    if (!source.isDir() || source.isSymLink())
        return source.isSymLink() ? QFile::link(source.symLinkTarget(), to) : QFile::copy(from, to);
    if (!QDir().mkdir(to))
        return false;
    const QDir dir(from);
    for (const QString& name : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (!copyItem(dir.filePath(name), QDir(to).filePath(name)))
            return false;
    }
    return true;
}

bool removeItem(const QString& path)
{
    const QFileInfo info(path);
    // For a link to a folder only the link is removed; the folder's contents stay.
    if (info.isDir() && !info.isSymLink())
        return QDir(path).removeRecursively();
    return QFile::remove(path);
}
} // namespace

bool FileHelper::fileExistsWithPath(const QString& path)
{
    return QFileInfo::exists(path);
}

bool FileHelper::directoryExistsWithPath(const QString& path)
{
    return QFileInfo(path).isDir();
}

bool FileHelper::createFileWithPath(const QString& path)
{
    QFile file(path);
    // An existing file is emptied. The parent folder must already exist, as open does not create
    // it.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate);
}

bool FileHelper::deleteFileWithPath(const QString& path)
{
    const QFileInfo info(path);
    // exists() follows links, so a link whose target is gone needs the second test to be
    // deletable.
    if (!info.exists() && !info.isSymLink())
        return false;
    return removeItem(path);
}

bool FileHelper::deleteDirectoryWithPath(const QString& path)
{
    // Files and folders take the same route, so this also deletes a plain file.
    return deleteFileWithPath(path);
}

bool FileHelper::createDirectoryWithPath(const QString& path)
{
    return !path.isEmpty() && QDir().mkpath(path);
}

bool FileHelper::checkAndCreateFileAtPath(const QString& path, bool)
{
    // A missing path is created as a folder, parents included; the flag has no effect.
    return fileExistsWithPath(path) || createDirectoryWithPath(path);
}

QString FileHelper::getDocumentsPath()
{
    return firstLocation(QStandardPaths::DocumentsLocation);
}

QString FileHelper::getLibraryPath()
{
    return firstLocation(QStandardPaths::GenericDataLocation);
}

QString FileHelper::getAppPath()
{
    return QCoreApplication::applicationDirPath();
}

QString FileHelper::getADImagesPath()
{
    return getLibraryPath() + QStringLiteral("/Caches/AdImages");
}

QString FileHelper::getLangConfigPath()
{
    const QString folder = getLibraryPath() + QStringLiteral("/Caches/lang");
    // The folder is created on each call so that a writer can open the file; lang.dat itself is
    // not created.
    createDirectoryWithPath(folder);
    return folder + QStringLiteral("/lang.dat");
}

QString FileHelper::dataDirectory()
{
    // The download list, media and temp paths all hang off this folder, so a change here moves the
    // three together.
    return getDocumentsPath();
}

QString FileHelper::getDownloadListFile()
{
    return QDir(dataDirectory()).filePath(QStringLiteral("downloadlist"));
}

QString FileHelper::getDownloadMediaDirectory()
{
    return QDir(dataDirectory()).filePath(QStringLiteral("Caches/Media"));
}

QString FileHelper::getDownloadTempDirectory()
{
    return QDir(dataDirectory()).filePath(QStringLiteral("Caches/Temp"));
}

QString FileHelper::getTemporaryPath()
{
    return QDir::tempPath();
}

QString FileHelper::getPlistPath()
{
    return platform::UserDefaults::standardStorePath();
}

quint64 FileHelper::getFileSizeWithPath(const QString& path)
{
    const QFileInfo info(path);
    // 0 means either a missing or an empty file.
    return info.exists() ? static_cast<quint64>(info.size()) : 0;
}

quint64 FileHelper::getFileSystemFreeSize()
{
    const qint64 free = QStorageInfo(QDir::homePath()).bytesAvailable();
    // An unreadable volume reports a negative number, which becomes 0 and so counts as full in
    // isDiskFull.
    return free > 0 ? static_cast<quint64>(free) : 0;
}

bool FileHelper::isDiskFull()
{
    return isDiskFull(getFileSystemFreeSize());
}

bool FileHelper::isDiskFull(quint64 freeBytes)
{
    // The limit equals 560 MiB; exactly that much free space is not yet full.
    return freeBytes < kDiskFullBytes;
}

bool FileHelper::moveFile(const QString& path, const QString& ToNewFile)
{
    const QFileInfo source(path);
    if ((!source.exists() && !source.isSymLink()) || QFileInfo::exists(ToNewFile))
        return false;
    if (QDir().rename(path, ToNewFile))
        return true;
    // Another file system: the source goes only once the copy is complete.
    if (!copyItem(path, ToNewFile)) {
        // The target did not exist at the check above, so this clears only the partial copy; the
        // source is still whole.
        removeItem(ToNewFile);
        return false;
    }
    return removeItem(path);
}

bool FileHelper::copyFile(const QString& path, const QString& ToNewFile)
{
    // Checked here as well as in copyItem, because the cleanup below would otherwise delete a
    // target that was there before.
    if (QFileInfo::exists(ToNewFile))
        return false;
    if (copyItem(path, ToNewFile))
        return true;
    removeItem(ToNewFile);
    return false;
}

std::optional<QString> FileHelper::findFile(const QString& folder, const QString& fileName)
{
    std::optional<QString> found;
    DQDirectoryWalker::walk(folder, [&](const QFileInfo& file) {
        // The comparison is case-sensitive, and a folder of that name is not found, since the
        // walker passes only non-folders to the visitor.
        if (file.fileName() != fileName)
            return false;
        found = file.filePath();
        return true;
    });
    return found;
}

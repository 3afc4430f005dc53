/*
 * Gives one audio file its new name, moving it to another folder if asked, and words the messages
 * for a whole batch. The built name is first turned into a destination path, creating subfolders
 * on the way, then adjusted to a free name, and finally the file is moved. The move prefers a
 * single rename call and falls back to a verified copy where that call cannot do the job. Errors
 * travel as text through a pointer into the outcome, and a failed step returns before the source
 * has been removed.
 */
#include "library/DQRenameJob.h"

#include "DQBaseCore/Classes/GlobalFun.h"
#include "library/DQTokenPattern.h"
#include "platform/core/DQLocalizedString.h"
#include "platform/core/DQLog.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>
#include <fcntl.h>

namespace {

constexpr qsizetype kMaxReportedNames = 5;

// What stands for a name that would be only dots, which would hide the file.
const QString kPlaceholder = QStringLiteral("_");

// Empty parts come from leading, doubled or trailing slashes, and ".." would lead out of the
// chosen folder.
bool isUsablePart(const QString& part)
{
    return !part.isEmpty() && part != QLatin1String(".") && part != QLatin1String("..");
}

// A NUL would cut the path short at the system call, and the other control characters make
// names nobody can type: each becomes the placeholder.
QString withoutControlCharacters(QString part)
{
    for (QChar& c : part) {
        if (c.category() == QChar::Other_Control)
            c = kPlaceholder.front();
    }
    return part;
}

// Also true for an empty text, which the caller relies on: ".mp3" without its suffix is empty and
// must count as having no real name.
bool isOnlyDots(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c == u'.'; });
}

// Reads the file as a stream rather than loading it whole. The result is empty when opening or
// reading fails, and size is left untouched if the file cannot be opened.
QByteArray digestOf(const QString& path, qint64* size)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    *size = file.size();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    return hash.addData(&file) ? hash.result() : QByteArray();
}

bool sameContent(const QString& a, const QString& b)
{
    // The starting sizes differ on purpose, so two files that cannot be opened never compare as
    // equal. The test for an empty digest covers reads that fail after opening.
    qint64 sizeA = -1;
    qint64 sizeB = -2;
    const QByteArray digestA = digestOf(a, &sizeA);
    const QByteArray digestB = digestOf(b, &sizeB);
    return !digestA.isEmpty() && sizeA == sizeB && digestA == digestB;
}

} // namespace

QString DQRenameJob::noNameError()
{
    return DQLocalizedString(QStringLiteral("The pattern gives this file no name."));
}

// Slashes in the built name become subfolders. "Artist/../Album/Song" with extension "mp3" skips
// the ".." part and gives Artist/Album/Song.mp3 below the folder. An empty result means failure,
// with the reason in error.
QString DQRenameJob::destinationPath(const QString& folder, const QString& builtName, const QString& extension,
                                     QString* error)
{
    QStringList parts = withoutControlCharacters(builtName).split(QLatin1Char('/'));
    QString name = parts.takeLast();
    // Checked before any folder is made. A name ending in a slash, such as "Album/", has an empty
    // last part and fails here instead of becoming a file called Album.
    if (!isUsablePart(name)) {
        *error = noNameError();
        return QString();
    }
    const QString suffix = QLatin1Char('.') + extension;
    // Catches names with nothing but dots before the extension: both ".mp3" and "..mp3" become
    // "_.mp3".
    if (!extension.isEmpty() && name.endsWith(suffix) && isOnlyDots(QStringView(name).chopped(suffix.size())))
        name = kPlaceholder + suffix;
    QString deepest = folder;
    for (const QString& part : std::as_const(parts)) {
        if (!isUsablePart(part))
            continue;
        // Going one level at a time lets the error name the folder that failed. Levels made before
        // it are left in place.
        deepest = QDir(deepest).filePath(part);
        if (!GlobalFun::MakeSureFolderExsist(deepest)) {
            *error = QStringLiteral("The folder %1 could not be made.").arg(deepest);
            return QString();
        }
    }
    QString path = QDir(deepest).filePath(name);
    // Only the text after the last dot is compared, and case matters: "Song.live" becomes
    // "Song.live.mp3", "Song.mp3" stays as it is, and "Song.MP3" becomes "Song.MP3.mp3".
    if (!extension.isEmpty() && QFileInfo(path).suffix() != extension)
        path += QLatin1Char('.') + extension;
    return path;
}

// The kind is set only on the three good ends: kept, unchanged and moved. On failure it keeps its
// initial value and the error text tells why.
DQRenameJob::Outcome DQRenameJob::renameOne(const Item& item, const QString& outputFolder)
{
    Outcome outcome;
    // An empty new name is no error: the file keeps its path, and no folder is looked up or
    // created for it.
    if (item.newName.isEmpty()) {
        outcome.kind = Outcome::Kept;
        outcome.target = item.sourcePath;
        return outcome;
    }
    const QFileInfo source(item.sourcePath);
    const QString folder = outputFolder.isEmpty() ? source.absolutePath() : outputFolder;
    const QString extension = DQTokenPattern::extension(source.fileName());
    const QString destination = destinationPath(folder, item.newName, extension, &outcome.error);
    if (destination.isEmpty())
        return outcome;
    outcome.folder = QFileInfo(destination).absolutePath();
    qCDebug(DQLog).noquote() << QStringLiteral("[RENAME] destPath:%1").arg(destination);
    // A file that already has the name it would get stays where it is.
    if (QFileInfo(destination).absoluteFilePath() == source.absoluteFilePath()) {
        outcome.kind = Outcome::Unchanged;
        outcome.target = item.sourcePath;
        return outcome;
    }
    // Reached only when the destination differs from the source, so the file's own presence cannot
    // be taken for a name clash.
    const QString target = GlobalFun::makeSureFullPathIdentical(destination, extension);
    if (!moveFile(item.sourcePath, target, &outcome.error)) {
        qCDebug(DQLog).noquote() << QStringLiteral("[RENAME]copy audio file error : %1").arg(outcome.error);
        return outcome;
    }
    outcome.kind = Outcome::Moved;
    outcome.target = target;
    return outcome;
}

bool DQRenameJob::moveFile(const QString& source, const QString& target, QString* error)
{
    const QByteArray from = QFile::encodeName(source);
    const QByteArray to = QFile::encodeName(target);
    // No-replace: a file that took the free name meanwhile is never overwritten.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    // Saved at once, since later calls may overwrite errno.
    const int code = errno;
    // EXDEV means that source and target lie on different file systems; the other codes can mean
    // that the kernel or file system lacks the no-replace rename. Copying can still work in these
    // cases. Anything else, such as a target that exists by now, is reported as it is.
    if (code == EXDEV || code == EINVAL || code == ENOSYS || code == EOPNOTSUPP)
        return copyThenRemove(source, target, error);
    *error = QString::fromLocal8Bit(std::strerror(code));
    return false;
}

bool DQRenameJob::copyThenRemove(const QString& source, const QString& target, QString* error)
{
    QFile input(source);
    // QFile::copy() refuses an existing target, so this way does not overwrite either. It also
    // means that the target removed after a failed comparison is the copy made here.
    if (!input.copy(target)) {
        *error = input.errorString();
        return false;
    }
    // Reads both files in full, which takes time on large ones, but the source is deleted only
    // after its copy has proved identical.
    if (!sameContent(source, target)) {
        QFile::remove(target);
        *error = QStringLiteral("The copy of the file is incomplete.");
        return false;
    }
    QFile old(source);
    // A source that cannot be deleted is only logged: the complete file is at its target, so the
    // move counts as done and both files remain.
    if (!old.remove())
        qCDebug(DQLog).noquote() << QStringLiteral("[RENAME]remove audio file with rename error : %1").arg(old.errorString());
    return true;
}

namespace {

// At most the first few names, each on a line of its own after a line break.
QString nameLines(const QStringList& names)
{
    QString lines;
    for (const QString& name : names.mid(0, kMaxReportedNames))
        lines += QStringLiteral("\n%1").arg(name);
    return lines;
}

} // namespace

QString DQRenameJob::keptNamesMessage(const QStringList& names)
{
    if (names.isEmpty())
        return QString();
    // The count covers all names even when the list is cut: seven names are announced as seven,
    // with five listed.
    return DQLocalizedPlural(QStringLiteral("KeptNamesTip"), names.size()) + nameLines(names);
}

QString DQRenameJob::renameErrorMessage(const QMap<QString, QString>& errors)
{
    // A QMap is ordered by key, so the names come out sorted and the one description shown belongs
    // to the first of them; the other reasons are left out. The test for an empty map keeps the
    // begin iterator from being read when there is no entry.
    const QString names = nameLines(errors.keys());
    const QString description = errors.isEmpty() ? QString() : errors.cbegin().value();
    return QStringLiteral("Failed to rename files(%1):\n%2").arg(description, names);
}

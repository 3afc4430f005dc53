/*
 * Supplies what tests need around the code they exercise: played drag and drop, waits that keep
 * the event loop running, a localised home folder, fixture copies, and tags read through ffprobe
 * and exiftool. The waits process events on the calling thread, while the outside tools block it
 * for up to a minute a run. Failed readings come back empty, but a fixture that cannot be copied
 * ends the whole run.
 */
#include "tests/common/TestSupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QBuffer>
#include <QDropEvent>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QWidget>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace testsupport {

// Sends the enter, move and drop events of a real drag to the viewport, where item views receive
// them, so the point is in viewport coordinates. As in a real drag, a refused move means that no
// drop follows.
bool dropAt(QAbstractItemView* view, const QMimeData* mime, const QPoint& point)
{
    QWidget* viewport = view->viewport();
    QDragEnterEvent enter(point, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(point, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    if (!move.isAccepted())
        return false;
    QDropEvent drop(QPointF(point), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    return drop.isAccepted();
}

bool sheetGone(const QWidget* sheet, int timeoutMs)
{
    // The pointer clears itself when the sheet is deleted, so both a hidden and a destroyed sheet
    // end the wait without touching freed memory.
    const QPointer<const QWidget> watched(sheet);
    return spinUntil([&] { return !watched || !watched->isVisible(); }, timeoutMs);
}

LocalisedHome::LocalisedHome()
    : m_savedHome(qgetenv("HOME"))
    , m_userDirs(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                 + QStringLiteral("/user-dirs.dirs"))
{
    // The old value was saved in the initialiser list, before this line replaces it.
    qputenv("HOME", QFile::encodeName(m_home.path()));
    // $HOME is written literally; QStandardPaths puts in the home folder when it reads the file,
    // so the music folder becomes Musik inside the temporary home.
    writeBytes(m_userDirs, "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\nXDG_MUSIC_DIR=\"$HOME/Musik\"\n");
}

LocalisedHome::~LocalisedHome()
{
    QFile::remove(m_userDirs);
    qputenv("HOME", m_savedHome);
}

bool spinUntil(const std::function<bool()>& done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        // The condition is asked once more at the deadline, as it may have come true since the
        // last look. With a timeout of 0 no events are processed at all.
        if (deadline.hasExpired())
            return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Processing returns as soon as no event is pending, so without this pause the loop would
        // keep a processor core busy.
        QThread::msleep(1);
    }
    return true;
}

void spinFor(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

QString fixturePath(const QString& name)
{
    return QStringLiteral(ORRELBY_FIXTURES_DIR "/") + name;
}

QByteArray pictureBytes(const char* format, const QColor& color, int side)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QString ffprobeEntries(const QString& path, const QString& entries)
{
    QProcess ffprobe;
    // The output options drop the section wrappers and the keys, which leaves the bare values, one
    // a line.
    ffprobe.start(QStringLiteral("ffprobe"),
                  {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"), entries,
                   QStringLiteral("-of"), QStringLiteral("default=nw=1:nk=1"), path});
    ffprobe.waitForFinished(60000);
    return QString::fromUtf8(ffprobe.readAllStandardOutput()).trimmed();
}

namespace {

// The JSON a tool prints about the file, or an empty document when it failed.
QJsonDocument toolOutput(const QString& program, const QStringList& arguments)
{
    QProcess tool;
    tool.start(program, arguments);
    tool.waitForFinished(60000);
    // Without valid output the document is null, and its object and array read as empty, so
    // callers end up with an empty map.
    return QJsonDocument::fromJson(tool.readAllStandardOutput());
}

QMap<QString, QString> texts(const QJsonObject& object)
{
    QMap<QString, QString> values;
    // Going through a variant keeps numbers: toString on a JSON number would give an empty text,
    // while this turns 44100 into "44100".
    for (auto it = object.begin(); it != object.end(); ++it)
        values.insert(it.key(), it.value().toVariant().toString());
    return values;
}

} // namespace

QMap<QString, QString> ffprobeFormatTags(const QString& path)
{
    const QJsonDocument json
        = toolOutput(QStringLiteral("ffprobe"),
                     {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                      QStringLiteral("format_tags"), QStringLiteral("-of"), QStringLiteral("json"), path});
    return texts(json.object().value(QStringLiteral("format")).toObject().value(QStringLiteral("tags")).toObject());
}

QMap<QString, QString> exiftoolTags(const QString& path)
{
    const QJsonDocument json = toolOutput(QStringLiteral("exiftool"),
                                          {QStringLiteral("-j"), QStringLiteral("-G1"), QStringLiteral("-s"), path});
    // exiftool prints an array with one object per file, and only one file was asked for. With -G1
    // the group stands before each tag name in the key.
    return texts(json.array().at(0).toObject());
}

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A write that takes fewer bytes than given counts as a failure.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

void setImmutable(const QString& path, bool on)
{
    // Reading access is enough to change the flags, and an immutable file could not be opened for
    // writing when the flag has to be cleared.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    int flags = 0;
    if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
        // Only this one bit changes; the file's other flags are written back as they were read.
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
    }
    if (fd >= 0)
        ::close(fd);
}

FixtureCopy::FixtureCopy(const QString& fixtureName, const QString& copyName)
{
    m_path = m_dir.path() + QLatin1Char('/') + (copyName.isEmpty() ? QFileInfo(fixtureName).fileName() : copyName);
    if (!QFile::copy(fixturePath(fixtureName), m_path))
        qFatal("cannot copy fixture %s", qPrintable(fixtureName));
    // The copy takes over the fixture's permissions, so one made from a read-only fixture could
    // not be written without this.
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
}

} // namespace testsupport

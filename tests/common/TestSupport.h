#pragma once

#include <QByteArray>
#include <QColor>
#include <QMap>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <ostream>

class QAbstractItemView;
class QMimeData;
class QPoint;

class QWidget;

// Tag maps in test messages, as "name=value" lines.
inline void PrintTo(const QMap<QString, QString>& tags, std::ostream* out)
{
    for (auto it = tags.cbegin(); it != tags.cend(); ++it)
        *out << '\n' << it.key().toStdString() << '=' << it.value().toStdString();
}

namespace testsupport {

// A drag from elsewhere as the view's viewport receives it: entering, moving to the point and
// dropping there; answers whether the drop was taken.
bool dropAt(QAbstractItemView* view, const QMimeData* mime, const QPoint& point);

// Runs the event loop until done() holds or the time runs out; answers done().
bool spinUntil(const std::function<bool()>& done, int timeoutMs = 5000);
// Whether a progress sheet went within the time: it stays until the window system has shown it.
bool sheetGone(const QWidget* sheet, int timeoutMs = 2000);

// Runs the event loop for the given time.
void spinFor(int ms);

// The committed fixture of that name.
QString fixturePath(const QString& name);

// A file's bytes, or none when it cannot be read.
QByteArray readBytes(const QString& path);

// Replaces a file's content; answers whether all of it was written.
bool writeBytes(const QString& path, const QByteArray& bytes);

// A square picture of one colour, encoded in the given image format ("PNG", "JPEG").
QByteArray pictureBytes(const char* format, const QColor& color, int side = 8);

// The values ffprobe shows of the entries of the file at path, one a line, trimmed; entries as
// -show_entries takes them ("format_tags=title", "stream=codec_type").
QString ffprobeEntries(const QString& path, const QString& entries);
// The container-level tags ffprobe shows of the file, by name.
QMap<QString, QString> ffprobeFormatTags(const QString& path);
// The tags exiftool shows of the file, named with their group ("RIFF:Title", "AIFF:Name").
QMap<QString, QString> exiftoolTags(const QString& path);

// Sets or clears a file's or folder's immutable flag, which holds back root too (root only).
void setImmutable(const QString& path, bool on);

// While it lives, $HOME is a fresh folder whose desktop folders (user-dirs.dirs in
// $XDG_CONFIG_HOME) name the Music folder "Musik", as a German desktop does.
class LocalisedHome {
public:
    LocalisedHome();
    ~LocalisedHome();
    LocalisedHome(const LocalisedHome&) = delete;
    LocalisedHome& operator=(const LocalisedHome&) = delete;
    QString path() const { return m_home.path(); }

private:
    QTemporaryDir m_home;
    QByteArray m_savedHome;
    QString m_userDirs;
};

// A fixture copied into a temporary folder, so a test can write to it.
class FixtureCopy {
public:
    explicit FixtureCopy(const QString& fixtureName, const QString& copyName = {});
    // Fixture tables name their files in UTF-8.
    explicit FixtureCopy(const char* fixtureName, const char* copyName = "")
        : FixtureCopy(QString::fromUtf8(fixtureName), QString::fromUtf8(copyName))
    {
    }
    const QString& path() const { return m_path; }
    QString dir() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QString m_path;
};

} // namespace testsupport

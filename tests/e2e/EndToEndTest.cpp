#include "tests/common/FakeWebServer.h"
#include "tests/common/NativeTags.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QRect>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <taglib/fileref.h>
#include <taglib/tag.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

// A virtual X display of its own: the server takes the first free number and says which, so
// that tests running side by side never share one.
class VirtualDisplay {
public:
    explicit VirtualDisplay(QSize size)
    {
        m_server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                               QStringLiteral("0"),
                                               QStringLiteral("%1x%2x24").arg(size.width()).arg(size.height()),
                                               QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        QByteArray number;
        waitFor(
            [&] {
                m_server.waitForReadyRead(100);
                number += m_server.readAllStandardOutput();
                return number.endsWith('\n') || m_server.state() == QProcess::NotRunning;
            },
            10000);
        if (number.trimmed().isEmpty())
            return;
        m_name = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
        const QString socket = QStringLiteral("/tmp/.X11-unix/X") + QString::fromLatin1(number.trimmed());
        if (!waitFor([&] { return QFileInfo::exists(socket); }, 10000))
            m_name.clear();
    }
    ~VirtualDisplay()
    {
        m_windowManager.terminate();
        m_windowManager.waitForFinished(5000);
        m_server.terminate();
        if (!m_server.waitForFinished(5000))
            m_server.kill();
    }
    const QString& name() const { return m_name; }

    // A window manager, for what only one can do: maximise, minimise, frame.
    bool startWindowManager()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_name);
        m_windowManager.setProcessEnvironment(env);
        m_windowManager.start(QStringLiteral("openbox"), {});
        if (!m_windowManager.waitForStarted(10000))
            return false;
        QThread::msleep(800);
        return m_windowManager.state() == QProcess::Running;
    }

    // Serves this process's own events meanwhile, so that a loopback server in the test answers.
    static bool waitFor(const std::function<bool()>& done, int timeoutMs)
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < timeoutMs) {
            if (done())
                return true;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QThread::msleep(50);
        }
        return done();
    }

private:
    QString m_name;
    QProcess m_server;
    QProcess m_windowManager;
};

// The first value of the field named key (in any letter case) as mutagen reads it; "" for none.
QString mutagenTag(const QString& path, const QString& key)
{
    const std::optional<QJsonObject> fields = testsupport::nativeTagFields(path);
    if (!fields)
        return {};
    for (auto it = fields->constBegin(); it != fields->constEnd(); ++it) {
        if (it.key().compare(key, Qt::CaseInsensitive) != 0)
            continue;
        const QJsonValue value = it.value().toArray().first();
        if (value.isString()) // Vorbis fields and MP4 text items
            return value.toString();
        const QJsonObject first = value.toObject();
        return first.contains(QStringLiteral("text")) ? first.value(QStringLiteral("text")).toArray().first().toString()
                                                      : first.value(QStringLiteral("value")).toString();
    }
    return {};
}

QString tagOf(const QString& path, TagLib::String (TagLib::Tag::*field)() const)
{
    const TagLib::FileRef file(QFile::encodeName(path).constData());
    return file.isNull() || !file.tag() ? QString() : QString::fromStdString((file.tag()->*field)().to8Bit(true));
}

// One object the program shows to assistive tools, with its place on the screen.
struct AccessibleObject {
    QString role;
    QString name;
    QString text;
    bool showing = false;
    QRect extents;
};

class EndToEndTest : public ::testing::Test {
protected:
    explicit EndToEndTest(QSize screen = {1400, 900})
        : m_display(screen)
    {
    }

    void SetUp() override
    {
        for (const char* tool : {"Xvfb", "xdotool", "openbox"})
            ASSERT_FALSE(QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                << tool << " is missing: install the packages of scripts/debian-packages.txt";
        ASSERT_FALSE(m_display.name().isEmpty()) << "no virtual display could be started";
        for (const char* name : {"mp3-id3v24.mp3", "m4a-aac.m4a", "flac.flac"}) {
            const QString path = QDir(m_files.path()).filePath(QString::fromLatin1(name));
            ASSERT_TRUE(QFile::copy(testsupport::fixturePath(QString::fromLatin1(name)), path));
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
            m_paths << path;
        }
    }

    void TearDown() override
    {
        m_app.terminate();
        if (!m_app.waitForFinished(5000))
            m_app.kill();
        m_bus.terminate();
        m_bus.waitForFinished(5000);
    }

    // A session bus of the test's own, so that the program's objects can be read the way
    // assistive tools read them. Call before startProgram().
    void startAccessibility()
    {
        ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty());
        QFile::setPermissions(m_runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        m_bus.setProcessEnvironment(env);
        m_bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                    QStringLiteral("--print-address=1")});
        QByteArray address;
        VirtualDisplay::waitFor(
            [&] {
                m_bus.waitForReadyRead(100);
                address += m_bus.readAllStandardOutput();
                return address.endsWith('\n') || m_bus.state() == QProcess::NotRunning;
            },
            10000);
        m_busAddress = QString::fromLatin1(address.trimmed());
        ASSERT_FALSE(m_busAddress.isEmpty()) << "no session bus";
    }

    // Every object of the program as assistive tools read it; empty when none could be read.
    QList<AccessibleObject> accessibleObjects() const
    {
        QProcess reader;
        reader.setProcessEnvironment(environment());
        reader.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral(ORRELBY_E2E_DIR "/accessible-tree.py"), QStringLiteral("Orrelby")});
        reader.waitForFinished(60000);
        QList<AccessibleObject> objects;
        for (const QJsonValue& value : QJsonDocument::fromJson(reader.readAllStandardOutput()).array()) {
            const QJsonObject o = value.toObject();
            objects.append({o.value(u"role"_s).toString(), o.value(u"name"_s).toString(), o.value(u"text"_s).toString(),
                            o.value(u"showing"_s).toBool(),
                            QRect(o.value(u"x"_s).toInt(), o.value(u"y"_s).toInt(), o.value(u"width"_s).toInt(),
                                  o.value(u"height"_s).toInt())});
        }
        return objects;
    }
    // The first shown object of that role (any, when empty) and name, waiting for it to appear.
    std::optional<AccessibleObject> shownObject(const QString& role, const QString& name) const
    {
        std::optional<AccessibleObject> found;
        VirtualDisplay::waitFor(
            [&] {
                for (const AccessibleObject& object : accessibleObjects())
                    if (object.showing && (role.isEmpty() || object.role == role) && object.name == name
                        && !object.extents.isEmpty()) {
                        found = object;
                        return true;
                    }
                return false;
            },
            15000);
        return found;
    }
    // Whether a shown label (an alert's message among them) holds every one of the parts.
    bool labelShownWith(const QStringList& parts) const
    {
        return VirtualDisplay::waitFor(
            [&] {
                for (const AccessibleObject& object : accessibleObjects())
                    if (object.showing && object.role == QLatin1String("label")
                        && std::all_of(parts.cbegin(), parts.cend(), [&](const QString& part) { return object.name.contains(part); }))
                        return true;
                return false;
            },
            15000);
    }
    // The shown text field right under a caption of the tag panels.
    std::optional<AccessibleObject> fieldUnder(const QString& caption) const
    {
        const std::optional<AccessibleObject> label = shownObject(QStringLiteral("label"), caption);
        if (!label)
            return std::nullopt;
        std::optional<AccessibleObject> below;
        for (const AccessibleObject& object : accessibleObjects()) {
            const QRect& at = object.extents;
            if (object.showing && object.role == QLatin1String("text") && at.top() >= label->extents.bottom()
                && at.top() - label->extents.bottom() < 30 && at.left() < label->extents.center().x()
                && at.right() > label->extents.left())
                below = object;
        }
        return below;
    }
    void clickOn(const AccessibleObject& object) const
    {
        clickAt(object.extents.center().x(), object.extents.center().y());
    }
    // Chooses an item of a menu of the window's menu bar.
    void chooseMenuItem(const QString& menu, const QString& item) const
    {
        const std::optional<AccessibleObject> title = shownObject(QStringLiteral("menu item"), menu);
        ASSERT_TRUE(title) << menu.toStdString();
        clickOn(*title);
        const std::optional<AccessibleObject> entry = shownObject(QStringLiteral("menu item"), item);
        ASSERT_TRUE(entry) << item.toStdString();
        clickOn(*entry);
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display.name());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_config.path());
        if (!m_busAddress.isEmpty()) {
            env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_busAddress);
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
            env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        }
        // As a user starts it: the debug lines stay quiet.
        env.remove(QStringLiteral("ORRELBY_DEBUG"));
        return env;
    }

    QString xdotool(const QStringList& arguments) const
    {
        QProcess tool;
        tool.setProcessEnvironment(environment());
        tool.start(QStringLiteral("xdotool"), arguments);
        tool.waitForFinished(10000);
        return QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed();
    }

    // Screen coordinates.
    void clickAt(int x, int y, int count = 1) const
    {
        xdotool({QStringLiteral("mousemove"), QString::number(x), QString::number(y), QStringLiteral("click"),
                 QStringLiteral("--repeat"), QString::number(count), QStringLiteral("--delay"), QStringLiteral("80"),
                 QStringLiteral("1")});
        QThread::msleep(600);
    }
    // The program's windows that are mapped, the main window included.
    QStringList shownWindows() const
    {
        return xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                        QString::number(m_app.processId())})
            .split(u'\n', Qt::SkipEmptyParts);
    }
    // x, y, width and height of a window's frame on the screen.
    QRect geometryOf(const QString& window) const
    {
        const QString shown = xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window});
        QMap<QString, int> values;
        for (const QString& line : shown.split(u'\n'))
            values.insert(line.section(u'=', 0, 0), line.section(u'=', 1).toInt());
        return {values.value(QStringLiteral("X")), values.value(QStringLiteral("Y")), values.value(QStringLiteral("WIDTH")),
                values.value(QStringLiteral("HEIGHT"))};
    }
    // The one window that the action brings up; on a busy machine a click may come before
    // the window takes it, so the action is tried a few times.
    QString windowOpenedBy(const std::function<void()>& action) const
    {
        const QStringList before = shownWindows();
        QStringList opened;
        for (int attempt = 0; attempt < 4 && opened.isEmpty(); ++attempt) {
            action();
            VirtualDisplay::waitFor(
                [&] {
                    opened.clear();
                    for (const QString& window : shownWindows())
                        if (!before.contains(window))
                            opened << window;
                    return !opened.isEmpty();
                },
                4000);
        }
        return opened.size() == 1 ? opened.first() : QString();
    }
    // Several keys in one go: faster than a person, as a script is.
    void keysAtOnce(const QStringList& keys) const { xdotool(QStringList{QStringLiteral("key")} + keys); }

    // What the title bar's double click does under the window manager.
    void maximise() const
    {
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), m_window, QStringLiteral("400"),
                 QStringLiteral("-10"), QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                 QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")});
        QThread::msleep(1000);
    }

    // Window coordinates of the default 1200 x 800 window, as the builder lays it out.
    void click(int x, int y) const
    {
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), m_window, QString::number(x), QString::number(y),
                 QStringLiteral("click"), QStringLiteral("1")});
        QThread::msleep(400);
    }
    void key(const QString& keys) const
    {
        xdotool({QStringLiteral("key"), keys});
        QThread::msleep(300);
    }
    void type(const QString& text) const
    {
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text});
        QThread::msleep(300);
    }

    void setAlbumOfAllAndSaveAll(const QString& album) const
    {
        click(200, 500); // the empty part of the library, then all of its rows
        key(QStringLiteral("ctrl+a"));
        click(660, 324); // the album field
        key(QStringLiteral("ctrl+a"));
        type(album);
        click(723, 303); // its apply-to-all box, which explains itself once
        key(QStringLiteral("Return"));
        click(150, 47); // Save All on the toolbar
    }

    void startProgram()
    {
        m_app.setProcessEnvironment(environment());
        m_app.start(QStringLiteral(ORRELBY_BINARY), m_paths);
        ASSERT_TRUE(m_app.waitForStarted(10000));
        ASSERT_TRUE(VirtualDisplay::waitFor(
            [&] {
                m_window = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                    QStringLiteral("^Orrelby$")})
                               .section(u'\n', 0, 0);
                return !m_window.isEmpty();
            },
            20000))
            << "the main window did not appear";
        // The files reach the library a moment after the window.
        QThread::msleep(2500);
        xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), m_window});
    }

    VirtualDisplay m_display;
    QTemporaryDir m_runtime;
    QProcess m_bus;
    QString m_busAddress;
    QTemporaryDir m_files;
    QTemporaryDir m_config;
    QStringList m_paths;
    QProcess m_app;
    QString m_window;
};

TEST_F(EndToEndTest, EditOneTitleThenOneAlbumForAllAndFindThemOnDisk)
{
    const QString otherTitle = tagOf(m_paths.at(1), &TagLib::Tag::title);
    startProgram();

    click(130, 156); // the first library row
    click(600, 174); // the title field
    key(QStringLiteral("ctrl+a"));
    type(QStringLiteral("E2E Title"));
    key(QStringLiteral("ctrl+s"));
    EXPECT_TRUE(
        VirtualDisplay::waitFor([&] { return tagOf(m_paths.at(0), &TagLib::Tag::title) == u"E2E Title"_s; }, 20000))
        << tagOf(m_paths.at(0), &TagLib::Tag::title).toStdString();
    EXPECT_EQ(tagOf(m_paths.at(1), &TagLib::Tag::title), otherTitle) << "only the selected file was saved";

    setAlbumOfAllAndSaveAll(QStringLiteral("E2E Album"));
    for (const QString& path : m_paths)
        EXPECT_TRUE(VirtualDisplay::waitFor([&] { return tagOf(path, &TagLib::Tag::album) == u"E2E Album"_s; }, 20000))
            << path.toStdString() << ": " << tagOf(path, &TagLib::Tag::album).toStdString();
    EXPECT_EQ(tagOf(m_paths.at(0), &TagLib::Tag::title), QStringLiteral("E2E Title"));

    m_app.terminate();
    m_app.waitForFinished(5000);
    const QString console = QString::fromLocal8Bit(m_app.readAllStandardError() + m_app.readAllStandardOutput());
    EXPECT_FALSE(console.contains(QStringLiteral("getColumnsFromUserdefaults"))) << "debug lines without ORRELBY_DEBUG";
}

TEST_F(EndToEndTest, InAMaximisedWindowTheCustomFieldPopoversLieOnScreenAndTheirFieldReachesTheFile)
{
    ASSERT_TRUE(m_display.startWindowManager());
    startProgram();
    maximise();
    const QRect screen(0, 0, 1400, 900);
    ASSERT_EQ(geometryOf(m_window).width(), screen.width()) << "not maximised";

    const QString add = windowOpenedBy([&] {
        clickAt(102, 176); // the first library row
        // The library takes its share of the maximised width, so the editor starts further right.
        clickAt(888, 142); // the Custom tab
        clickAt(595, 849); // "+" at the foot of the screen
    });
    ASSERT_FALSE(add.isEmpty()) << "no popover";
    EXPECT_TRUE(screen.contains(geometryOf(add))) << "the + popover leaves the screen";
    type(QStringLiteral("E2EMOOD"));
    key(QStringLiteral("Tab"));
    type(QStringLiteral("calm"));
    key(QStringLiteral("shift+Tab"));
    key(QStringLiteral("Return")); // Enter in the name adds the field
    EXPECT_FALSE(shownWindows().contains(add));
    key(QStringLiteral("ctrl+s"));
    EXPECT_TRUE(
        VirtualDisplay::waitFor([&] { return mutagenTag(m_paths.at(0), u"TXXX:E2EMOOD"_s) == u"calm"_s; }, 20000))
        << mutagenTag(m_paths.at(0), u"TXXX:E2EMOOD"_s).toStdString();

    // The new row comes first; the edit popover opens beside the table's right edge.
    const QString edit = windowOpenedBy([&] { clickAt(918, 187, 2); });
    ASSERT_FALSE(edit.isEmpty()) << "no edit popover";
    const QRect frame = geometryOf(edit);
    EXPECT_TRUE(screen.contains(frame)) << "the edit popover leaves the screen";
    key(QStringLiteral("ctrl+a"));
    type(QStringLiteral("calmer"));
    clickAt(frame.right() - 50, frame.bottom() - 22); // Done
    key(QStringLiteral("ctrl+s"));
    EXPECT_TRUE(
        VirtualDisplay::waitFor([&] { return mutagenTag(m_paths.at(0), u"TXXX:E2EMOOD"_s) == u"calmer"_s; }, 20000))
        << mutagenTag(m_paths.at(0), u"TXXX:E2EMOOD"_s).toStdString();
}

TEST_F(EndToEndTest, AFolderOfMusepackAiffAndWmaFilesLoadsEveryOne)
{
    const QString folder = QDir(m_files.path()).filePath(QStringLiteral("kinds"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QStringList kinds;
    for (const auto& [fixture, name] : {std::pair{"musepack.mpc", "a.mpc"}, std::pair{"aiff.aiff", "b.aif"},
                                         std::pair{"wma.wma", "c.wma"}}) {
        const QString path = QDir(folder).filePath(QString::fromLatin1(name));
        ASSERT_TRUE(QFile::copy(testsupport::fixturePath(QString::fromLatin1(fixture)), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        kinds << path;
    }
    m_paths = {folder};
    startProgram();
    setAlbumOfAllAndSaveAll(QStringLiteral("E2E Kinds"));
    for (const auto& [path, key] : {std::pair{kinds.at(0), "Album"}, std::pair{kinds.at(1), "TALB"},
                                    std::pair{kinds.at(2), "WM/AlbumTitle"}})
        EXPECT_TRUE(VirtualDisplay::waitFor(
            [&] { return mutagenTag(path, QString::fromLatin1(key)) == u"E2E Kinds"_s; }, 20000))
            << path.toStdString() << ": " << mutagenTag(path, QString::fromLatin1(key)).toStdString();
}

// However the load's readers finish, an album's files are listed in natural name order, the
// same on every start.
TEST_F(EndToEndTest, AFolderListsItsFilesInTheSameNaturalOrderOnEveryStart)
{
    const QString folder = QDir(m_files.path()).filePath(QStringLiteral("album"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QStringList names{u"1 one.mp3"_s, u"2 two.mp3"_s, u"3 three.mp3"_s, u"10 ten.mp3"_s, u"11 eleven.mp3"_s};
    for (const QString& name : names)
        ASSERT_TRUE(QFile::copy(testsupport::fixturePath(u"mp3-id3v24.mp3"_s), QDir(folder).filePath(name)));
    m_paths = {folder};
    startAccessibility();
    // The names the library's rows show, top to bottom.
    const auto listed = [this] {
        QList<AccessibleObject> cells;
        for (const AccessibleObject& object : accessibleObjects())
            if (object.showing && object.role == QLatin1String("table cell") && object.name.endsWith(u".mp3"_s))
                cells.append(object);
        std::sort(cells.begin(), cells.end(), [](const AccessibleObject& one, const AccessibleObject& other) {
            return one.extents.top() < other.extents.top();
        });
        QStringList shown;
        for (const AccessibleObject& cell : cells)
            shown.append(cell.name);
        return shown;
    };
    for (int start = 0; start < 3; ++start) {
        startProgram();
        QStringList shown;
        EXPECT_TRUE(VirtualDisplay::waitFor([&] { return (shown = listed()).size() == names.size(); }, 20000))
            << "start " << start << ": " << shown.join(u", "_s).toStdString();
        EXPECT_EQ(shown, names) << "start " << start;
        m_app.terminate();
        ASSERT_TRUE(m_app.waitForFinished(10000));
    }
}

// Replace All across the files and Save All pressed at once after it, as fast as a script:
// the file that cannot be written is named in an alert, the others hold the new title.
TEST_F(EndToEndTest, ReplaceAllThenSaveAllAtOnceNamesTheFileThatCouldNotBeWritten)
{
    testsupport::setImmutable(m_paths.at(2), true);
    startAccessibility();
    startProgram();
    key(QStringLiteral("ctrl+f")); // the Find field takes the focus
    key(QStringLiteral("Tab"));
    type(QStringLiteral("Name"));
    key(QStringLiteral("shift+Tab"));
    type(QStringLiteral("Fixture Titl"));
    QThread::msleep(1500); // the hits of "Fixture Titl" are listed
    const QStringList before = shownWindows();
    // The last letter, then Replace All (the fourth stop; Replace waits for a selection) and
    // Save All, before the search of the whole text has run.
    keysAtOnce({QStringLiteral("e"), QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Tab"),
                QStringLiteral("Tab"), QStringLiteral("space"), QStringLiteral("ctrl+alt+s")});
    for (const auto& [path, field] : {std::pair{m_paths.at(0), QStringLiteral("TIT2")},
                                      std::pair{m_paths.at(1), QStringLiteral("©nam")}})
        EXPECT_TRUE(VirtualDisplay::waitFor([&] { return mutagenTag(path, field) == u"Name"_s; }, 20000))
            << path.toStdString() << ": " << mutagenTag(path, field).toStdString();
    // The report comes once the job has ended (the progress sheet before it goes), and stays.
    const auto opened = [&] {
        QStringList windows = shownWindows();
        windows.removeIf([&](const QString& window) { return before.contains(window); });
        return windows;
    };
    VirtualDisplay::waitFor([&] { return !opened().isEmpty(); }, 20000);
    QThread::msleep(1500);
    const QStringList report = opened();
    testsupport::setImmutable(m_paths.at(2), false);
    EXPECT_EQ(report.size(), 1) << "the file that could not be written was not reported";
    EXPECT_TRUE(labelShownWith({QStringLiteral("2 files saved."), QStringLiteral("1 file is not writable:"),
                                QStringLiteral("flac.flac")}));
    EXPECT_EQ(mutagenTag(m_paths.at(2), u"title"_s), QStringLiteral("Fixture Title"));
}

// An Ogg Opus file given at start is named in an alert with its kind and left out; a Save All
// of an album for every listed file then reports nothing and leaves the Opus file as it was.
TEST_F(EndToEndTest, AnOpusFileAtImportIsNamedAndNotListed)
{
    const QString opus = QDir(m_files.path()).filePath(QStringLiteral("voice.opus"));
    ASSERT_TRUE(QFile::copy(testsupport::fixturePath(QStringLiteral("ogg-opus.ogg")), opus));
    QFile::setPermissions(opus, QFile::ReadOwner | QFile::WriteOwner);
    const QByteArray opusBefore = testsupport::readBytes(opus);
    m_paths << opus;
    startAccessibility();
    startProgram();
    QString alert;
    for (const QString& window : shownWindows())
        if (window != m_window)
            alert = window;
    ASSERT_FALSE(alert.isEmpty()) << "the Opus file was not reported";
    EXPECT_TRUE(labelShownWith({QStringLiteral("“voice.opus” is an Ogg Opus file, which Orrelby cannot edit.")}));
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), alert});
    key(QStringLiteral("Return"));
    EXPECT_TRUE(VirtualDisplay::waitFor([&] { return !shownWindows().contains(alert); }, 5000));

    const QStringList before = shownWindows();
    setAlbumOfAllAndSaveAll(QStringLiteral("E2E Opus"));
    for (const QString& path : m_paths.mid(0, 3))
        EXPECT_TRUE(VirtualDisplay::waitFor([&] { return tagOf(path, &TagLib::Tag::album) == u"E2E Opus"_s; }, 20000))
            << path.toStdString();
    EXPECT_EQ(shownWindows(), before) << "the save reported a failure: the Opus file was listed";
    EXPECT_EQ(testsupport::readBytes(opus), opusBefore);
}

// The first value of a field of each frame whose name starts so, as mutagen reads them.
QStringList mutagenFrames(const QString& path, const QString& frame, const QString& name)
{
    QStringList values;
    const std::optional<QJsonObject> fields = testsupport::nativeTagFields(path);
    for (auto it = fields ? fields->constBegin() : QJsonObject::const_iterator(); fields && it != fields->constEnd(); ++it) {
        if (!it.key().startsWith(frame))
            continue;
        for (const QJsonValue& value : it.value().toArray()) {
            const QJsonValue field = value.toObject().value(name);
            values << (field.isArray() ? field.toArray().first().toString() : field.toString());
        }
    }
    return values;
}

TEST_F(EndToEndTest, TheEmptyLibraryAsksForAudioFilesInWords)
{
    m_paths.clear();
    startAccessibility();
    startProgram();
    const std::optional<AccessibleObject> prompt = shownObject({}, QStringLiteral("Drop audio files or folders here"));
    ASSERT_TRUE(prompt) << "no prompt in words over the empty library";
    const std::optional<AccessibleObject> help = shownObject(QStringLiteral("push button"), QStringLiteral("Get online help"));
    ASSERT_TRUE(help);
    EXPECT_TRUE(prompt->extents.contains(help->extents)) << "the help button lies on the prompt";
    for (const AccessibleObject& object : accessibleObjects())
        EXPECT_FALSE(object.name.contains(QStringLiteral("library_drag_tip"))
                     || object.text.contains(u"library_drag_tip"_s))
            << "a string key is shown: " << object.role.toStdString();
}

TEST_F(EndToEndTest, TheEditMenuCopiesTheTitleAndPastesItIntoTheAlbum)
{
    const QString title = tagOf(m_paths.at(0), &TagLib::Tag::title);
    ASSERT_FALSE(title.isEmpty());
    ASSERT_NE(tagOf(m_paths.at(0), &TagLib::Tag::album), title);
    startAccessibility();
    startProgram();
    click(130, 156); // the first library row
    const std::optional<AccessibleObject> titleField = fieldUnder(QStringLiteral("Title:"));
    ASSERT_TRUE(titleField) << "no title field";
    EXPECT_EQ(titleField->text, title);
    clickOn(*titleField);
    chooseMenuItem(QStringLiteral("Edit"), QStringLiteral("Select All"));
    chooseMenuItem(QStringLiteral("Edit"), QStringLiteral("Copy"));
    const std::optional<AccessibleObject> albumField = fieldUnder(QStringLiteral("Album:"));
    ASSERT_TRUE(albumField) << "no album field";
    clickOn(*albumField);
    chooseMenuItem(QStringLiteral("Edit"), QStringLiteral("Select All"));
    chooseMenuItem(QStringLiteral("Edit"), QStringLiteral("Paste"));
    key(QStringLiteral("ctrl+s"));
    EXPECT_TRUE(VirtualDisplay::waitFor([&] { return mutagenTag(m_paths.at(0), u"TALB"_s) == title; }, 20000))
        << mutagenTag(m_paths.at(0), u"TALB"_s).toStdString();
    EXPECT_EQ(mutagenTag(m_paths.at(0), u"TIT2"_s), title) << "the copied field is unchanged";
}

// The cover and lyric services set up in the window, and a download that uses them at once.
TEST_F(EndToEndTest, ThePreferenceFieldsGiveTheNextDownloadItsKeyAndAddress)
{
    const QString apiKey = QStringLiteral("0123456789abcdef0123456789abcdef");
    const QString lyric = QStringLiteral("The words of the song");
    FakeWebServer server;
    const QByteArray cover = testsupport::pictureBytes("PNG", Qt::darkCyan, 16);
    server.setHandler([&](const FakeWebServer::Request& request) {
        if (request.path() == "/2.0/")
            return FakeWebServer::Answer(200, "<lfm status=\"ok\"><album><image size=\"extralarge\">" + server.baseUrl()
                                                  + "/cover.png</image></album></lfm>");
        if (request.path() == "/cover.png")
            return FakeWebServer::Answer(200, cover);
        if (request.path().endsWith("searchlyric.php"))
            return FakeWebServer::Answer(200, QJsonDocument(QJsonObject{{u"lyric"_s, lyric}}).toJson());
        return FakeWebServer::Answer(404);
    });
    // Where Last.fm is, and the lyric sites, are settings no window offers; the test's server stands in.
    QDir(m_config.path()).mkpath(QStringLiteral("Orrelby"));
    QFile settings(QDir(m_config.path()).filePath(QStringLiteral("Orrelby/defaults.json")));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write(
        QJsonDocument(
            QJsonObject{
                {u"version"_s, 1},
                {u"values"_s,
                 QJsonObject{
                     {u"LastFmAddressKey"_s,
                      QJsonObject{{u"type"_s, u"string"_s}, {u"value"_s, QString::fromLatin1(server.baseUrl())}}},
                     {u"LyricServiceSitesKey"_s,
                      QJsonObject{{u"type"_s, u"stringList"_s},
                                  {u"value"_s, QJsonArray{u"site0"_s, u"site1"_s, u"site2"_s, u"site3"_s}}}}}}})
            .toJson());
    settings.close();
    m_paths = {m_paths.at(0)};
    startAccessibility();
    startProgram();

    const std::optional<AccessibleObject> preferences = shownObject({}, QStringLiteral("Preferences"));
    ASSERT_TRUE(preferences);
    clickOn(*preferences);
    const std::optional<AccessibleObject> pane = shownObject({}, QStringLiteral("Cloud Services"));
    ASSERT_TRUE(pane) << "no Cloud Services pane";
    clickOn(*pane);
    const std::optional<AccessibleObject> keyField = shownObject({}, QStringLiteral("Last.fm API key:"));
    ASSERT_TRUE(keyField) << "no field for the Last.fm API key";
    clickOn(*keyField);
    type(apiKey);
    const std::optional<AccessibleObject> addressField = shownObject({}, QStringLiteral("Lyric service address:"));
    ASSERT_TRUE(addressField) << "no field for the lyric service's address";
    EXPECT_FALSE(keyField->text.contains(apiKey)) << "the key is shown in clear";
    clickOn(*addressField);
    type(QString::fromLatin1(server.baseUrl()));
    key(QStringLiteral("Escape")); // closes the preferences, which keep what was typed

    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), m_window});
    click(130, 156); // the file
    chooseMenuItem(QStringLiteral("Online"), QStringLiteral("Download Cover of Selected Files"));
    EXPECT_TRUE(VirtualDisplay::waitFor(
        [&] { return std::any_of(server.requests().cbegin(), server.requests().cend(), [](const auto& r) { return r.path() == "/cover.png"; }); },
        20000))
        << "the cover was not fetched";
    chooseMenuItem(QStringLiteral("Online"), QStringLiteral("Download Lyric of Selected Files"));
    EXPECT_TRUE(VirtualDisplay::waitFor(
        [&] { return std::any_of(server.requests().cbegin(), server.requests().cend(), [](const auto& r) { return r.path().endsWith("searchlyric.php"); }); },
        20000))
        << "the lyric service was not asked";
    const auto lastFm = std::find_if(server.requests().cbegin(), server.requests().cend(),
                                     [](const auto& r) { return r.path() == "/2.0/"; });
    ASSERT_NE(lastFm, server.requests().cend());
    EXPECT_EQ(lastFm->queryValue(QStringLiteral("api_key")), apiKey);
    const std::optional<AccessibleObject> save = shownObject(QStringLiteral("push button"), QStringLiteral("Save"));
    ASSERT_TRUE(save);
    clickOn(*save);
    EXPECT_TRUE(VirtualDisplay::waitFor(
        [&] { return mutagenFrames(m_paths.at(0), u"APIC"_s, u"mime"_s).contains(u"image/png"_s); }, 20000))
        << "no PNG cover in the file";
    EXPECT_TRUE(VirtualDisplay::waitFor(
        [&] { return mutagenFrames(m_paths.at(0), u"USLT"_s, u"text"_s).contains(lyric); }, 20000))
        << mutagenFrames(m_paths.at(0), u"USLT"_s, u"text"_s).join(u'|').toStdString();
}

TEST_F(EndToEndTest, HideMinimisesAndTheWindowComesBackFromTheTaskbar)
{
    ASSERT_TRUE(m_display.startWindowManager());
    startProgram();
    click(30, 10); // the application menu
    key(QStringLiteral("Up")); // Quit, the last item
    key(QStringLiteral("Up")); // Hide Orrelby above it
    key(QStringLiteral("Return"));
    EXPECT_TRUE(VirtualDisplay::waitFor([&] { return !shownWindows().contains(m_window); }, 15000)) << "still shown";
    EXPECT_EQ(m_app.state(), QProcess::Running);
    EXPECT_TRUE(VirtualDisplay::waitFor(
        [&] {
            xdotool({QStringLiteral("windowactivate"), m_window});
            return shownWindows().contains(m_window);
        },
        20000))
        << "not restored";
}

} // namespace

// The main bulk job by hand, twice in one window: it once took minutes for a thousand files,
// and longer the second time.
TEST_F(EndToEndTest, AnAlbumForAThousandFilesIsSavedInSecondsAndAgain)
{
    const QStringList fixtures = m_paths;
    for (int i = 0; i < 999; ++i) {
        const QString& from = fixtures.at(i % fixtures.size());
        const QString path = QDir(m_files.path()).filePath(QStringLiteral("%1-%2").arg(i).arg(QFileInfo(from).fileName()));
        ASSERT_TRUE(QFile::copy(from, path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        m_paths << path;
    }
    startProgram();
    QThread::msleep(3000);
    for (const QString& album : {QStringLiteral("Thousand One"), QStringLiteral("Thousand Two")}) {
        QElapsedTimer timer;
        timer.start();
        setAlbumOfAllAndSaveAll(album);
        qsizetype saved = 0;
        VirtualDisplay::waitFor(
            [&] {
                saved = std::count_if(m_paths.cbegin(), m_paths.cend(),
                                      [&album](const QString& path) { return tagOf(path, &TagLib::Tag::album) == album; });
                return saved == m_paths.size();
            },
            120000);
        EXPECT_EQ(saved, m_paths.size()) << album.toStdString();
        EXPECT_LT(timer.elapsed(), 60000) << album.toStdString();
    }
}

// A screen of 1920 by 1080, where the library was once seen too narrow.
class WideEndToEndTest : public EndToEndTest {
protected:
    WideEndToEndTest()
        : EndToEndTest({1920, 1080})
    {
    }
};

TEST_F(WideEndToEndTest, MaximisedTheLibraryTakesItsShareOfTheWidth)
{
    ASSERT_TRUE(m_display.startWindowManager());
    startAccessibility();
    startProgram();
    const auto libraryWidth = [this] {
        for (const AccessibleObject& object : accessibleObjects())
            if (object.showing && object.role == QLatin1String("table"))
                return object.extents.width();
        return 0;
    };
    int before = 0;
    ASSERT_TRUE(VirtualDisplay::waitFor([&] { return (before = libraryWidth()) > 0; }, 15000)) << "no library list";
    maximise();
    ASSERT_EQ(geometryOf(m_window).width(), 1920) << "not maximised";
    int after = 0;
    EXPECT_TRUE(VirtualDisplay::waitFor([&] { return (after = libraryWidth()) > before; }, 10000));
    // The default window is 1200 wide: a share of the 720 more, not a fixed width.
    EXPECT_GE(after, before + 720 / 4) << before << " then " << after;
    EXPECT_GE(after, 1920 / 3);
}

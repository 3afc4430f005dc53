/*
 * Runs the built program on a private virtual X display, works it by mouse and keyboard as a user
 * would, and checks the audio files it leaves on disk. The fixture copies a few fixture files to a
 * temporary folder and passes their paths to the program. A helper script then reads the program's
 * accessible objects, whose screen rectangles tell xdotool where to click. Results are read back
 * through TagLib and mutagen. The window manager, session bus and stored settings must be set up
 * before the program starts, and since saving and redrawing take their time, most checks poll
 * until a limit.
 */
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
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

// A virtual X display of its own: the server takes the first free number and says which, so
// that tests running side by side never share one.
class VirtualDisplay {
public:
    // Starts Xvfb with one screen, "1400x900x24" for a size of 1400 by 900, and leaves m_name
    // empty when the server gives no number or its socket does not appear. A constructor cannot
    // use the ASSERT macros, so the fixture's SetUp tests the name instead.
    explicit VirtualDisplay(QSize size)
    {
        m_server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                               QStringLiteral("0"),
                                               QStringLiteral("%1x%2x24").arg(size.width()).arg(size.height()),
                                               QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        // The number may arrive in pieces, so it is gathered until the newline that ends it.
        // Display 12 read as "1" would otherwise lead the test to another server's screen.
        QByteArray number;
        waitFor(
            [&] {
                m_server.waitForReadyRead(100);
                number += m_server.readAllStandardOutput();
                // The second condition ends the wait early when Xvfb could not be started or has
                // already exited; the full ten seconds would bring nothing more.
                return number.endsWith('\n') || m_server.state() == QProcess::NotRunning;
            },
            10000);
        if (number.trimmed().isEmpty())
            return;
        m_name = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
        // Number 7 gives the name ":7" and the socket /tmp/.X11-unix/X7. TCP is switched off
        // above, so local clients come in by this socket, and the name is withdrawn if it does not
        // turn up.
        const QString socket = QStringLiteral("/tmp/.X11-unix/X") + QString::fromLatin1(number.trimmed());
        if (!waitFor([&] { return QFileInfo::exists(socket); }, 10000))
            m_name.clear();
    }
    // The window manager goes first because it is a client of the server. If it was never started,
    // terminate() does nothing and the wait returns at once. The server gets five seconds to end
    // by itself before it is killed.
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
        // The display is set for the child process alone; this process's own DISPLAY stays as it
        // is.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_name);
        m_windowManager.setProcessEnvironment(env);
        m_windowManager.start(QStringLiteral("openbox"), {});
        if (!m_windowManager.waitForStarted(10000))
            return false;
        // waitForStarted() tells only that the process was launched. The pause gives the window
        // manager time to take over the display, and the state check after it catches one that
        // gave up at once.
        QThread::msleep(800);
        return m_windowManager.state() == QProcess::Running;
    }

    // Serves this process's own events meanwhile, so that a loopback server in the test answers.
    static bool waitFor(const std::function<bool()>& done, int timeoutMs)
    {
        // Calls done() about every 50 ms plus the time done() itself takes, which is not cut
        // short: a check that reads the accessible objects can carry the wait past timeoutMs.
        // Callers often let done() store its latest reading in a local variable, which then stays
        // available after a timeout for the failure message.
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < timeoutMs) {
            if (done())
                return true;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QThread::msleep(50);
        }
        // One more check after the time has run out, so that a condition that came true during the
        // last pause still counts, and done() runs at least once even for a timeout of 0.
        return done();
    }

private:
    // The display as clients name it, such as ":7"; empty while no usable display exists.
    QString m_name;
    QProcess m_server;
    QProcess m_windowManager;
};

// The first value of the field named key (in any letter case) as mutagen reads it; "" for none.
QString mutagenTag(const QString& path, const QString& key)
{
    // Reads the file afresh on each call, so it can be polled while the program saves. A file that
    // cannot be read and a field that is missing both give an empty string.
    const std::optional<QJsonObject> fields = testsupport::nativeTagFields(path);
    if (!fields)
        return {};
    for (auto it = fields->constBegin(); it != fields->constEnd(); ++it) {
        if (it.key().compare(key, Qt::CaseInsensitive) != 0)
            continue;
        // Each field holds a list of values. An empty list gives an undefined value here, which
        // falls through the steps below and ends as an empty string.
        const QJsonValue value = it.value().toArray().first();
        if (value.isString()) // Vorbis fields and MP4 text items
            return value.toString();
        // An object value is read by its "text" list when it has one, otherwise by its "value".
        // For example {"text": ["calm"]} gives "calm".
        const QJsonObject first = value.toObject();
        return first.contains(QStringLiteral("text")) ? first.value(QStringLiteral("text")).toArray().first().toString()
                                                      : first.value(QStringLiteral("value")).toString();
    }
    return {};
}

// Takes the getter as a member pointer, such as &TagLib::Tag::title, so one function serves the
// mp3, m4a and flac copies alike. The file is opened anew on each call and shows what is on disk
// at that moment. A file without a readable tag gives an empty string, just as an empty field
// does. to8Bit(true) yields UTF-8, which fromStdString() expects.
QString tagOf(const QString& path, TagLib::String (TagLib::Tag::*field)() const)
{
    const TagLib::FileRef file(QFile::encodeName(path).constData());
    return file.isNull() || !file.tag() ? QString() : QString::fromStdString((file.tag()->*field)().to8Bit(true));
}

// One object the program shows to assistive tools, with its place on the screen.
struct AccessibleObject {
    // The kind of object in the words of the reader script, for example "table cell", "push
    // button" or "combo box".
    QString role;
    QString name;
    // What a field holds, as against its name: the title field is checked by this member, while
    // captions, buttons and cells are found by name.
    QString text;
    // Carries the hint of a blank field: the test of differing titles looks for "<Multiple
    // Values>" here while the text is empty.
    QString description;
    // The lookups skip objects that are not showing, since there would be nothing on the screen to
    // click.
    bool showing = false;
    bool enabled = false;
    // In screen coordinates, as they were at the time of the reading. Clicks go to the centre, so
    // an object has to be looked up again after the layout has changed.
    QRect extents;
    QRect textExtents; // where a text object's whole text lies, scrolled as shown
};

// The lookups come in pairs: the static functions ending in "In" search a reading already taken,
// while shownObject(), fieldUnder() and applyBoxOf() take readings themselves and wait for what
// they need. Use the first kind when several objects are wanted at once, because each reading
// starts a Python process and walks the whole program.
class EndToEndTest : public ::testing::Test {
protected:
    // The display is started here, with the size a derived class may pass on, so that it is
    // already there when SetUp runs.
    explicit EndToEndTest(QSize screen = {1400, 900})
        : m_display(screen)
    {
    }

    // Fills m_paths in a fixed order that the tests rely on by index: 0 is the mp3, 1 the m4a, 2
    // the flac. A failed ASSERT here makes GoogleTest skip the test body, so no program is started
    // without a display or tools.
    void SetUp() override
    {
        for (const char* tool : {"Xvfb", "xdotool", "openbox"})
            ASSERT_FALSE(QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                << tool << " is missing: install the packages of scripts/debian-packages.txt";
        ASSERT_FALSE(m_display.name().isEmpty()) << "no virtual display could be started";
        for (const char* name : {"mp3-id3v24.mp3", "m4a-aac.m4a", "flac.flac"}) {
            const QString path = QDir(m_files.path()).filePath(QString::fromLatin1(name));
            ASSERT_TRUE(QFile::copy(testsupport::fixturePath(QString::fromLatin1(name)), path));
            // QFile::copy() carries over the permissions of its source, so a copy of a read-only
            // fixture could not be saved to without this.
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
            m_paths << path;
        }
    }

    // The program is ended before the session bus it is connected to. The display comes last of
    // all, when the member m_display is destroyed. A test that has already ended its program is
    // fine: there is no process left for these calls to act on.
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
        // The runtime folder must be open to its owner alone, as the XDG rules for XDG_RUNTIME_DIR
        // demand.
        QFile::setPermissions(m_runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        m_bus.setProcessEnvironment(env);
        // Without forking, the daemon stays this object's own child, so TearDown can end it. The
        // address goes to descriptor 1, its standard output, where the loop below picks it up.
        m_bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                    QStringLiteral("--print-address=1")});
        QByteArray address;
        VirtualDisplay::waitFor(
            [&] {
                m_bus.waitForReadyRead(100);
                address += m_bus.readAllStandardOutput();
                // As with the display number, the newline marks the address as complete, and a
                // daemon that has exited ends the wait early.
                return address.endsWith('\n') || m_bus.state() == QProcess::NotRunning;
            },
            10000);
        // From here on environment() hands out this bus and turns accessibility on; a program
        // started earlier would not be on it.
        m_busAddress = QString::fromLatin1(address.trimmed());
        ASSERT_FALSE(m_busAddress.isEmpty()) << "no session bus";
    }

    // Every object of the program as assistive tools read it; empty when none could be read.
    QList<AccessibleObject> accessibleObjects() const
    {
        // Runs the script in a process of its own and blocks until it ends, for at most a minute;
        // this process serves no events meanwhile. If the script fails or its output is not valid
        // JSON, the parsed array is empty and so is the list, which lets callers simply poll
        // again.
        QProcess reader;
        // The reader needs the same bus and display as the program, or it would look for it in the
        // wrong session.
        reader.setProcessEnvironment(environment());
        reader.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral(ORRELBY_E2E_DIR "/accessible-tree.py"), QStringLiteral("Orrelby")});
        reader.waitForFinished(60000);
        QList<AccessibleObject> objects;
        for (const QJsonValue& value : QJsonDocument::fromJson(reader.readAllStandardOutput()).array()) {
            const QJsonObject o = value.toObject();
            // The values must come in the order in which AccessibleObject declares its members. A
            // key the script leaves out becomes an empty string, false or 0.
            objects.append({o.value(u"role"_s).toString(), o.value(u"name"_s).toString(), o.value(u"text"_s).toString(),
                            o.value(u"description"_s).toString(), o.value(u"showing"_s).toBool(),
                            o.value(u"enabled"_s).toBool(),
                            QRect(o.value(u"x"_s).toInt(), o.value(u"y"_s).toInt(), o.value(u"width"_s).toInt(),
                                  o.value(u"height"_s).toInt()),
                            QRect()});
            // The place of the text is optional: unless four numbers came (x, y, width, height),
            // textExtents stays a null rectangle.
            const QJsonArray text = o.value(u"textExtents"_s).toArray();
            if (text.size() == 4)
                objects.last().textExtents
                    = QRect(text.at(0).toInt(), text.at(1).toInt(), text.at(2).toInt(), text.at(3).toInt());
        }
        return objects;
    }
    // The first shown object of that role (any, when empty) and name, waiting for it to appear;
    // only within the area, when one is given.
    std::optional<AccessibleObject> shownObject(const QString& role, const QString& name, const QRect& area = {}) const
    {
        // The assignment inside the condition keeps the match of the latest reading, and a timeout
        // leaves it empty. Up to 15 seconds pass before a missing object is reported, so don't use
        // this to show that something is absent.
        std::optional<AccessibleObject> found;
        VirtualDisplay::waitFor([&] { return (found = shownIn(accessibleObjects(), role, name, area)).has_value(); },
                                15000);
        return found;
    }
    // The name must match exactly and the first match in reading order wins. Objects with an empty
    // rectangle are passed over because they offer no point to click. With an area given, the
    // object must lie wholly inside it, which tells a button in a popover from one of the same
    // name in the main window.
    static std::optional<AccessibleObject> shownIn(const QList<AccessibleObject>& objects, const QString& role,
                                                   const QString& name, const QRect& area = {})
    {
        for (const AccessibleObject& object : objects)
            if (object.showing && (role.isEmpty() || object.role == role) && object.name == name
                && !object.extents.isEmpty() && (area.isEmpty() || area.contains(object.extents)))
                return object;
        return std::nullopt;
    }
    // Whether a shown label (an alert's message among them) holds every one of the parts.
    bool labelShownWith(const QStringList& parts) const
    {
        // The parts must stand together in one label: "2 files saved." in one label and
        // "flac.flac" in another do not count. Labels are read anew on each try, for up to 15
        // seconds.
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
    // The shown field of that role right under a caption of the tag panels.
    std::optional<AccessibleObject> fieldUnder(const QString& caption,
                                               const QString& role = QStringLiteral("text")) const
    {
        // Waits for the caption alone. The field is then looked for in one further reading, so the
        // result is empty if the field is not there by then; callers that expect it later poll
        // this function.
        return shownObject(QStringLiteral("label"), caption) ? fieldUnderIn(accessibleObjects(), caption, role)
                                                             : std::nullopt;
    }
    // Ties a field to its caption by position. For a caption at x 100, y 200, 40 wide and 16 high,
    // QRect gives bottom 215, right 139 and centre x 119. A field with its top at 220 that spans x
    // 100 to 399 matches: it starts 5 below the caption, begins left of 119 and ends right of 100.
    // One with its top at 245 is 30 below and does not.
    static std::optional<AccessibleObject> fieldUnderIn(const QList<AccessibleObject>& objects, const QString& caption,
                                                        const QString& role = QStringLiteral("text"))
    {
        const std::optional<AccessibleObject> label = shownIn(objects, QStringLiteral("label"), caption);
        if (!label)
            return std::nullopt;
        // The loop runs on after a match, so when several fields qualify the last one in reading
        // order is returned.
        std::optional<AccessibleObject> below;
        for (const AccessibleObject& object : objects) {
            const QRect& at = object.extents;
            if (object.showing && object.role == role && at.top() >= label->extents.bottom()
                && at.top() - label->extents.bottom() < 30 && at.left() < label->extents.center().x()
                && at.right() > label->extents.left())
                below = object;
        }
        return below;
    }
    // The "Apply to all" box on the row of a caption of the tag panels.
    std::optional<AccessibleObject> applyBoxOf(const QString& caption) const
    {
        return shownObject(QStringLiteral("label"), caption) ? applyBoxIn(accessibleObjects(), caption) : std::nullopt;
    }
    // The boxes in the panels share the name "Apply to all", so the row decides: the box must
    // begin right of the caption's left edge, with its centre less than 12 pixels above or below
    // the caption's. With the caption's centre at 207, a box at 215 matches and one at 240 belongs
    // to another row.
    static std::optional<AccessibleObject> applyBoxIn(const QList<AccessibleObject>& objects, const QString& caption)
    {
        const std::optional<AccessibleObject> label = shownIn(objects, QStringLiteral("label"), caption);
        if (!label)
            return std::nullopt;
        for (const AccessibleObject& object : objects)
            if (object.showing && object.role == QLatin1String("check box") && object.name == u"Apply to all"_s
                && object.extents.left() > label->extents.left()
                && std::abs(object.extents.center().y() - label->extents.center().y()) < 12)
                return object;
        return std::nullopt;
    }
    // Aims at where the object was when it was read; nothing is looked up again.
    void clickOn(const AccessibleObject& object, int count = 1) const
    {
        clickAt(object.extents.center().x(), object.extents.center().y(), count);
    }
    // Clicks the shown object of that role (any, when empty) and name.
    void clickOn(const QString& role, const QString& name) const
    {
        // A failed ASSERT leaves only this helper. The test is marked as failed, but its next line
        // still runs.
        const std::optional<AccessibleObject> object = shownObject(role, name);
        ASSERT_TRUE(object) << "no " << name.toStdString();
        clickOn(*object);
    }
    // A click on the cell that shows a file's name selects its row of the library.
    void clickRowOf(const QString& path) const { clickOn(QStringLiteral("table cell"), QFileInfo(path).fileName()); }
    // A click in the library's table below its last row, where no row is hit: the table's
    // extents less its rows. When the rows fill the table, the first shown row is clicked.
    void clickLibraryBelowRows() const
    {
        // Prepares for Ctrl+A: the click puts the focus in the library, so that the keys select
        // rows and not the text of a field.
        QList<AccessibleObject> objects;
        const auto tableIn = [](const QList<AccessibleObject>& all) {
            return std::find_if(all.cbegin(), all.cend(), [](const AccessibleObject& object) {
                return object.showing && object.role == QLatin1String("table");
            });
        };
        ASSERT_TRUE(VirtualDisplay::waitFor(
            [&] {
                objects = accessibleObjects();
                return tableIn(objects) != objects.cend();
            },
            15000))
            << "no library list";
        // Points into objects, so that list must not be read again while table is in use.
        const auto table = tableIn(objects);
        std::optional<AccessibleObject> first;
        // Starts at the table's top, so a library without rows counts as free over its whole
        // height.
        int rowsBottom = table->extents.top();
        for (const AccessibleObject& object : objects)
            if (object.showing && object.role == QLatin1String("table cell")
                && table->extents.intersects(object.extents)) {
                // Cells that do not touch the table, such as those of the custom tags, are left
                // out. A row cut off by the lower edge may reach below the table; the room
                // computed further down is then negative and the first row is clicked.
                rowsBottom = std::max(rowsBottom, object.extents.bottom());
                if (!first || object.extents.top() < first->extents.top())
                    first = object;
            }
        // Needs at least 30 pixels of room and clicks in the middle of it. With the rows ending at
        // 700 and the table at 800 the click goes to y 750; with the rows ending at 780 only 20
        // are left and the topmost row is clicked.
        if (table->extents.bottom() - rowsBottom >= 30) {
            clickAt(table->extents.center().x(), (rowsBottom + table->extents.bottom()) / 2);
            return;
        }
        ASSERT_TRUE(first) << "no room below the rows, and no row";
        clickOn(*first);
    }
    // Chooses an item of a menu of the window's menu bar.
    void chooseMenuItem(const QString& menu, const QString& item) const
    {
        // Menu titles and the entries inside share the role "menu item". The entry is looked up
        // only after the click on the title, as it is not showing until the menu is open.
        const std::optional<AccessibleObject> title = shownObject(QStringLiteral("menu item"), menu);
        ASSERT_TRUE(title) << menu.toStdString();
        clickOn(*title);
        const std::optional<AccessibleObject> entry = shownObject(QStringLiteral("menu item"), item);
        ASSERT_TRUE(entry) << item.toStdString();
        clickOn(*entry);
    }

    // Shared by the program, xdotool and the reader script, so that they meet on the same display
    // and bus. It is built anew at each call from the members as they stand, but a running process
    // keeps what it was given: change m_scale or m_busAddress before startProgram().
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display.name());
        // Names the X11 platform outright, so a desktop session around the test cannot draw the
        // program to a display of its own.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // Settings go to a temporary folder: the tests start from known values and leave those of
        // the person running them alone.
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_config.path());
        if (m_scale != 1)
            env.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(m_scale));
        if (!m_busAddress.isEmpty()) {
            env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_busAddress);
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
            // Makes Qt publish its objects on the bus although no assistive tool has announced
            // itself there.
            env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        }
        // As a user starts it: the debug lines stay quiet.
        env.remove(QStringLiteral("ORRELBY_DEBUG"));
        return env;
    }

    // Returns what the tool printed, trimmed. A call that fails or does not end within ten seconds
    // shows up merely as empty or partial output, so callers check the effect and not the call.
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
        // The repeats come 80 ms apart, near enough for a count of 2 to be taken as a double
        // click. The pause afterwards gives the program time to react before the next step.
        xdotool({QStringLiteral("mousemove"), QString::number(x), QString::number(y), QStringLiteral("click"),
                 QStringLiteral("--repeat"), QString::number(count), QStringLiteral("--delay"), QStringLiteral("80"),
                 QStringLiteral("1")});
        QThread::msleep(600);
    }
    // The program's windows that are mapped, the main window included.
    QStringList shownWindows() const
    {
        // Returns window ids as text, one for each line xdotool prints. Tests compare two such
        // lists to notice alerts, sheets and popovers, and a minimised window drops out of the
        // list.
        return xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                        QString::number(m_app.processId())})
            .split(u'\n', Qt::SkipEmptyParts);
    }
    // x, y, width and height of a window's frame on the screen.
    QRect geometryOf(const QString& window) const
    {
        // The tool prints lines such as "WIDTH=1400", which become the entry WIDTH with the value
        // 1400. A missing line counts as 0, so a window that is gone gives an empty rectangle.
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
        // Windows are recognised as new by comparing ids with this list, so it has to be taken
        // before the action.
        const QStringList before = shownWindows();
        QStringList opened;
        // Tries up to four times, four seconds each, and stops as soon as something has opened.
        // The action may therefore run more than once and must bear being repeated.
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
        // Two or more new windows give an empty string as well, since it would be unclear which
        // one the action brought up.
        return opened.size() == 1 ? opened.first() : QString();
    }
    // Several keys in one go: faster than a person, as a script is.
    void keysAtOnce(const QStringList& keys) const { xdotool(QStringList{QStringLiteral("key")} + keys); }

    // What the title bar's double click does under the window manager.
    void maximise() const
    {
        // Ten pixels above the window's own content lies the title bar, which exists only once
        // startWindowManager() has succeeded. m_window must be set, so the program has to be
        // running too.
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), m_window, QStringLiteral("400"),
                 QStringLiteral("-10"), QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                 QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")});
        QThread::msleep(1000);
    }

    // The keys go to whatever has the focus at that moment; click the field or focus the window
    // first.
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
        // Here the library must have the focus before Ctrl+A. Further down the same keys, sent to
        // the album field, select its old text so that typing replaces it.
        clickLibraryBelowRows(); // the empty part of the library, then all of its rows
        key(QStringLiteral("ctrl+a"));
        // All from one reading: a reading of a long library takes seconds.
        std::optional<AccessibleObject> field;
        // The positions of the field, the box and the button come from one reading and are clicked
        // one after another, so the wait ends only when the three are there together.
        std::optional<AccessibleObject> box;
        std::optional<AccessibleObject> saveAll;
        ASSERT_TRUE(VirtualDisplay::waitFor(
            [&] {
                const QList<AccessibleObject> objects = accessibleObjects();
                field = fieldUnderIn(objects, QStringLiteral("Album:"));
                box = applyBoxIn(objects, QStringLiteral("Album:"));
                saveAll = shownIn(objects, QStringLiteral("push button"), QStringLiteral("Save All"));
                return field && box && saveAll;
            },
            15000))
            << "no album field, apply-to-all box beside it or Save All";
        clickOn(*field);
        key(QStringLiteral("ctrl+a"));
        type(album);
        clickOn(*box); // it explains itself once
        key(QStringLiteral("Return"));
        clickOn(*saveAll);
    }

    // The settings an earlier run left; before startProgram().
    void writeSettings(const QJsonObject& values) const
    {
        // Writes the settings file whole, replacing what was there, in the form {"version": 1,
        // "values": {...}}. Each entry of values is itself an object with a "type" and a "value",
        // as the callers show.
        QDir(m_config.path()).mkpath(QStringLiteral("Orrelby"));
        QFile settings(QDir(m_config.path()).filePath(QStringLiteral("Orrelby/defaults.json")));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write(QJsonDocument(QJsonObject{{u"version"_s, 1}, {u"values"_s, values}}).toJson());
    }

    // Presses Return in a window that the last click brought up (a tip that explains a box once).
    void dismissWindowsOpenedSince(const QStringList& before) const
    {
        // The pause lets a tip appear before the windows are compared. If none has come, no key is
        // pressed.
        QThread::msleep(800);
        for (const QString& window : shownWindows())
            if (!before.contains(window)) {
                xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
                key(QStringLiteral("Return"));
            }
        // Gives the focus back to the main window, where the shortcuts that follow are meant to
        // arrive.
        xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), m_window});
    }

    // May be called again within a test once the previous process has ended; the settings in
    // m_config then carry over from one run to the next. The paths and the environment are taken
    // as they stand now, so later changes to m_paths do not reach the running program.
    void startProgram()
    {
        m_app.setProcessEnvironment(environment());
        m_app.start(QStringLiteral(ORRELBY_BINARY), m_paths);
        ASSERT_TRUE(m_app.waitForStarted(10000));
        ASSERT_TRUE(VirtualDisplay::waitFor(
            [&] {
                // The pattern is anchored at both ends, so a window that merely has the name
                // within a longer title is not taken for the main one. Of several matches the
                // first is kept.
                m_window = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                    QStringLiteral("^Orrelby$")})
                               .section(u'\n', 0, 0);
                return !m_window.isEmpty();
            },
            20000))
            << "the main window did not appear";
        // The files reach the library a moment after the window.
        QThread::msleep(2500);
        // key() and type() name no window, so the main window has to hold the focus before a test
        // sends its first shortcut.
        xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), m_window});
    }

    // Declared first so that it is built before the processes that draw on it and destroyed after
    // them.
    VirtualDisplay m_display;
    QTemporaryDir m_runtime;
    QProcess m_bus;
    // Empty until startAccessibility() has run; environment() goes by that.
    QString m_busAddress;
    QTemporaryDir m_files;
    QTemporaryDir m_config;
    // The program's arguments, at first the three copies. Tests replace them with a folder, add to
    // them or clear them before the start.
    QStringList m_paths;
    QProcess m_app;
    // The X id of the main window, looked up again at each start.
    QString m_window;
    // Handed on as QT_SCALE_FACTOR when it differs from 1; to be set before the program starts.
    double m_scale = 1;
};

// Saves one file and then several in the same session, so that the second save also shows whether
// it keeps what the first one wrote.
TEST_F(EndToEndTest, EditOneTitleThenOneAlbumForAllAndFindThemOnDisk)
{
    // Read before the program starts, as the value the unselected file must still have after the
    // first save.
    const QString otherTitle = tagOf(m_paths.at(1), &TagLib::Tag::title);
    startAccessibility();
    startProgram();

    clickRowOf(m_paths.at(0));
    const std::optional<AccessibleObject> title = fieldUnder(QStringLiteral("Title:"));
    ASSERT_TRUE(title) << "no title field";
    clickOn(*title);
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

    // The program is ended before its output is read, so that lines written while it closes are
    // among those searched.
    m_app.terminate();
    m_app.waitForFinished(5000);
    const QString console = QString::fromLocal8Bit(m_app.readAllStandardError() + m_app.readAllStandardOutput());
    EXPECT_FALSE(console.contains(QStringLiteral("getColumnsFromUserdefaults"))) << "debug lines without ORRELBY_DEBUG";
}

// The popovers are opened where room is short: the first from a button at the foot of a maximised
// window, the second from a row of the table. Both must lie wholly within the screen rectangle.
TEST_F(EndToEndTest, InAMaximisedWindowTheCustomFieldPopoversLieOnScreenAndTheirFieldReachesTheFile)
{
    ASSERT_TRUE(m_display.startWindowManager());
    startAccessibility();
    startProgram();
    maximise();
    const QRect screen(0, 0, 1400, 900);
    ASSERT_EQ(geometryOf(m_window).width(), screen.width()) << "not maximised";

    clickRowOf(m_paths.at(0));
    clickOn(QStringLiteral("page tab"), QStringLiteral("Custom"));
    const std::optional<AccessibleObject> plus = shownObject(QStringLiteral("push button"), QStringLiteral("Add Tag"));
    ASSERT_TRUE(plus) << "no + under the custom tags";
    // The button's lower edge must lie below 675, three quarters of 900, or the test would not try
    // a popover that has little room beneath it.
    EXPECT_GT(plus->extents.bottom(), screen.height() * 3 / 4) << "the + is not at the foot of the screen";
    const QString add = windowOpenedBy([&] { clickOn(*plus); });
    ASSERT_FALSE(add.isEmpty()) << "no popover";
    EXPECT_TRUE(screen.contains(geometryOf(add))) << "the + popover leaves the screen";
    // The name is typed first, then Tab leads to the value. Shift+Tab goes back to the name
    // because Return is to be tried from there.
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
    const std::optional<AccessibleObject> row = shownObject(QStringLiteral("table cell"), QStringLiteral("E2EMOOD"));
    ASSERT_TRUE(row) << "no row of the new field";
    // The row takes a double click, hence the count of 2.
    const QString edit = windowOpenedBy([&] { clickOn(*row, 2); });
    ASSERT_FALSE(edit.isEmpty()) << "no edit popover";
    const QRect frame = geometryOf(edit);
    EXPECT_TRUE(screen.contains(frame)) << "the edit popover leaves the screen";
    key(QStringLiteral("ctrl+a"));
    type(QStringLiteral("calmer"));
    // The popover's frame limits the search, so a button called Done elsewhere is not clicked by
    // mistake.
    const std::optional<AccessibleObject> done
        = shownObject(QStringLiteral("push button"), QStringLiteral("Done"), frame);
    ASSERT_TRUE(done) << "no Done in the edit popover";
    clickOn(*done);
    key(QStringLiteral("ctrl+s"));
    EXPECT_TRUE(
        VirtualDisplay::waitFor([&] { return mutagenTag(m_paths.at(0), u"TXXX:E2EMOOD"_s) == u"calmer"_s; }, 20000))
        << mutagenTag(m_paths.at(0), u"TXXX:E2EMOOD"_s).toStdString();
}

// The program gets a single folder as its argument. A file it failed to load would keep its old
// album, so finding the new one in the three files shows that each was listed and could be
// written.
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
    startAccessibility();
    startProgram();
    setAlbumOfAllAndSaveAll(QStringLiteral("E2E Kinds"));
    // Each format has its own name for the album, so each path is paired with the key that mutagen
    // uses for that kind of file.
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
    // The numbers are chosen so that natural and plain text order differ: by characters "10
    // ten.mp3" would come before "2 two.mp3".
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
        // The reader's order need not be the order on the screen, so the cells are sorted by their
        // top edge.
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
        // Waits for the number of rows alone. The order is judged afterwards from that same
        // reading, so a list that first appears in the wrong order fails even if it would be
        // sorted later.
        EXPECT_TRUE(VirtualDisplay::waitFor([&] { return (shown = listed()).size() == names.size(); }, 20000))
            << "start " << start << ": " << shown.join(u", "_s).toStdString();
        EXPECT_EQ(shown, names) << "start " << start;
        m_app.terminate();
        // The same QProcess is started again in the next round, which needs the old process to
        // have ended.
        ASSERT_TRUE(m_app.waitForFinished(10000));
    }
}

// Replace All across the files and Save All pressed at once after it, as fast as a script:
// the file that cannot be written is named in an alert, the others hold the new title.
TEST_F(EndToEndTest, ReplaceAllThenSaveAllAtOnceNamesTheFileThatCouldNotBeWritten)
{
    // The flag must be cleared again before the test ends, or the temporary folder could not be
    // removed. The steps up to that point use EXPECT, which carries on after a failure, so the
    // flag is cleared in that case as well.
    testsupport::setImmutable(m_paths.at(2), true);
    startAccessibility();
    startProgram();
    key(QStringLiteral("ctrl+f")); // the Find field takes the focus
    key(QStringLiteral("Tab"));
    type(QStringLiteral("Name"));
    key(QStringLiteral("shift+Tab"));
    type(QStringLiteral("Fixture Titl"));
    QThread::msleep(1500); // the hits of "Fixture Titl" are listed
    // Taken after the search has settled and just before the burst of keys, so that windows found
    // later are due to the save.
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
        // Reads the windows at each call and drops those known from before.
        QStringList windows = shownWindows();
        windows.removeIf([&](const QString& window) { return before.contains(window); });
        return windows;
    };
    VirtualDisplay::waitFor([&] { return !opened().isEmpty(); }, 20000);
    // The first new window may be the progress sheet. After the pause only what stays open is
    // counted, which should be the one report.
    QThread::msleep(1500);
    const QStringList report = opened();
    testsupport::setImmutable(m_paths.at(2), false);
    EXPECT_EQ(report.size(), 1) << "the file that could not be written was not reported";
    EXPECT_TRUE(labelShownWith({QStringLiteral("2 files saved."), QStringLiteral("1 file is not writable:"),
                                QStringLiteral("flac.flac")}));
    // The file that could not be written must still hold its old title; the key is matched without
    // regard to letter case.
    EXPECT_EQ(mutagenTag(m_paths.at(2), u"title"_s), QStringLiteral("Fixture Title"));
}

// An Ogg Opus file given at start is named in an alert with its kind and left out; a Save All
// of an album for every listed file then reports nothing and leaves the Opus file as it was.
TEST_F(EndToEndTest, AnOpusFileAtImportIsNamedAndNotListed)
{
    const QString opus = QDir(m_files.path()).filePath(QStringLiteral("voice.opus"));
    ASSERT_TRUE(QFile::copy(testsupport::fixturePath(QStringLiteral("ogg-opus.ogg")), opus));
    QFile::setPermissions(opus, QFile::ReadOwner | QFile::WriteOwner);
    // The whole content is kept, so that the comparison at the end notices a change anywhere in
    // the file and not just in its tags.
    const QByteArray opusBefore = testsupport::readBytes(opus);
    m_paths << opus;
    startAccessibility();
    startProgram();
    QString alert;
    // Any window besides the main one is taken for the alert, as nothing has been clicked yet that
    // could open another.
    for (const QString& window : shownWindows())
        if (window != m_window)
            alert = window;
    ASSERT_FALSE(alert.isEmpty()) << "the Opus file was not reported";
    EXPECT_TRUE(labelShownWith({QStringLiteral("“voice.opus” is an Ogg Opus file, which Orrelby cannot edit.")}));
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), alert});
    key(QStringLiteral("Return"));
    EXPECT_TRUE(VirtualDisplay::waitFor([&] { return !shownWindows().contains(alert); }, 5000));

    // Listed once the alert is gone, so that a report from the save would show as a difference
    // from this.
    const QStringList before = shownWindows();
    setAlbumOfAllAndSaveAll(QStringLiteral("E2E Opus"));
    // The first three paths are the usual copies; the Opus file was appended as the fourth and is
    // left out here.
    for (const QString& path : m_paths.mid(0, 3))
        EXPECT_TRUE(VirtualDisplay::waitFor([&] { return tagOf(path, &TagLib::Tag::album) == u"E2E Opus"_s; }, 20000))
            << path.toStdString();
    EXPECT_EQ(shownWindows(), before) << "the save reported a failure: the Opus file was listed";
    EXPECT_EQ(testsupport::readBytes(opus), opusBefore);
}

// The first value of a field of each frame whose name starts so, as mutagen reads them.
QStringList mutagenFrames(const QString& path, const QString& frame, const QString& name)
{
    // Matches by the start of the key because mutagen adds to the frame's name, as in "USLT::eng"
    // or "APIC:" followed by a description. The result has one entry for each value of each
    // matching frame.
    QStringList values;
    const std::optional<QJsonObject> fields = testsupport::nativeTagFields(path);
    // The loop checks fields before it touches the iterator, so a file that cannot be read gives
    // an empty list.
    for (auto it = fields ? fields->constBegin() : QJsonObject::const_iterator(); fields && it != fields->constEnd(); ++it) {
        if (!it.key().startsWith(frame))
            continue;
        for (const QJsonValue& value : it.value().toArray()) {
            const QJsonValue field = value.toObject().value(name);
            // A field may be a list or a plain string; of a list the first entry is taken. A value
            // without that field adds an empty string.
            values << (field.isArray() ? field.toArray().first().toString() : field.toString());
        }
    }
    return values;
}

// With no paths the program starts on an empty library. The prompt is looked up by its words
// alone, whatever its role, and the last loop goes through hidden objects too.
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
    // The title must not be empty and must differ from the album; otherwise the album would look
    // right at the end even if nothing had been pasted.
    ASSERT_FALSE(title.isEmpty());
    ASSERT_NE(tagOf(m_paths.at(0), &TagLib::Tag::album), title);
    startAccessibility();
    startProgram();
    clickRowOf(m_paths.at(0));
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
    // The server lives in this process and answers while VirtualDisplay::waitFor() serves events.
    // During the blocking xdotool and reader calls its requests have to wait.
    FakeWebServer server;
    const QByteArray cover = testsupport::pictureBytes("PNG", Qt::darkCyan, 16);
    // Leads the program through both downloads: the album query answers with the address of
    // /cover.png on this same server, the program fetches the picture from there, and the lyric
    // query gets a small JSON object. Other paths get 404.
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
    writeSettings(
        QJsonObject{{u"LastFmAddressKey"_s,
                     QJsonObject{{u"type"_s, u"string"_s}, {u"value"_s, QString::fromLatin1(server.baseUrl())}}},
                    {u"LyricServiceSitesKey"_s,
                     QJsonObject{{u"type"_s, u"stringList"_s},
                                 {u"value"_s, QJsonArray{u"site0"_s, u"site1"_s, u"site2"_s, u"site3"_s}}}}});
    // One file is enough, and it is the mp3, since the last checks look for the ID3 frames APIC
    // and USLT.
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
    clickRowOf(m_paths.at(0));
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
    // Goes back to the album query among the recorded requests to see that the key typed into the
    // preferences was sent along.
    const auto lastFm = std::find_if(server.requests().cbegin(), server.requests().cend(),
                                     [](const auto& r) { return r.path() == "/2.0/"; });
    ASSERT_NE(lastFm, server.requests().cend());
    EXPECT_EQ(lastFm->queryValue(QStringLiteral("api_key")), apiKey);
    // The downloads are looked for on disk only after this Save: first the picture by its type,
    // then the words of the lyric.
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
    startAccessibility();
    startProgram();
    clickOn(QStringLiteral("menu item"), QStringLiteral("Orrelby")); // the application menu
    key(QStringLiteral("Up")); // Quit, the last item
    key(QStringLiteral("Up")); // Hide Orrelby above it
    key(QStringLiteral("Return"));
    EXPECT_TRUE(VirtualDisplay::waitFor([&] { return !shownWindows().contains(m_window); }, 15000)) << "still shown";
    // Tells hiding from quitting: in both cases the window is gone from the screen, but here the
    // process must still run.
    EXPECT_EQ(m_app.state(), QProcess::Running);
    EXPECT_TRUE(VirtualDisplay::waitFor(
        [&] {
            // The request is sent again in each round of the wait, in case the window manager was
            // not ready for an earlier one.
            xdotool({QStringLiteral("windowactivate"), m_window});
            return shownWindows().contains(m_window);
        },
        20000))
        << "not restored";
}

// Two files rated 2 and 4 beside a third: the rating's box over the two cannot apply the blank
// entry it shows, and a Save All after a click on it leaves every file its own rating.
TEST_F(EndToEndTest, TheRatingBoxOverDifferingRatingsLeavesEveryFileItsRating)
{
    startAccessibility();
    startProgram();
    // Takes the fields of the files in the order of m_paths. A file that cannot be read counts as
    // an empty object, so the lists keep matching by index.
    const auto fieldsOfAll = [&] {
        QList<QJsonObject> all;
        for (const QString& path : m_paths)
            all << testsupport::nativeTagFields(path).value_or(QJsonObject());
        return all;
    };
    const QList<QJsonObject> unrated = fieldsOfAll();
    // Rows are reached from the first by the arrow keys, the library keeping the focus.
    const auto rateRow = [&](int row, int stars) {
        // The row is counted from the first file with the Down key and the result is looked up at
        // the same index of m_paths, so this needs the library to list the files in that order.
        clickRowOf(m_paths.at(0));
        for (int step = 0; step < row; ++step)
            key(QStringLiteral("Down"));
        const std::optional<AccessibleObject> tab
            = shownObject(QStringLiteral("page tab"), QStringLiteral("Additional"));
        ASSERT_TRUE(tab) << "no Additional tab";
        clickOn(*tab);
        const std::optional<AccessibleObject> rating
            = fieldUnder(QStringLiteral("Rating:"), QStringLiteral("combo box"));
        ASSERT_TRUE(rating) << "no rating pop-up";
        clickOn(*rating);
        // One Down for each star, counted from the blank entry at which an unrated file starts: 2
        // presses give two stars, 4 give four.
        for (int step = 0; step < stars; ++step)
            key(QStringLiteral("Down"));
        key(QStringLiteral("Return"));
        key(QStringLiteral("ctrl+s"));
        const QString path = m_paths.at(row);
        // Waits for any change against the unrated state, which spares the test from knowing how
        // each format stores a rating.
        EXPECT_TRUE(VirtualDisplay::waitFor(
            [&] { return testsupport::nativeTagFields(path).value_or(QJsonObject()) != unrated.at(row); }, 20000))
            << "the rating did not reach " << path.toStdString();
    };
    rateRow(0, 2);
    rateRow(1, 4);
    const QList<QJsonObject> rated = fieldsOfAll();

    clickRowOf(m_paths.at(0));
    key(QStringLiteral("shift+Down")); // the two rated files
    const std::optional<AccessibleObject> rating = fieldUnder(QStringLiteral("Rating:"), QStringLiteral("combo box"));
    ASSERT_TRUE(rating);
    EXPECT_TRUE(rating->name.isEmpty() || rating->name == rating->text) << rating->name.toStdString();
    const std::optional<AccessibleObject> box = applyBoxOf(QStringLiteral("Rating:"));
    ASSERT_TRUE(box) << "no apply-to-all box beside the rating";
    EXPECT_FALSE(box->enabled) << "the box applies the blank entry over differing ratings";
    const QStringList before = shownWindows();
    // The box is clicked although it should be disabled, to see that the click has no effect. A
    // window it may bring up is closed before Save All.
    clickOn(*box);
    dismissWindowsOpenedSince(before);
    clickOn(QStringLiteral("push button"), QStringLiteral("Save All"));
    // The expected outcome is that nothing changes, which cannot be polled for, so the test waits
    // a fixed time and then compares.
    QThread::msleep(4000);
    const QList<QJsonObject> after = fieldsOfAll();
    for (qsizetype index = 0; index < m_paths.size(); ++index)
        EXPECT_EQ(testsupport::nativeFieldDifferences(rated.at(index), after.at(index)), QString())
            << m_paths.at(index).toStdString();
}

// The wheel turned over the editor's pop-ups, as one scrolls the panel, leaves every value as
// it was: a Save All afterwards writes nothing new.
TEST_F(EndToEndTest, TheWheelOverTheEditorsPopUpsChangesNoFile)
{
    startAccessibility();
    startProgram();
    QList<QJsonObject> before;
    for (const QString& path : m_paths)
        before << testsupport::nativeTagFields(path).value_or(QJsonObject());
    // Kept for two uses: a click 20 pixels above the list's lower edge, and its right edge as the
    // line beyond which the editor's pop-ups lie.
    std::optional<AccessibleObject> library;
    ASSERT_TRUE(VirtualDisplay::waitFor(
        [&] {
            for (const AccessibleObject& object : accessibleObjects())
                if (object.showing && object.role == QLatin1String("table"))
                    library = object;
            return library.has_value();
        },
        15000))
        << "no library list";
    // The empty part of the library, then all of its rows.
    clickAt(library->extents.center().x(), library->extents.bottom() - 20);
    key(QStringLiteral("ctrl+a"));
    int turned = 0;
    for (const QString& tab : {u"General"_s, u"Additional"_s, u"Advanced"_s}) {
        const std::optional<AccessibleObject> page = shownObject(QStringLiteral("page tab"), tab);
        ASSERT_TRUE(page) << "no " << tab.toStdString() << " tab";
        clickOn(*page);
        // The editor lies right of the library's list.
        for (const AccessibleObject& object : accessibleObjects()) {
            // Combo boxes that begin left of the list's right edge are not part of the editor and
            // are skipped.
            if (!object.showing || object.role != QLatin1String("combo box")
                || object.extents.left() < library->extents.right())
                continue;
            // Button 5 is the wheel turned down, here by two notches with the pointer over the
            // middle of the pop-up.
            xdotool({QStringLiteral("mousemove"), QString::number(object.extents.center().x()),
                     QString::number(object.extents.center().y()), QStringLiteral("click"), QStringLiteral("--repeat"),
                     QStringLiteral("2"), QStringLiteral("5")});
            ++turned;
        }
    }
    // Guards against a test that passes because it found nothing to turn the wheel over.
    EXPECT_GE(turned, 3) << "too few pop-ups were found";
    key(QStringLiteral("ctrl+alt+s")); // Save All
    QThread::msleep(4000);
    for (qsizetype index = 0; index < m_paths.size(); ++index)
        EXPECT_EQ(testsupport::nativeFieldDifferences(
                      before.at(index), testsupport::nativeTagFields(m_paths.at(index)).value_or(QJsonObject())),
                  QString())
            << m_paths.at(index).toStdString();
}

// Typed genres survive a switch of the Custom Lists pop-up to Moods and back, and the close.
TEST_F(EndToEndTest, CustomListsKeepWhatIsTypedAcrossASwitchAndTheClose)
{
    startAccessibility();
    startProgram();
    const std::optional<AccessibleObject> preferences = shownObject({}, QStringLiteral("Preferences"));
    ASSERT_TRUE(preferences);
    const QString window = windowOpenedBy([&] { clickOn(*preferences); });
    ASSERT_FALSE(window.isEmpty()) << "no preferences window";
    const std::optional<AccessibleObject> pane = shownObject({}, QStringLiteral("Custom Lists"));
    ASSERT_TRUE(pane) << "no Custom Lists pane";
    clickOn(*pane);
    // Recognises the list of genres by one of its entries, "Classic Rock". An empty result
    // therefore also tells that another list is shown.
    const auto listText = [&] {
        for (const AccessibleObject& object : accessibleObjects())
            if (object.showing && object.role == QLatin1String("text") && object.text.contains(u"Classic Rock"_s))
                return std::optional<AccessibleObject>(object);
        return std::optional<AccessibleObject>();
    };
    std::optional<AccessibleObject> genres;
    ASSERT_TRUE(VirtualDisplay::waitFor([&] { return (genres = listText()).has_value(); }, 15000)) << "no genre list";
    clickOn(*genres);
    key(QStringLiteral("ctrl+End"));
    key(QStringLiteral("Return"));
    type(QStringLiteral("E2E Genre"));
    // Limits the search for pop-ups to the preferences window, as the main window may show one
    // with the same text.
    const QRect frame = geometryOf(window);
    // Finds the pop-up by the entry it shows now, then moves the given number of steps from there,
    // so shown must be the current choice.
    const auto chooseList = [&](const QString& shown, int steps, const char* direction) {
        const std::optional<AccessibleObject> popUp = shownObject(QStringLiteral("combo box"), shown, frame);
        ASSERT_TRUE(popUp) << "no list pop-up showing " << shown.toStdString();
        clickOn(*popUp);
        for (int step = 0; step < steps; ++step)
            key(QString::fromLatin1(direction));
        key(QStringLiteral("Return"));
    };
    // One step down leads from Genre to Mood, one step up leads back. In between the genre text
    // must be gone, or the return would prove nothing.
    chooseList(QStringLiteral("Genre"), 1, "Down");
    EXPECT_FALSE(listText()) << "the genres are still shown";
    chooseList(QStringLiteral("Mood"), 1, "Up");
    std::optional<AccessibleObject> back;
    EXPECT_TRUE(
        VirtualDisplay::waitFor([&] { return (back = listText()) && back->text.contains(u"E2E Genre"_s); }, 5000))
        << "the typed genre was lost at the switch";
    clickOn(*back);
    key(QStringLiteral("ctrl+End"));
    key(QStringLiteral("Return"));
    type(QStringLiteral("E2E Second"));
    key(QStringLiteral("Escape")); // closes the preferences
    ASSERT_TRUE(VirtualDisplay::waitFor([&] { return !shownWindows().contains(window); }, 5000));

    // Uses the position of the Preferences button from the first reading, since the main window
    // has not been moved. It is brought to the front on each try because the click has to land on
    // it.
    const QString reopened = windowOpenedBy([&] {
        xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), m_window});
        clickOn(*preferences);
    });
    ASSERT_FALSE(reopened.isEmpty()) << "the preferences did not open again";
    std::optional<AccessibleObject> stored;
    EXPECT_TRUE(VirtualDisplay::waitFor(
        [&] {
            stored = listText();
            // Both lines are required: the first was typed before the switch of lists, the second
            // just before the close.
            return stored && stored->text.contains(u"E2E Genre"_s) && stored->text.contains(u"E2E Second"_s);
        },
        15000))
        << (stored ? stored->text.toStdString() : std::string("no genre list"));
}

// Another program adds an album and a composer to a loaded file; a save of a new title in the
// window then shows the file as it is on disk.
TEST_F(EndToEndTest, AfterASaveTheEditorShowsWhatAnotherProgramAddedToTheFile)
{
    startAccessibility();
    startProgram();
    clickRowOf(m_paths.at(0));
    // The file changes on disk after the program has loaded it, and nothing in the window is told
    // so. The save of the title is what should bring the new values in.
    ASSERT_TRUE(testsupport::setEasyTags(m_paths.at(0),
                                         {{u"album"_s, u"Their Album"_s}, {u"composer"_s, u"Their Composer"_s}}));
    const std::optional<AccessibleObject> title = fieldUnder(QStringLiteral("Title:"));
    ASSERT_TRUE(title) << "no title field";
    clickOn(*title);
    key(QStringLiteral("ctrl+a"));
    type(QStringLiteral("E2E Title"));
    key(QStringLiteral("ctrl+s"));
    ASSERT_TRUE(VirtualDisplay::waitFor([&] { return mutagenTag(m_paths.at(0), u"TIT2"_s) == u"E2E Title"_s; }, 20000));
    for (const auto& [caption, frame] : {std::pair{QStringLiteral("Title:"), QStringLiteral("TIT2")},
                                         std::pair{QStringLiteral("Album:"), QStringLiteral("TALB")},
                                         std::pair{QStringLiteral("Composer:"), QStringLiteral("TCOM")}}) {
        const QString onDisk = mutagenTag(m_paths.at(0), frame);
        // Ensures that the comparison below is not between two blanks, and that the save has kept
        // the album and composer added from outside.
        EXPECT_FALSE(onDisk.isEmpty()) << frame.toStdString();
        std::optional<AccessibleObject> field;
        EXPECT_TRUE(
            VirtualDisplay::waitFor([&] { return (field = fieldUnder(caption)) && field->text == onDisk; }, 10000))
            << caption.toStdString() << " shows " << (field ? field->text.toStdString() : std::string("nothing"))
            << ", the disk holds " << onDisk.toStdString();
    }
}

// File Name to Tag on the last of three selected files gives it a title of its own: the editor
// of the three says their titles differ.
TEST_F(EndToEndTest, AfterFileNameToTagOnThreeFilesTheEditorShowsMultipleValues)
{
    m_paths.clear();
    for (const char* name : {"1_Ann.mp3", "2_Bob.mp3", "3_Cy.mp3"}) {
        const QString path = QDir(m_files.path()).filePath(QString::fromLatin1(name));
        // The three files are copies of one fixture, so they start with the same title; a
        // difference at the end can come only from the sheet.
        ASSERT_TRUE(QFile::copy(testsupport::fixturePath(QStringLiteral("mp3-id3v24.mp3")), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        m_paths << path;
    }
    startAccessibility();
    startProgram();
    clickRowOf(m_paths.at(0)); // then the next two
    key(QStringLiteral("shift+Down"));
    key(QStringLiteral("shift+Down"));
    const std::optional<AccessibleObject> before = fieldUnder(QStringLiteral("Title:"));
    ASSERT_TRUE(before) << "no title field";
    ASSERT_EQ(before->text, tagOf(m_paths.at(0), &TagLib::Tag::title)) << "the copies share their title";
    // The pattern it offers first is the track number and the title around "_".
    const QString sheet
        = windowOpenedBy([&] { chooseMenuItem(QStringLiteral("Edit"), QStringLiteral("File Name to Tag...")); });
    ASSERT_FALSE(sheet.isEmpty()) << "no File Name to Tag window";
    // Save is searched for within the sheet, as the main window has a button of that name as well.
    const QRect frame = geometryOf(sheet);
    const std::optional<AccessibleObject> save
        = shownObject(QStringLiteral("push button"), QStringLiteral("Save"), frame);
    ASSERT_TRUE(save);
    clickOn(*save);
    ASSERT_TRUE(VirtualDisplay::waitFor([&] { return !shownWindows().contains(sheet); }, 5000));
    std::optional<AccessibleObject> title;
    EXPECT_TRUE(VirtualDisplay::waitFor(
        [&] {
            // An empty field alone could also mean a lost title, so the hint in the description is
            // required with it.
            title = fieldUnder(QStringLiteral("Title:"));
            return title && title->text.isEmpty() && title->description == u"<Multiple Values>"_s;
        },
        10000))
        << "the title shows “" << (title ? title->text.toStdString() : std::string()) << "” over “"
        << (title ? title->description.toStdString() : std::string()) << "”";
}

} // namespace

// The main bulk job by hand, twice in one window: it once took minutes for a thousand files,
// and longer the second time.
TEST_F(EndToEndTest, AnAlbumForAThousandFilesIsSavedInSecondsAndAgain)
{
    // A copy of the three paths made before m_paths grows, so that the remainder below keeps
    // cycling through these three: i = 4 takes fixture 1 and becomes "4-m4a-aac.m4a". With the 999
    // copies the library holds 1002 files.
    const QStringList fixtures = m_paths;
    for (int i = 0; i < 999; ++i) {
        const QString& from = fixtures.at(i % fixtures.size());
        const QString path = QDir(m_files.path()).filePath(QStringLiteral("%1-%2").arg(i).arg(QFileInfo(from).fileName()));
        ASSERT_TRUE(QFile::copy(from, path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        m_paths << path;
    }
    startAccessibility();
    startProgram();
    // Added to the pause in startProgram(), as so many files take longer to load.
    QThread::msleep(3000);
    // The two names differ, so the second round cannot be satisfied by what the first one saved.
    for (const QString& album : {QStringLiteral("Thousand One"), QStringLiteral("Thousand Two")}) {
        // The time includes selecting the rows, reading the objects and typing, not just the
        // writing.
        QElapsedTimer timer;
        timer.start();
        setAlbumOfAllAndSaveAll(album);
        qsizetype saved = 0;
        // Waits up to 120 seconds although 60 are allowed, so that a slow save that does finish is
        // reported by its time and not as missing files.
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

    // The width of the library's list; 0 while none is shown.
    int libraryWidth() const
    {
        // Takes a single reading without waiting. The 0 for a missing list lets callers poll for a
        // width above 0.
        for (const AccessibleObject& object : accessibleObjects())
            if (object.showing && object.role == QLatin1String("table"))
                return object.extents.width();
        return 0;
    }
};

TEST_F(WideEndToEndTest, MaximisedTheLibraryTakesItsShareOfTheWidth)
{
    ASSERT_TRUE(m_display.startWindowManager());
    startAccessibility();
    startProgram();
    int before = 0;
    ASSERT_TRUE(VirtualDisplay::waitFor([&] { return (before = libraryWidth()) > 0; }, 15000)) << "no library list";
    maximise();
    ASSERT_EQ(geometryOf(m_window).width(), 1920) << "not maximised";
    int after = 0;
    // The new layout follows the maximising with some delay, so the width is polled until it has
    // grown, and the last value serves the checks below.
    EXPECT_TRUE(VirtualDisplay::waitFor([&] { return (after = libraryWidth()) > before; }, 10000));
    // The default window is 1200 wide: a share of the 720 more, not a fixed width.
    EXPECT_GE(after, before + 720 / 4) << before << " then " << after;
    // Holds besides the bound above: from a width of 400 the growth rule asks for 580, but a third
    // of the screen asks for 640.
    EXPECT_GE(after, 1920 / 3);
}

// The divider an earlier run left comes up where it was, maximised, run after run: the sizes
// the window takes on its way to the screen do not move it.
TEST_F(WideEndToEndTest, ARememberedDividerComesUpWhereItWasLeftOnEveryRun)
{
    writeSettings(
        QJsonObject{{u"DQ_LAST_DIVIDER_VER_POSITION_KEY"_s, QJsonObject{{u"type"_s, u"double"_s}, {u"value"_s, 785}}}});
    ASSERT_TRUE(m_display.startWindowManager());
    startAccessibility();
    QList<int> widths;
    // Both runs share the settings folder, so the second one starts from what the first one stored
    // when it quit.
    for (int run = 0; run < 2; ++run) {
        startProgram();
        // A window closed maximised may come back so.
        if (geometryOf(m_window).width() != 1920)
            maximise();
        ASSERT_EQ(geometryOf(m_window).width(), 1920) << "run " << run << ": not maximised";
        int width = 0;
        ASSERT_TRUE(VirtualDisplay::waitFor([&] { return (width = libraryWidth()) > 0; }, 15000)) << "no library list";
        // Measures again after a pause, so that a divider which still moves once the list is shown
        // is noticed.
        QThread::msleep(500);
        widths << libraryWidth();
        // Quits by the shortcut as a user would, so that the program goes through its own way of
        // closing before the next run.
        key(QStringLiteral("ctrl+q"));
        ASSERT_TRUE(m_app.waitForFinished(10000)) << "run " << run << ": the program did not quit";
    }
    // The list fills the library's side but for its margins.
    EXPECT_NEAR(widths.at(0), 785, 60);
    // The two runs must agree to the pixel, unlike the loose comparison with 785: even a small
    // shift on each run would add up over many.
    EXPECT_EQ(widths.at(1), widths.at(0));
}

// A scale of the window, the divider an earlier run left (none when 0), and whether the window
// is maximised (at one and a half times the scale its default height is more than the screen's,
// which hides the title bar that maximises it).
struct ScaledCase {
    double scale;
    // The stored position in the settings' own unit; 0 means that no settings file is written.
    int divider;
    bool maximised;
};

// GoogleTest finds this through the type's namespace and uses it in its messages, for example
// "scale 2, divider 785, maximised".
void PrintTo(const ScaledCase& c, std::ostream* os)
{
    *os << "scale " << c.scale << ", divider " << c.divider << (c.maximised ? ", maximised" : "");
}

// The tag editor at a high scale on a screen of 1920 by 1080: fresh, and after a run at the
// usual scale left its divider far to the right.
class ScaledEndToEndTest : public EndToEndTest, public ::testing::WithParamInterface<ScaledCase> {
protected:
    // The parameter is already set when the fixture is built, and the scale has to be in place
    // before startProgram() reads it.
    ScaledEndToEndTest()
        : EndToEndTest({1920, 1080})
    {
        m_scale = GetParam().scale;
    }
};

TEST_P(ScaledEndToEndTest, EveryGeneralFieldIsAsWideAsItsText)
{
    if (GetParam().divider > 0)
        writeSettings(QJsonObject{{u"DQ_LAST_DIVIDER_VER_POSITION_KEY"_s,
                                   QJsonObject{{u"type"_s, u"double"_s}, {u"value"_s, GetParam().divider}}}});
    ASSERT_TRUE(m_display.startWindowManager());
    startAccessibility();
    startProgram();
    if (GetParam().maximised) {
        maximise();
        ASSERT_EQ(geometryOf(m_window).width(), 1920) << "not maximised";
    } else {
        // A window that was not maximised must fit on the screen as it opens, even though it is
        // scaled.
        const QRect frame = geometryOf(m_window);
        EXPECT_TRUE(QRect(0, 0, 1920, 1080).contains(frame))
            << "the fresh window runs off the screen: " << frame.x() << ", " << frame.y() << ", " << frame.width()
            << " x " << frame.height();
    }
    const std::optional<AccessibleObject> title = shownObject(QStringLiteral("label"), QStringLiteral("Title:"));
    ASSERT_TRUE(title) << "no title caption";
    // Returns an iterator into the list it is given, so that list must be a named one that lives
    // as long as the result is used.
    const auto tableOf = [](const QList<AccessibleObject>& objects) {
        return std::find_if(objects.cbegin(), objects.cend(),
                            [](const AccessibleObject& o) { return o.showing && o.role == QLatin1String("table"); });
    };
    const QList<AccessibleObject> before = accessibleObjects();
    const auto library = tableOf(before);
    ASSERT_NE(library, before.cend()) << "no library list";
    // The empty part of the library, then all of its rows: the files share their values.
    clickLibraryBelowRows();
    key(QStringLiteral("ctrl+a"));
    // Waits until the title field holds text, which shows that the selection has reached the
    // editor and its values can be measured.
    std::optional<AccessibleObject> titleField;
    ASSERT_TRUE(VirtualDisplay::waitFor(
        [&] { return (titleField = fieldUnder(QStringLiteral("Title:"))) && !titleField->text.isEmpty(); }, 15000))
        << "no file is shown";
    const std::optional<AccessibleObject> artwork = shownObject(QStringLiteral("label"), QStringLiteral("No Artwork"));
    // The right limit of the fields to be measured: the left edge of the artwork's label, or the
    // edge of the screen when there is none.
    const int panelRight = artwork ? artwork->extents.left() : 1920;
    int fields = 0;
    const QList<AccessibleObject> objects = accessibleObjects();
    for (const AccessibleObject& object : objects) {
        // Picks the filled text fields between the captions and the artwork. Those without text
        // are left out, having nothing that could be cut.
        if (!object.showing || object.role != QLatin1String("text") || object.text.isEmpty()
            || object.extents.left() < title->extents.left() - 10 || object.extents.right() > panelRight)
            continue;
        ++fields;
        // A text longer than its field has extents that reach past the field on one side or the
        // other. A field whose text extents were not delivered has 0 as its left edge and so fails
        // here, unless it lies at the very edge of the screen.
        EXPECT_GE(object.textExtents.left(), object.extents.left()) << object.text.toStdString() << " is cut";
        EXPECT_LE(object.textExtents.right(), object.extents.right()) << object.text.toStdString() << " is cut";
    }
    // Without a lower limit the loop could pass by measuring nothing at all.
    EXPECT_GE(fields, 4) << "the general panel shows too few values";
    const auto table = tableOf(objects);
    ASSERT_NE(table, objects.cend()) << "no library list";
    // A sixth of 1920 is 320 pixels: the fields must not get their room by squeezing the library
    // away.
    EXPECT_GE(table->extents.width(), 1920 / 6) << "the library lost its share";
}

// Each scale runs once without a stored divider and once with one; the cases at scale 2 are
// maximised, those at 1.5 are not.
INSTANTIATE_TEST_SUITE_P(Dividers, ScaledEndToEndTest,
                         ::testing::Values(ScaledCase{2, 0, true}, ScaledCase{2, 785, true}, ScaledCase{1.5, 0, false},
                                           ScaledCase{1.5, 850, false}));

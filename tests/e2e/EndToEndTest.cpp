#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <taglib/fileref.h>
#include <taglib/tag.h>

#include <functional>
#include <memory>

namespace {

// A virtual X display of its own, on the first free number from 90 up.
class VirtualDisplay {
public:
    VirtualDisplay()
    {
        for (int number = 90; number < 190; ++number) {
            if (QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(number))
                || QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)))
                continue;
            m_name = QStringLiteral(":%1").arg(number);
            m_server.start(QStringLiteral("Xvfb"), {m_name, QStringLiteral("-screen"), QStringLiteral("0"),
                                                   QStringLiteral("1400x900x24"), QStringLiteral("-nolisten"),
                                                   QStringLiteral("tcp")});
            const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(number);
            if (waitFor([&] { return QFileInfo::exists(socket); }, 10000))
                return;
            m_server.kill();
            m_server.waitForFinished();
        }
        m_name.clear();
    }
    ~VirtualDisplay()
    {
        m_server.terminate();
        if (!m_server.waitForFinished(5000))
            m_server.kill();
    }
    const QString& name() const { return m_name; }

    static bool waitFor(const std::function<bool()>& done, int timeoutMs)
    {
        for (int waited = 0; waited < timeoutMs; waited += 100) {
            if (done())
                return true;
            QThread::msleep(100);
        }
        return done();
    }

private:
    QString m_name;
    QProcess m_server;
};

QString tagOf(const QString& path, TagLib::String (TagLib::Tag::*field)() const)
{
    const TagLib::FileRef file(QFile::encodeName(path).constData());
    return file.isNull() || !file.tag() ? QString() : QString::fromStdString((file.tag()->*field)().to8Bit(true));
}

class EndToEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* tool : {"Xvfb", "xdotool"})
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
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display.name());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_config.path());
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
    EXPECT_TRUE(VirtualDisplay::waitFor([&] { return tagOf(m_paths.at(0), &TagLib::Tag::title) == "E2E Title"; }, 20000))
        << tagOf(m_paths.at(0), &TagLib::Tag::title).toStdString();
    EXPECT_EQ(tagOf(m_paths.at(1), &TagLib::Tag::title), otherTitle) << "only the selected file was saved";

    click(200, 500); // the empty part of the library, then all of its rows
    key(QStringLiteral("ctrl+a"));
    click(660, 324); // the album field
    key(QStringLiteral("ctrl+a"));
    type(QStringLiteral("E2E Album"));
    click(723, 303); // its apply-to-all box, which explains itself once
    key(QStringLiteral("Return"));
    click(150, 47); // Save All on the toolbar
    for (const QString& path : m_paths)
        EXPECT_TRUE(VirtualDisplay::waitFor([&] { return tagOf(path, &TagLib::Tag::album) == "E2E Album"; }, 20000))
            << path.toStdString() << ": " << tagOf(path, &TagLib::Tag::album).toStdString();
    EXPECT_EQ(tagOf(m_paths.at(0), &TagLib::Tag::title), QStringLiteral("E2E Title"));

    m_app.terminate();
    m_app.waitForFinished(5000);
    const QString console = QString::fromLocal8Bit(m_app.readAllStandardError() + m_app.readAllStandardOutput());
    EXPECT_FALSE(console.contains(QStringLiteral("getColumnsFromUserdefaults"))) << "debug lines without ORRELBY_DEBUG";
}

} // namespace

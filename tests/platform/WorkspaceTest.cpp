/*
 * Tests the desktop-facing platform calls: opening a URL, revealing a file, asking whether a
 * scheme has a handler, and reading or changing the application's stored facts. The URL tests
 * install a handler that records what it is given and remove it before the assertions that may
 * leave the test. The scheme tests point the user data directory at a temporary folder with one
 * desktop entry, then run the event loop until the answer arrives. The bundle and the version
 * check are shared objects, so a value written to them outlives the statement that wrote it.
 */
#include "platform/Bundle/Bundle.h"
#include "platform/ScriptingBridge/ScriptingBridge.h"
#include "platform/VersionCheck/VersionCheck.h"
#include "platform/Workspace/Workspace.h"

#include <gtest/gtest.h>

#include "tests/common/TestSupport.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <optional>

namespace {

TEST(Workspace, OpenGoesToTheInstalledHandler)
{
    QList<QUrl> opened;
    platform::Workspace::setUrlHandler([&](const QUrl& url) {
        opened.append(url);
        return true;
    });
    EXPECT_TRUE(platform::Workspace::openURL(QUrl(QStringLiteral("https://example.test/a"))));
    // The handler holds a reference to the local list, so it goes before ASSERT_EQ, which can
    // return from the test and end the list's life.
    platform::Workspace::setUrlHandler({});
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QUrl(QStringLiteral("https://example.test/a")));
}

TEST(Workspace, RevealWithoutFileManagerOpensTheFolder)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Only the fallback is tested here, so a desktop where the bus name has an owner skips. The
    // skip comes before the handler is installed and leaves nothing to undo.
    if (bus.isConnected() && bus.interface()
        && bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.FileManager1")))
        GTEST_SKIP() << "a file manager answers on this desktop";
    QList<QUrl> opened;
    platform::Workspace::setUrlHandler([&](const QUrl& url) {
        opened.append(url);
        return true;
    });
    platform::Workspace::revealInFileManager(QStringLiteral("/tmp/some folder/song.mp3"));
    platform::Workspace::setUrlHandler({});
    ASSERT_EQ(opened.size(), 1);
    // The file name is cut off and the space in the folder name survives: /tmp/some
    // folder/song.mp3 arrives as the URL of /tmp/some folder.
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(QStringLiteral("/tmp/some folder")));
}

// The desktop's answer for a scheme, with a program registered for "orrelbytest" only.
class WorkspaceScheme : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_data.isValid());
        m_previous = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", m_data.path().toLocal8Bit());
        ASSERT_TRUE(QDir().mkpath(m_data.filePath(QStringLiteral("applications"))));
        QFile entry(m_data.filePath(QStringLiteral("applications/orrelbytest-handler.desktop")));
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
        // The MimeType line is what ties the program to the scheme. The file is closed when the
        // local QFile goes out of scope, so the entry is complete on disk before a test asks.
        entry.write("[Desktop Entry]\nType=Application\nName=Handler\nExec=/bin/true %u\n"
                    "MimeType=x-scheme-handler/orrelbytest;\n");
    }
    // A variable that was unset comes back as an empty one, which the XDG base directory rules
    // treat the same way.
    void TearDown() override { qputenv("XDG_DATA_HOME", m_previous); }

    // Returns the answer for one scheme, checking first that the callback has not run inside the
    // call itself. If the wait times out the result is an empty optional, which equals neither
    // true nor false, so the caller's comparison fails too.
    static std::optional<bool> ask(const QString& scheme)
    {
        std::optional<bool> answer;
        platform::Workspace::canOpenScheme(scheme, [&answer](bool registered) { answer = registered; });
        EXPECT_FALSE(answer.has_value()) << "the answer comes later, from the event loop";
        EXPECT_TRUE(testsupport::spinUntil([&] { return answer.has_value(); }, 10000));
        return answer;
    }

    QTemporaryDir m_data;
    QByteArray m_previous;
};

TEST_F(WorkspaceScheme, KnowsARegisteredProgram)
{
    EXPECT_EQ(ask(QStringLiteral("orrelbytest")), true);
}

TEST_F(WorkspaceScheme, SaysNoForASchemeNobodyHandles)
{
    EXPECT_EQ(ask(QStringLiteral("orrelbytest-nobody")), false);
}

TEST_F(WorkspaceScheme, NeverRunsAMalformedName)
{
    // A URL scheme may hold letters, digits, plus, minus and dot only, so the semicolon and the
    // space rule this name out. The answer still has to come through the callback, as ask()
    // checks.
    EXPECT_EQ(ask(QStringLiteral("orrelbytest;touch /tmp/x")), false);
    EXPECT_EQ(ask(QString()), false);
}

TEST(Bundle, FactsComeFromTheBuildAndCanBeChanged)
{
    platform::Bundle& bundle = platform::Bundle::mainBundle();
    EXPECT_FALSE(bundle.objectForInfoDictionaryKey(platform::BundleShortVersionKey).toString().isEmpty());
    EXPECT_FALSE(bundle.bundleIdentifier().isEmpty());
    const QString id = bundle.bundleIdentifier();
    bundle.setInfoValue(platform::BundleIdentifierKey, QStringLiteral("com.example.app"));
    EXPECT_EQ(bundle.bundleIdentifier(), QStringLiteral("com.example.app"));
    // An invalid variant clears the key, and the lookup then gives an invalid variant back.
    bundle.setInfoValue(platform::BundleIdentifierKey, QVariant());
    EXPECT_FALSE(bundle.objectForInfoDictionaryKey(platform::BundleIdentifierKey).isValid());
    // Other tests in the process read the same bundle, so the identifier saved above is put back.
    bundle.setInfoValue(platform::BundleIdentifierKey, id);
}

TEST(ScriptingBridge, NoApplicationTakesRequests)
{
    EXPECT_FALSE(platform::ScriptingBridge::isApplicationRunning(QStringLiteral("com.apple.Music")));
    EXPECT_FALSE(platform::ScriptingBridge::isApplicationAvailable(QStringLiteral("com.apple.Finder")));
}

TEST(VersionCheck, KeepsTheApplicationIdentifier)
{
    platform::VersionCheck::sharedInstance().setAppBundleIdentifier(QStringLiteral("com.example.app"));
    EXPECT_EQ(platform::VersionCheck::sharedInstance().appBundleIdentifier(), QStringLiteral("com.example.app"));
}

} // namespace

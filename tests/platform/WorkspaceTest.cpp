#include "platform/Bundle/Bundle.h"
#include "platform/ScriptingBridge/ScriptingBridge.h"
#include "platform/VersionCheck/VersionCheck.h"
#include "platform/Workspace/Workspace.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>

namespace {

TEST(Workspace, OpenGoesToTheInstalledHandler)
{
    QList<QUrl> opened;
    platform::Workspace::setUrlHandler([&](const QUrl& url) {
        opened.append(url);
        return true;
    });
    EXPECT_TRUE(platform::Workspace::openURL(QUrl(QStringLiteral("https://example.test/a"))));
    platform::Workspace::setUrlHandler({});
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QUrl(QStringLiteral("https://example.test/a")));
}

TEST(Workspace, RevealWithoutFileManagerOpensTheFolder)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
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
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(QStringLiteral("/tmp/some folder")));
}

TEST(Bundle, FactsComeFromTheBuildAndCanBeChanged)
{
    platform::Bundle& bundle = platform::Bundle::mainBundle();
    EXPECT_FALSE(bundle.objectForInfoDictionaryKey(platform::BundleShortVersionKey).toString().isEmpty());
    EXPECT_FALSE(bundle.bundleIdentifier().isEmpty());
    const QString id = bundle.bundleIdentifier();
    bundle.setInfoValue(platform::BundleIdentifierKey, QStringLiteral("com.example.app"));
    EXPECT_EQ(bundle.bundleIdentifier(), QStringLiteral("com.example.app"));
    bundle.setInfoValue(platform::BundleIdentifierKey, QVariant());
    EXPECT_FALSE(bundle.objectForInfoDictionaryKey(platform::BundleIdentifierKey).isValid());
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

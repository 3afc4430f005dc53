/*
 * Covers the notification manager with a backend that only remembers what it is given, and the
 * ScriptBridgeHelper calls that are expected to fail with an error. A notification passes from the
 * shared manager through the shared notification centre to the backend, where the tests read it.
 */
#include "DQBaseCore/Classes/DQLocalNotificationMgr.h"
#include "DQBaseCore/Classes/ScriptBridgeHelper.h"
#include "platform/UserNotification/UserNotificationCenter.h"

#include <gtest/gtest.h>

namespace {

// Keeps what a notification service would show.
class FakeNotificationBackend : public platform::UserNotificationBackend {
public:
    void deliver(const platform::UserNotification& notification) override { shown.append(notification); }
    void removeAllDelivered() override { shown.clear(); }
    QList<platform::UserNotification> shown;
};

class LocalNotificationTest : public ::testing::Test {
protected:
    void SetUp() override { platform::UserNotificationCenter::defaultCenter().setBackend(m_backend); }
    void TearDown() override { platform::UserNotificationCenter::defaultCenter().setBackend(nullptr); }
    // New for each test, so the list starts empty although the manager and the centre live on
    // between tests.
    std::shared_ptr<FakeNotificationBackend> m_backend = std::make_shared<FakeNotificationBackend>();
};

TEST_F(LocalNotificationTest, LatestNotificationReplacesEarlierOnes)
{
    DQLocalNotificationMgr& mgr = DQLocalNotificationMgr::sharedMgr();
    EXPECT_EQ(&mgr, &DQLocalNotificationMgr::sharedMgr());
    mgr.postWithTitle(QStringLiteral("Done"), QStringLiteral("ignored"));
    // The backend appends each delivery and empties its list only on request, so a single entry
    // afterwards proves that the first notification was removed before the second was delivered.
    // The text comes from the title; the second argument is not shown.
    mgr.postWithTitle(QStringLiteral("Done"), std::nullopt);
    ASSERT_EQ(m_backend->shown.size(), 1);
    EXPECT_EQ(m_backend->shown[0].informativeText, QStringLiteral("Done"));
    EXPECT_TRUE(m_backend->shown[0].playsSound);
    EXPECT_TRUE(m_backend->shown[0].deliveryDate.isValid());
    EXPECT_EQ(platform::UserNotificationCenter::defaultCenter().delegate(), &mgr);
}

TEST_F(LocalNotificationTest, MissingTitleGivesEmptyText)
{
    // A missing title still posts a notification, with empty text.
    DQLocalNotificationMgr::sharedMgr().postWithTitle(std::nullopt, std::nullopt);
    ASSERT_EQ(m_backend->shown.size(), 1);
    EXPECT_EQ(m_backend->shown[0].informativeText, QString());
    EXPECT_TRUE(DQLocalNotificationMgr::sharedMgr().userNotificationCenterShouldPresentNotification(
        platform::UserNotificationCenter::defaultCenter(), m_backend->shown[0]));
}

TEST(ScriptBridgeHelper, MusicLibraryIsNotReachable)
{
    DQError error;
    EXPECT_FALSE(ScriptBridgeHelper::syncItunesLibrary(QStringLiteral("List"), QStringLiteral("/tmp/a.mp3"), &error));
    EXPECT_EQ(error.domain, DQScriptBridgeErrorDomain);
    EXPECT_FALSE(error.description.isEmpty());
    // The error pointer is optional, so a caller that needs only the result can pass null.
    EXPECT_FALSE(ScriptBridgeHelper::syncItunesLibrary(QString(), QStringLiteral("/tmp/a.mp3"), nullptr));
}

TEST(ScriptBridgeHelper, SleepAndShutDownAreNotSupported)
{
    // Two separate objects, so the text left by the first call cannot satisfy the check on the
    // second.
    DQError sleep;
    DQError shutdown;
    EXPECT_FALSE(ScriptBridgeHelper::tellFinderToSleep(&sleep));
    EXPECT_FALSE(ScriptBridgeHelper::tellFinderToShutup(&shutdown));
    EXPECT_TRUE(sleep.description.contains(QStringLiteral("not supported")));
    EXPECT_TRUE(shutdown.description.contains(QStringLiteral("not supported")));
}

} // namespace

/*
 * Follows report events from DQReportCtlMgr through the bridge registered in DQInterfaceConfig to
 * the report object which that bridge offers, and checks which page the feedback command opens. A
 * recording bridge at the far end keeps each event with its parameters and the thread it came in
 * on. The bridge, the URL handler and the web site setting are shared by the whole process, so the
 * fixture resets all three after each test.
 */
#include "DQBaseCore/Classes/DQReportCtlMgr.h"
#include "DQBaseCore/Classes/DQWebSite.h"
#include "DQInterfaceConfig/DQInterfaceConfig.h"
#include "platform/Workspace/Workspace.h"
#include "platform/core/UserDefaults.h"
#include "tests/common/LogCapture.h"

#include <gtest/gtest.h>

#include <QThread>

#include <mutex>
#include <thread>

namespace {

struct ReceivedEvent {
    QString identifier;
    std::optional<QVariantMap> params;
    // Only compared, never dereferenced: the object may be gone once its thread has ended.
    QThread* thread;
};

// One object plays the bridge and both interfaces it hands out, so the raw pointers it returns
// stay valid as long as the bridge itself lives.
class RecordingBridge : public DQInterfaceBridge, public DQInterfaceReport, public DQInterfaceAppInfo {
public:
    // Passing false gives a bridge that is registered but returns null for its report object.
    explicit RecordingBridge(bool offersReport = true) : m_offersReport(offersReport) {}
    DQInterfaceReport* reportInterface() override { return m_offersReport ? this : nullptr; }
    DQInterfaceAppInfo* appInfoInterface() override { return this; }
    void reportWithIdentifier(const QString& identifier, const std::optional<QVariantMap>& params) override
    {
        std::lock_guard lock(m_mutex);
        // The thread is taken inside the call, which shows whether an event was delivered directly
        // or handed to another thread.
        m_events.push_back({identifier, params, QThread::currentThread()});
    }
    // Returns a copy made under the lock, so a test can look through it while further events come
    // in.
    std::vector<ReceivedEvent> events()
    {
        std::lock_guard lock(m_mutex);
        return m_events;
    }

private:
    bool m_offersReport;
    std::mutex m_mutex;
    std::vector<ReceivedEvent> m_events;
};

class InterfaceBridgeTest : public ::testing::Test {
protected:
    // Runs after a failed assertion too. The handlers set below capture local variables by
    // reference, so none may stay installed once its test has ended.
    void TearDown() override
    {
        DQInterfaceConfig::setBridge(nullptr);
        platform::Workspace::setUrlHandler({});
        platform::UserDefaults::standard().removeObject(DQWebSiteURLKey);
    }
};

TEST_F(InterfaceBridgeTest, ReportingWithoutBridgeIsDroppedSilently)
{
    LogCapture log;
    EXPECT_EQ(DQInterfaceConfig::getBridge(), nullptr);
    DQReportCtlMgr::reportEventID(QStringLiteral("appStartUp"), std::nullopt);

    auto bridge = std::make_shared<RecordingBridge>();
    DQInterfaceConfig::setBridge(bridge);
    // A bridge that was set and removed again must behave like one that was never set: no event
    // and no log line.
    DQInterfaceConfig::setBridge(nullptr);
    DQReportCtlMgr::reportEventID(QStringLiteral("appStartUp"), std::nullopt);

    EXPECT_TRUE(bridge->events().empty());
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(InterfaceBridgeTest, BridgeWithoutReportObjectDropsEvent)
{
    // Here the bridge is present but has no report object, the second way an event can have no
    // receiver.
    auto bridge = std::make_shared<RecordingBridge>(false);
    DQInterfaceConfig::setBridge(bridge);
    LogCapture log;
    DQReportCtlMgr::reportEventID(QStringLiteral("SearchAmazon"), std::nullopt);
    EXPECT_TRUE(bridge->events().empty());
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(InterfaceBridgeTest, SecondBridgeReplacesFirstAndReleasesIt)
{
    auto first = std::make_shared<RecordingBridge>();
    auto second = std::make_shared<RecordingBridge>();
    std::weak_ptr<RecordingBridge> firstWeak = first;
    DQInterfaceConfig::setBridge(first);
    DQInterfaceConfig::setBridge(second);
    EXPECT_EQ(DQInterfaceConfig::getBridge(), second);

    DQReportCtlMgr::reportEventID(QStringLiteral("convertUseKTR"), std::nullopt);
    EXPECT_TRUE(first->events().empty());
    ASSERT_EQ(second->events().size(), 1u);

    // The test's own reference goes first; the weak pointer can then expire only if the
    // configuration released the first bridge when the second was set.
    first.reset();
    EXPECT_TRUE(firstWeak.expired());
}

TEST_F(InterfaceBridgeTest, EventsArriveWithTheirParametersUnchanged)
{
    auto bridge = std::make_shared<RecordingBridge>();
    DQInterfaceConfig::setBridge(bridge);

    DQReportCtlMgr::reportEventID(QStringLiteral("appStartUp"), std::nullopt);
    DQReportCtlMgr::reportEventID(QStringLiteral("AppUIDirection"), QVariantMap{{QStringLiteral("direction"), 1}});
    DQReportCtlMgr::reportEventID(QStringLiteral("complete_request_lyric"),
                                  QVariantMap{{QStringLiteral("server"), QStringLiteral("lyrics")},
                                              {QStringLiteral("duration"), 1.5}});
    // An empty map is not the same as no parameters: the checks below expect a value here and none
    // for the first event.
    DQReportCtlMgr::reportEventID(QStringLiteral("replaceClick"), QVariantMap{});

    const auto events = bridge->events();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].identifier, QStringLiteral("appStartUp"));
    EXPECT_FALSE(events[0].params.has_value());

    EXPECT_EQ(events[1].identifier, QStringLiteral("AppUIDirection"));
    ASSERT_TRUE(events[1].params.has_value());
    const QVariant direction = events[1].params->value(QStringLiteral("direction"));
    // The stored type matters as well as the value; toInt() alone would also accept a 1 that had
    // become a double or a string.
    EXPECT_EQ(direction.typeId(), QMetaType::Int);
    EXPECT_EQ(direction.toInt(), 1);

    ASSERT_TRUE(events[2].params.has_value());
    EXPECT_EQ(events[2].params->value(QStringLiteral("server")).toString(), QStringLiteral("lyrics"));
    EXPECT_DOUBLE_EQ(events[2].params->value(QStringLiteral("duration")).toDouble(), 1.5);

    ASSERT_TRUE(events[3].params.has_value());
    EXPECT_TRUE(events[3].params->isEmpty());
}

TEST_F(InterfaceBridgeTest, ReportFromWorkerArrivesOnThatThread)
{
    auto bridge = std::make_shared<RecordingBridge>();
    DQInterfaceConfig::setBridge(bridge);
    QThread* worker = nullptr;
    std::thread thread([&] {
        // Qt did not start this thread, so currentThread() creates a QThread object for it on
        // demand.
        worker = QThread::currentThread();
        DQReportCtlMgr::reportEventID(QStringLiteral("start_request_lyric"),
                                      QVariantMap{{QStringLiteral("server"), QStringLiteral("x")}});
    });
    // Joining first ensures that the report is complete and that worker can be read here without a
    // lock.
    thread.join();
    const auto events = bridge->events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].thread, worker);
    EXPECT_NE(events[0].thread, QThread::currentThread());
}

TEST_F(InterfaceBridgeTest, FeedbackOpensContactPageOfTheSetWebSite)
{
    QList<QUrl> opened;
    platform::Workspace::setUrlHandler([&](const QUrl& url) {
        opened.append(url);
        return true;
    });
    platform::UserDefaults::standard().setString(DQWebSiteURLKey, QStringLiteral("https://example.test"));
    DQReportCtlMgr::showFeedBackWindow();
    // The same site with a slash at the end must lead to the same address, without a doubled
    // slash.
    platform::UserDefaults::standard().setString(DQWebSiteURLKey, QStringLiteral("https://example.test/"));
    DQReportCtlMgr::showFeedBackWindow();
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0].toString(), QStringLiteral("https://example.test/index.php/contact/"));
    EXPECT_EQ(opened[1], opened[0]);
}

TEST_F(InterfaceBridgeTest, FeedbackWithoutWebSiteOpensNothing)
{
    bool opened = false;
    // The assignment also supplies the return value, so the handler notes the call and reports
    // success.
    platform::Workspace::setUrlHandler([&](const QUrl&) { return opened = true; });
    DQReportCtlMgr::showFeedBackWindow();
    // The first call ran with no site set; this one has a site, but a file address must not be
    // opened either.
    platform::UserDefaults::standard().setString(DQWebSiteURLKey, QStringLiteral("file:///etc"));
    DQReportCtlMgr::showFeedBackWindow();
    EXPECT_FALSE(opened);
}

} // namespace

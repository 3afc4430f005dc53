/*
 * Drives the shared config manager against a local fake web server and checks what an answer does
 * to the stored flag, the change notification and the completion block. The manager outlives the
 * tests, so SetUp puts it into a known state and TearDown takes the fixture's lambdas out again.
 * Time is a member that tests move by hand, which lets them cross the one-minute throttle without
 * waiting. Two parameterised suites reuse the fixture, one for answer bodies and one for throttle
 * gaps.
 */
#include "DQBaseCore/Classes/DQConfigManager.h"
#include "platform/Bundle/Bundle.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "tests/common/FakeWebServer.h"
#include "tests/common/LogCapture.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

namespace {

// The tests tell the manager's two early exits apart by these log texts, so they must match what
// it writes.
const QString kThrottled = QStringLiteral("重复上报，直接返回");
const QString kNotStore = QStringLiteral("非 appstore 版本，不请求在线配置");

class ConfigManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test starts at the same noon, so a request time kept from an earlier test would
        // make the first call look throttled.
        m_manager->resetThrottle();
        // The lambda reads m_now at each call, so changing the member is enough to move the
        // manager's time.
        m_manager->setClock([this] { return m_now; });
        // Type 1 is the store edition, which does send requests; tests of other editions switch to
        // type 2 themselves.
        m_manager->setConfigType(1);
        m_manager->setCompletionBlock([this](const std::optional<QJsonDocument>& doc) { m_completions.push_back(doc); });
        platform::UserDefaults::standard().removeObject(DQExperimentalKey);
        platform::UserDefaults::standard().setString(DQConfigServerURLKey, QString::fromLatin1(m_server.baseUrl()));
        m_changes = 0;
        m_observer = platform::ScopedObserver(DQExperimentalConfigDidChangeNotificatin, nullptr,
                                              [this](const platform::Notification& note) {
                                                  EXPECT_EQ(note.object, nullptr);
                                                  EXPECT_TRUE(note.userInfo.isEmpty());
                                                  ++m_changes;
                                              });
    }
    void TearDown() override
    {
        // Both lambdas capture this fixture, which is destroyed before the manager, so they must
        // be gone by then.
        m_manager->setClock({});
        m_manager->setCompletionBlock({});
        m_manager->setConfigType(0);
        platform::UserDefaults::standard().removeObject(DQConfigServerURLKey);
    }

    // Runs one accepted request against the fake server and waits for its answer.
    void fetch(const QByteArray& answer)
    {
        m_server.setHandler([answer](const FakeWebServer::Request&) { return FakeWebServer::Answer(200, answer); });
        // Counted before the request, so that a second fetch in a test waits for its own answer
        // and not for the earlier one.
        const size_t before = m_completions.size();
        // Two minutes are more than the throttle needs, so repeated fetches in one test are
        // accepted.
        m_now = m_now.addSecs(120);
        m_manager->getOnlineConfig();
        // A timeout leaves only this helper, not the calling test. Callers therefore check the
        // number of completions, or use at(), before they read one.
        ASSERT_TRUE(testsupport::spinUntil([&] { return m_completions.size() > before; }));
    }

    DQConfigManager* m_manager = DQConfigManager::sharedInstance();
    FakeWebServer m_server;
    QDateTime m_now = QDateTime(QDate(2024, 1, 1), QTime(12, 0), Qt::UTC);
    std::vector<std::optional<QJsonDocument>> m_completions;
    int m_changes = 0;
    // Declared last and so destroyed first, while the counter its lambda writes to still exists.
    platform::ScopedObserver m_observer;
};

TEST_F(ConfigManagerTest, SharedInstanceIsOneObject)
{
    EXPECT_EQ(DQConfigManager::sharedInstance(), m_manager);
    EXPECT_EQ(DQExperimentalConfigDidChangeNotificatin, QStringLiteral("DQExperimentalConfigDidChangeNotificatin"));
}

TEST_F(ConfigManagerTest, OtherEditionsAreExperimentalAndSendNothing)
{
    m_manager->setConfigType(2);
    // The stored false must not matter here: for this edition experimental() is true whatever the
    // defaults hold.
    platform::UserDefaults::standard().setBool(DQExperimentalKey, false);
    EXPECT_TRUE(m_manager->experimental());

    LogCapture log;
    m_manager->getOnlineConfig();
    EXPECT_TRUE(log.contains(kNotStore));
    EXPECT_FALSE(log.contains(kThrottled));

    // Only ten seconds have passed, so this call is throttled. The first call started the minute
    // although it sent nothing.
    m_now = m_now.addSecs(10);
    m_manager->getOnlineConfig();
    EXPECT_TRUE(log.contains(kThrottled));
    // The event loop has to run for a while, or a wrongly sent request could not reach the server
    // before the check.
    testsupport::spinFor(100);
    EXPECT_TRUE(m_server.requests().isEmpty());
    EXPECT_TRUE(m_completions.empty());
}

TEST_F(ConfigManagerTest, StoreEditionWithoutStoredFlagIsNotExperimental)
{
    EXPECT_FALSE(m_manager->experimental());
    platform::UserDefaults::standard().setBool(DQExperimentalKey, true);
    EXPECT_TRUE(m_manager->experimental());
}

TEST_F(ConfigManagerTest, RequestCarriesTheApplicationFacts)
{
    platform::Bundle& bundle = platform::Bundle::mainBundle();
    const QVariant version = bundle.objectForInfoDictionaryKey(platform::BundleShortVersionKey);
    const QString identifier = bundle.bundleIdentifier();
    bundle.setInfoValue(platform::BundleShortVersionKey, QStringLiteral("2.1"));
    bundle.setInfoValue(platform::BundleIdentifierKey, QStringLiteral("com.example.app"));
    fetch(R"({"ExperimentalKey": true})");
    // Put back before the assertions, because a failing ASSERT leaves the test at once and the
    // changed bundle would reach later tests.
    bundle.setInfoValue(platform::BundleShortVersionKey, version);
    bundle.setInfoValue(platform::BundleIdentifierKey, identifier);

    ASSERT_EQ(m_server.requests().size(), 1);
    // The version is sent as the bundle holds it, 2.1, without being filled up to three parts.
    EXPECT_EQ(m_server.requests().first().target,
              QByteArrayLiteral("/common_task/getconfig.php?appver=2.1&appid=com.example.app&sysver=0.0.0&appstore=1"));
}

TEST_F(ConfigManagerTest, FalseAnswerAfterStoredYesPostsOnce)
{
    platform::UserDefaults::standard().setBool(DQExperimentalKey, true);
    fetch(R"({"ExperimentalKey": false})");
    EXPECT_FALSE(m_manager->experimental());
    EXPECT_EQ(m_changes, 1);
    ASSERT_EQ(m_completions.size(), 1u);
    ASSERT_TRUE(m_completions[0].has_value());
    EXPECT_EQ(m_completions[0]->object().value(QStringLiteral("ExperimentalKey")), QJsonValue(false));

    // The flag is already false, so the same answer posts no second notification, yet the
    // completion block runs again.
    fetch(R"({"ExperimentalKey": false})");
    EXPECT_EQ(m_changes, 1);
    EXPECT_EQ(m_completions.size(), 2u);
}

// The field flag is the value expected in the defaults afterwards; parsed tells whether the
// completion block receives a document. An empty object separates the two: it parses, but its flag
// is false.
struct AnswerCase {
    const char* name;
    QByteArray answer;
    bool flag;
    bool parsed;
};
// GoogleTest finds this overload through the argument's namespace and prints the case name instead
// of raw bytes.
void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

class ConfigAnswerTest : public ConfigManagerTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(ConfigAnswerTest, AnswerDecidesFlagAndCompletion)
{
    // Starting from the opposite value forces a change in each case, so exactly one notification
    // is due.
    platform::UserDefaults::standard().setBool(DQExperimentalKey, !GetParam().flag);
    fetch(GetParam().answer);
    const QVariant stored = platform::UserDefaults::standard().objectForKey(DQExperimentalKey);
    ASSERT_TRUE(stored.isValid());
    EXPECT_EQ(stored.toBool(), GetParam().flag);
    EXPECT_EQ(m_manager->experimental(), GetParam().flag);
    EXPECT_EQ(m_changes, 1);
    ASSERT_EQ(m_completions.size(), 1u);
    EXPECT_EQ(m_completions[0].has_value(), GetParam().parsed);
}

// A body that cannot be parsed still stores false, but the block gets an empty optional. The last
// case shows that markup around the JSON does not hide the value.
INSTANTIATE_TEST_SUITE_P(Answers, ConfigAnswerTest,
                         ::testing::Values(AnswerCase{"EmptyObject", "{}", false, true},
                                           AnswerCase{"Array", "[1,2]", false, true},
                                           AnswerCase{"NotJson", "not json", false, false},
                                           AnswerCase{"NotUtf8", "{\"ExperimentalKey\":\xff}", false, false},
                                           AnswerCase{"WrappedInHtml", "<p>{\"ExperimentalKey\":true}</p>", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConfigManagerTest, ArrayAnswerReachesCompletionAsArray)
{
    fetch("[1,2]");
    ASSERT_TRUE(m_completions.at(0).has_value());
    EXPECT_EQ(m_completions[0]->array(), QJsonArray({1, 2}));
}

TEST_F(ConfigManagerTest, MissingDataChangesNothing)
{
    // Missing data differs from unreadable data: the flag is not written and the completion block
    // is not called.
    m_manager->parseResponseData(std::nullopt);
    EXPECT_TRUE(m_completions.empty());
    EXPECT_FALSE(platform::UserDefaults::standard().objectForKey(DQExperimentalKey).isValid());
    EXPECT_EQ(m_changes, 0);
}

TEST_F(ConfigManagerTest, ServerErrorIsLoggedAndChangesNothing)
{
    platform::UserDefaults::standard().setBool(DQExperimentalKey, true);
    // The connection to this port is expected to fail. No completion follows an error, so the test
    // waits for the log line instead.
    platform::UserDefaults::standard().setString(DQConfigServerURLKey, QStringLiteral("http://127.0.0.1:1"));
    LogCapture log;
    m_manager->getOnlineConfig();
    ASSERT_TRUE(testsupport::spinUntil([&] { return log.contains(QStringLiteral("doGetOnlineConfig error :")); }));
    EXPECT_TRUE(m_manager->experimental());
    EXPECT_TRUE(m_completions.empty());
}

TEST_F(ConfigManagerTest, WithoutServerNothingIsRequested)
{
    platform::UserDefaults::standard().removeObject(DQConfigServerURLKey);
    EXPECT_FALSE(m_manager->configRequestURL().has_value());
    m_manager->getOnlineConfig();
    testsupport::spinFor(100);
    EXPECT_TRUE(m_server.requests().isEmpty());
}

// The offset counts from the first call and may be negative, for a clock that was set back.
struct ThrottleCase {
    const char* name;
    qint64 secondCallMs;
    bool secondGoesThrough;
};
void PrintTo(const ThrottleCase& c, std::ostream* os) { *os << c.name; }

class ConfigThrottleTest : public ConfigManagerTest, public ::testing::WithParamInterface<ThrottleCase> {};

TEST_P(ConfigThrottleTest, SecondCallWithinAMinuteIsDropped)
{
    // In this edition an accepted call only writes a log line, so the lines can be counted without
    // a server. At 60000 ms kNotStore appears twice; at 59900 ms each text appears once.
    m_manager->setConfigType(2);
    LogCapture log;
    m_manager->getOnlineConfig();
    m_now = m_now.addMSecs(GetParam().secondCallMs);
    m_manager->getOnlineConfig();
    EXPECT_EQ(log.lines().count(kNotStore), GetParam().secondGoesThrough ? 2 : 1);
    EXPECT_EQ(log.lines().count(kThrottled), GetParam().secondGoesThrough ? 0 : 1);
}

// Exactly 60000 ms is enough to pass. A second call that seems to come five seconds before the
// first is dropped too.
INSTANTIATE_TEST_SUITE_P(Throttle, ConfigThrottleTest,
                         ::testing::Values(ThrottleCase{"JustUnderAMinute", 59900, false},
                                           ThrottleCase{"AMinute", 60000, true},
                                           ThrottleCase{"ClockWentBack", -5000, false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

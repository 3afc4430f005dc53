/*
 * Checks the process-wide Analytics instance: starting it, recording events and what it writes to
 * the log. Because the tests share that instance, the fixture empties the recorded events before
 * each one and unsets the debug variable after it. Log output is checked through a LogCapture that
 * is alive while the calls are made.
 */
#include "platform/Analytics/Analytics.h"
#include "tests/common/LogCapture.h"

#include <gtest/gtest.h>

namespace {

class AnalyticsTest : public ::testing::Test {
protected:
    void SetUp() override { platform::Analytics::sharedInstance().clearRecordedEvents(); }
    void TearDown() override { qunsetenv("ORRELBY_DEBUG_EVENTS"); }
};

TEST_F(AnalyticsTest, StartsOnceAndNeverPrintsTheSecret)
{
    qputenv("ORRELBY_DEBUG_EVENTS", "1");
    LogCapture log;
    platform::Analytics& analytics = platform::Analytics::sharedInstance();
    analytics.start(QStringLiteral("0A1B2C3D-0000-1111-2222-333344445555"),
                    platform::Analytics::AnalyticsService | platform::Analytics::CrashesService);
    analytics.start(QStringLiteral("other"), platform::Analytics::AnalyticsService);
    EXPECT_TRUE(analytics.isStarted());
    // The second start asked for one service only, so finding both shows that it did not replace
    // the first set.
    EXPECT_EQ(analytics.services(), platform::Analytics::AnalyticsService | platform::Analytics::CrashesService);
    EXPECT_FALSE(log.contains(QStringLiteral("0A1B2C3D")));
    EXPECT_FALSE(log.contains(QStringLiteral("other")));
}

TEST_F(AnalyticsTest, KeepsEventsWithTheirParameters)
{
    platform::Analytics& analytics = platform::Analytics::sharedInstance();
    analytics.trackEvent(QStringLiteral("appStartUp"), std::nullopt);
    analytics.trackEvent(QStringLiteral("AppUIDirection"), QVariantMap{{QStringLiteral("direction"), 1}});
    const auto events = analytics.recordedEvents();
    ASSERT_EQ(events.size(), 2);
    // An event tracked without parameters keeps an empty optional, which differs from an empty
    // map.
    EXPECT_FALSE(events[0].properties.has_value());
    EXPECT_EQ(events[1].properties->value(QStringLiteral("direction")), QVariant(1));
}

TEST_F(AnalyticsTest, KeepsOnlyTheLatestEvents)
{
    platform::Analytics& analytics = platform::Analytics::sharedInstance();
    // Events are named by their index, so with ten more than the limit, names 0 to 9 are dropped
    // and "10" becomes the oldest one kept.
    for (int i = 0; i < platform::Analytics::kKeptEvents + 10; ++i)
        analytics.trackEvent(QString::number(i), std::nullopt);
    const auto events = analytics.recordedEvents();
    ASSERT_EQ(events.size(), platform::Analytics::kKeptEvents);
    EXPECT_EQ(events.first().name, QStringLiteral("10"));
}

TEST_F(AnalyticsTest, PrintsNamesButNeverTypedTexts)
{
    const QVariantMap typed{{QStringLiteral("find"), QStringLiteral("secret words")},
                            {QStringLiteral("replace"), QStringLiteral("other words")}};
    {
        // This capture ends with its block, before the variable is set, so the silent case and the
        // printing case do not mix.
        LogCapture quiet;
        platform::Analytics::sharedInstance().trackEvent(QStringLiteral("replaceClick"), typed);
        EXPECT_TRUE(quiet.lines().isEmpty());
    }
    // The instance has already tracked an event by now, so the test passes only if the variable
    // takes effect without a restart.
    qputenv("ORRELBY_DEBUG_EVENTS", "1");
    LogCapture log;
    platform::Analytics::sharedInstance().trackEvent(QStringLiteral("replaceAllClick"), typed);
    EXPECT_TRUE(log.contains(QStringLiteral("replaceAllClick")));
    EXPECT_FALSE(log.contains(QStringLiteral("secret")));
    EXPECT_FALSE(log.contains(QStringLiteral("other words")));
}

} // namespace

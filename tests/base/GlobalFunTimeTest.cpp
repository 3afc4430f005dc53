/*
 * Pins the exact results of GlobalFun's time helpers in both directions: seconds to display text,
 * and text back to seconds. The formatters share one parameterised test, because each case carries
 * the function to call along with its input and expected text. A new case is therefore one more
 * table row.
 */
#include "DQBaseCore/Classes/GlobalFun.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

struct TimeCase {
    // Only printed in failure messages; the function that runs is the one in fn, so the two must
    // be kept in step.
    const char* call;
    std::function<QString(double)> fn;
    double seconds;
    const char* expected;
};
void PrintTo(const TimeCase& c, std::ostream* os) { *os << c.call << "(" << c.seconds << ")"; }

class TimeTextTest : public ::testing::TestWithParam<TimeCase> {};

TEST_P(TimeTextTest, FormatsSeconds)
{
    EXPECT_EQ(GetParam().fn(GetParam().seconds), QString::fromUtf8(GetParam().expected));
}

// Taking the address with auto works only while a helper has a single overload.
const auto hms = &GlobalFun::getTimeStringBySecond;
const auto mhms = &GlobalFun::getMTimeStringBySecond;
const auto msh = &GlobalFun::getMMSSMSTimeStr;
const auto est = &GlobalFun::getEstimateStrBySecond;

INSTANTIATE_TEST_SUITE_P(
    Texts, TimeTextTest,
    ::testing::Values(TimeCase{"getTimeStringBySecond", hms, 0, "00:00:00"},
                      TimeCase{"getTimeStringBySecond", hms, 59.9, "00:00:59"},
                      TimeCase{"getTimeStringBySecond", hms, 205.7, "00:03:25"},
                      TimeCase{"getTimeStringBySecond", hms, 3725.9, "01:02:05"},
                      TimeCase{"getTimeStringBySecond", hms, -3600, "00:00"},
                      TimeCase{"getTimeStringBySecond", hms, -59, "00:00:-59"},
                      TimeCase{"getTimeStringBySecond", hms, std::nan(""), "00:00:00"},
                      TimeCase{"getMTimeStringBySecond", mhms, 3599, "59:59"},
                      TimeCase{"getMTimeStringBySecond", mhms, 3600, "01:00:00"},
                      TimeCase{"getMMSSMSTimeStr", msh, 61.257, "01:01.25"},
                      TimeCase{"getMMSSMSTimeStr", msh, 60.0, "01:00.00"},
                      TimeCase{"getMMSSMSTimeStr", msh, 125.5, "02:05.50"},
                      TimeCase{"getMMSSMSTimeStr", msh, 3725.0, "62:05.00"},
                      TimeCase{"getEstimateStrBySecond", est, 1, "1 second remaining"},
                      TimeCase{"getEstimateStrBySecond", est, 2.5, "2 seconds remaining"},
                      TimeCase{"getEstimateStrBySecond", est, 59.6, "60 seconds remaining"},
                      TimeCase{"getEstimateStrBySecond", est, 90, "1 minute 30 seconds remaining"},
                      TimeCase{"getEstimateStrBySecond", est, 120, "2 minutes 0 second remaining"},
                      TimeCase{"getEstimateStrBySecond", est, 3600, "1 hour 0 minute remaining"},
                      TimeCase{"getEstimateStrBySecond", est, 7199, "1 hour 59 minutes remaining"},
                      TimeCase{"getEstimateStrBySecond", est, 7260, "2 hours 1 minute remaining"}));

TEST(GlobalFunTime, GetHourSplitsTruncatedSeconds)
{
    // The start values of -1 show that all three outputs are written, since no expected result is
    // negative.
    qint32 h = -1, m = -1, s = -1;
    GlobalFun::getHour(h, m, s, 3725.9);
    EXPECT_EQ(h, 1);
    EXPECT_EQ(m, 2);
    EXPECT_EQ(s, 5);
    // 1e12 does not fit into 32 bits; 2147483647 / 3600 gives 596523 whole hours.
    GlobalFun::getHour(h, m, s, 1e12);
    EXPECT_EQ(h, 596523); // clamped to the largest 32-bit value
}

struct ParseCase {
    const char* text;
    double seconds;
};
// The quotes keep the empty text visible in a failure message.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class TimeParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(TimeParseTest, WeighsHoursMinutesSeconds)
{
    EXPECT_DOUBLE_EQ(GlobalFun::getSecondsByTimeString(QString::fromUtf8(GetParam().text)), GetParam().seconds);
}

// Fields are weighed from the left as hours, minutes and seconds, so "1:30" is 3600 + 30 * 60 =
// 5400 and a lone "1.5" is one and a half hours. A fourth field is ignored: "1:2:3:4" is 3600 +
// 120 + 3. A field without a number counts as zero, and text after a number is skipped.
INSTANTIATE_TEST_SUITE_P(Texts, TimeParseTest,
                         ::testing::Values(ParseCase{"1:30", 5400}, ParseCase{"0:1:5", 65}, ParseCase{"", 0},
                                           ParseCase{"1:2:3:4", 3723}, ParseCase{"x:2", 120}, ParseCase{"1.5", 5400},
                                           ParseCase{" 0:0:5s", 5}, ParseCase{"0:0:2.25", 2.25}));

} // namespace

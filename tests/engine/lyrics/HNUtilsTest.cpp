/*
 * Pins the conversion of "[mm:ss.xx]" tags to seconds and back, and the shifting of a tag by an
 * offset. Each direction has a table whose rows run as separate tests, and the PrintTo() of a row
 * type names the failing row in the messages.
 */
#include "engine/lyrics/HNUtils.h"

#include "tests/engine/lyrics/LyricPrinters.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

struct TagToSeconds {
    const char* tag;
    double seconds;

    friend void PrintTo(const TagToSeconds& c, std::ostream* out) { *out << c.tag; }
};

class TimeTagReading : public ::testing::TestWithParam<TagToSeconds> {};

TEST_P(TimeTagReading, GivesSeconds)
{
    EXPECT_DOUBLE_EQ(HNUtils::getTimeInterval(QString::fromUtf8(GetParam().tag)), GetParam().seconds);
}

// Minutes come from the first piece and seconds from the last: "[2x:7]" is 2 * 60 + 7 = 127,
// "[02.50]" is 2 * 60 + 2.5 = 122.5 and "[-1:30]" is -60 + 30 = -30. Minutes too large for an int
// stop at its maximum.
INSTANTIATE_TEST_SUITE_P(Tags, TimeTagReading, ::testing::Values(
    TagToSeconds{"[01:02.50]", 62.5},
    TagToSeconds{"[00:12.5]", 12.5},
    TagToSeconds{"[99:59.99]", 5999.99},
    TagToSeconds{"[01:02:03]", 63.0},      // the middle piece is ignored
    TagToSeconds{"[00:01:50]", 50.0},      // the last piece holds the seconds
    TagToSeconds{"[ 1:02.50x]", 62.5},     // blanks skipped, reading stops at a non-digit
    TagToSeconds{"[2x:7]", 127.0},
    TagToSeconds{"[02.50]", 122.5},        // without ":" the one piece is both
    TagToSeconds{"[-1:30]", -30.0},
    TagToSeconds{"[ab:cd]", 0.0},
    TagToSeconds{"[00:1e1]", 10.0},
    TagToSeconds{"[00:.5]", 0.5},
    TagToSeconds{"[99999999999:00]", 60.0 * std::numeric_limits<int>::max()},
    TagToSeconds{"[]", 0.0},
    TagToSeconds{"", 0.0}));

struct SecondsToTag {
    double seconds;
    const char* tag;

    friend void PrintTo(const SecondsToTag& c, std::ostream* out) { *out << c.seconds; }
};

class TimeTagWriting : public ::testing::TestWithParam<SecondsToTag> {};

TEST_P(TimeTagWriting, TruncatesEveryField)
{
    EXPECT_EQ(HNUtils::getTimeIntervalPeerStr(GetParam().seconds), QString::fromUtf8(GetParam().tag));
}

// No field is rounded up, so 119.995 stays at 01:59.99 and does not carry into 02:00. Minutes run
// on past 59: 3725.5 is 62 * 60 + 5.5. Negative times and NaN give the zero tag.
INSTANTIATE_TEST_SUITE_P(Times, TimeTagWriting, ::testing::Values(
    SecondsToTag{0.0, "[00:00.00]"},
    SecondsToTag{62.5, "[01:02.50]"},
    SecondsToTag{0.29, "[00:00.28]"},  // 0.29 * 100 is just below 29 in doubles
    SecondsToTag{59.999, "[00:59.99]"},
    SecondsToTag{119.995, "[01:59.99]"},
    SecondsToTag{3725.5, "[62:05.50]"},
    SecondsToTag{6000.0, "[100:00.00]"},
    SecondsToTag{-3.25, "[00:00.00]"},
    SecondsToTag{std::numeric_limits<double>::quiet_NaN(), "[00:00.00]"}));

struct TagShift {
    const char* tag;
    double offset;
    const char* shifted;

    friend void PrintTo(const TagShift& c, std::ostream* out) { *out << c.tag << " " << c.offset; }
};

class TimeTagShifting : public ::testing::TestWithParam<TagShift> {};

TEST_P(TimeTagShifting, MovesInWholeHundredths)
{
    EXPECT_EQ(HNUtils::shiftedTimeTag(QString::fromUtf8(GetParam().tag), GetParam().offset),
              QString::fromUtf8(GetParam().shifted));
}

// A zero offset must give the tag back: "[00:00.29]" stays at .29, although writing 0.29 seconds
// directly gives .28. Hundredths carry through to the minutes, and 1.00 - 0.995 leaves less than
// one hundredth, which reads as zero.
INSTANTIATE_TEST_SUITE_P(Offsets, TimeTagShifting, ::testing::Values(
    TagShift{"[00:12.34]", 1.0, "[00:13.34]"},
    TagShift{"[00:10.00]", 0.01, "[00:10.01]"},
    TagShift{"[00:00.29]", 0.0, "[00:00.29]"},
    TagShift{"[99:59.99]", 0.01, "[100:00.00]"},
    TagShift{"[00:01.00]", -0.995, "[00:00.00]"},
    TagShift{"[00:01.00]", std::numeric_limits<double>::quiet_NaN(), "[00:00.00]"}));

TEST(TimeTagWriting, LargeTimesStayDefined)
{
    // The digits for infinity are left open; only the brackets and the absence of a minus sign are
    // required.
    const QString tag = HNUtils::getTimeIntervalPeerStr(std::numeric_limits<double>::infinity());
    EXPECT_TRUE(tag.startsWith(u'[') && tag.endsWith(u']')) << tag.toStdString();
    EXPECT_FALSE(tag.contains(u'-')) << tag.toStdString();
}

} // namespace

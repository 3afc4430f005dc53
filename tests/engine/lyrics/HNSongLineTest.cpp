/*
 * Checks a lyric line's defaults, its play times and the text description() gives: times with
 * three decimals, then the range, then the text and a newline.
 */
#include "engine/lyrics/HNSongLine.h"

#include "tests/engine/lyrics/LyricPrinters.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

TEST(HNSongLine, StartsEmptyAndPlaysAtItsFirstTime)
{
    HNSongLine line;
    EXPECT_TRUE(line.aryTimes().isEmpty());
    EXPECT_EQ(line.playTime(), 0.0);
    EXPECT_FALSE(line.isProperty());
    EXPECT_EQ(line.txtRg(), HNTextRange{});
    // The times are added out of order: aryTimes() keeps that order and playTime() gives the first
    // one added, not the smallest.
    line.appendTime(7.5);
    line.appendTime(2.0);
    EXPECT_EQ(line.aryTimes(), (QList<double>{7.5, 2.0}));
    EXPECT_EQ(line.playTime(), 7.5);
}

TEST(HNSongLine, DescribesOneTimeWithItsRangeAndText)
{
    HNSongLine line;
    line.appendTime(1.25);
    line.setTxtRg({3, 4});
    line.setLineText(u"Hello"_s);
    EXPECT_EQ(line.description(), u"1.250 | {3, 4} | Hello\n"_s);
}

TEST(HNSongLine, DescribesARunOfTimes)
{
    HNSongLine line;
    line.appendTime(1.0);
    line.appendTime(5.5);
    line.setLineText(u"Hi"_s);
    EXPECT_EQ(line.description(), u"1.000 |5.500 | | {0, 0} | Hi\n"_s);
}

} // namespace

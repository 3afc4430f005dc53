/*
 * Exercises the preview form of a lyric, in which a line with several times becomes one entry per
 * time and the entries are sorted by time. Building a song drops untagged lines and leaves each
 * entry with a range measured along the source. Rendering then produces the visible text, with or
 * without tags, and overwrites those ranges with positions in that text, so a range has a
 * different meaning before and after it.
 */
#include "engine/lyrics/HNPreviewSong.h"

#include "tests/engine/lyrics/LyricPrinters.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace Qt::Literals::StringLiterals;

namespace {

// Every ID-tag line counts with the time 0.
constexpr double kIdTime = 0.0;

// Pairs time and text so that a whole song can be compared at once. Times are compared exactly,
// without a tolerance, and the stream operator makes a mismatch readable in the test output.
struct TimedText {
    double time;
    QString text;

    friend bool operator==(const TimedText&, const TimedText&) = default;
    friend std::ostream& operator<<(std::ostream& out, const TimedText& t)
    {
        return out << t.time << " " << t.text.toStdString();
    }
};

std::vector<TimedText> timedTexts(const HNPreviewSong& song)
{
    std::vector<TimedText> out;
    for (const HNSongLinePtr& line : song.aryLines())
        out.push_back({line->playTime(), line->lineText()});
    return out;
}

struct ParseCase {
    const char* source;
    std::vector<TimedText> lines;

    // Shows the source text as the parameter in test output, where GoogleTest would otherwise
    // print the raw bytes of the struct.
    friend void PrintTo(const ParseCase& c, std::ostream* out) { *out << c.source; }
};

class PreviewParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(PreviewParse, GivesOneLinePerTime)
{
    HNPreviewSong song;
    song.buildWithLrcText(QString::fromUtf8(GetParam().source));
    EXPECT_EQ(timedTexts(song), GetParam().lines);
}

// Text after the last tag belongs to all times of the line, so "A" between two tags is lost.
// Minutes and seconds may have a single digit: "[1:2.3]" gives 60 + 2.3 = 62.3. Three digits in
// the minutes or the fraction make the tag invalid, and a line left without a valid tag yields no
// entry. A carriage return stays in the text, since only line feeds separate lines. Entries with
// equal times keep their source order.
INSTANTIATE_TEST_SUITE_P(
    Lines, PreviewParse,
    ::testing::Values(ParseCase{"[00:12.00][00:34.50]Hello", {{12.0, u"Hello"_s}, {34.5, u"Hello"_s}}},
                      ParseCase{"[00:01.00]A[00:02.00]B", {{1.0, u"B"_s}, {2.0, u"B"_s}}},
                      ParseCase{"  [01:05.00]text", {{65.0, u"text"_s}}}, ParseCase{"[00:01.00]", {{1.0, u""_s}}},
                      ParseCase{"[00:01.00]a\r", {{1.0, u"a\r"_s}}},
                      ParseCase{"[00:01:50]x", {{50.0, u"x"_s}}}, // any character stands between seconds and hundredths
                      ParseCase{"[1:2.3]short", {{62.3, u"short"_s}}}, ParseCase{"[AR:Someone]", {}},
                      ParseCase{"[offset:+500]", {}}, ParseCase{"[length:03:20]", {}}, ParseCase{"[00:12.345]text", {}},
                      ParseCase{"[100:00.00]x", {}}, ParseCase{"plain", {}}, ParseCase{"", {}},
                      ParseCase{"[00:05.00]late\n[00:01.00]early", {{1.0, u"early"_s}, {5.0, u"late"_s}}},
                      ParseCase{"[00:02.00]first\n[00:02.00]second", {{2.0, u"first"_s}, {2.0, u"second"_s}}},
                      ParseCase{"[00:03.00]a\n\nplain\n[00:02.00]b", {{2.0, u"b"_s}, {3.0, u"a"_s}}},
                      // An ID tag anywhere in a line wins over its time tags.
                      ParseCase{"[00:12.00]see [me:now]", {{kIdTime, u"now"_s}}}));

TEST(PreviewIdTags, TakeTheNameAndTheValueUpToTheLastBracket)
{
    HNPreviewSong song;
    // The name ends at the first colon and the value runs to the last bracket, so the second colon
    // stays part of the title. The leading blank is ignored.
    song.buildWithLrcText(u" [ti:Dawn: Live at Home]"_s);
    ASSERT_EQ(song.aryLines().size(), 1);
    const HNSongLine& line = *song.aryLines().first();
    EXPECT_TRUE(line.isProperty());
    EXPECT_EQ(line.propertyStr(), u"ti"_s);
    EXPECT_EQ(line.lineText(), u"Dawn: Live at Home"_s);
    EXPECT_EQ(line.aryTimes(), QList<double>{kIdTime});
}

TEST(PreviewIdTags, SortBeforeEveryTimedLineInTextOrder)
{
    HNPreviewSong song;
    // The third header line follows a timed line in the text and still comes before it.
    song.buildWithLrcText(u"[ar:A]\n[ti:T]\n[00:01.50]x\n[al:B]\n[00:00.00]zero"_s);
    const std::vector<TimedText> expected{
        {kIdTime, u"A"_s}, {kIdTime, u"T"_s}, {kIdTime, u"B"_s}, {0.0, u"zero"_s}, {1.5, u"x"_s}};
    EXPECT_EQ(timedTexts(song), expected);
    // Timed lines contribute an empty name, so this list also proves which entries were recognised
    // as ID tags.
    QStringList names;
    for (const HNSongLinePtr& line : song.aryLines())
        names << (line->isProperty() ? line->propertyStr() : QString());
    EXPECT_EQ(names, (QStringList{u"ar"_s, u"ti"_s, u"al"_s, u""_s, u""_s}));
}

TEST(PreviewParse, RunningOffsetSkipsEmptyLinesAndCountsUntaggedOnes)
{
    HNPreviewSong song;
    song.buildWithLrcText(u"[ar:Ab]\n\nplain\n[00:01.00]x[00:02.00]yz"_s);
    ASSERT_EQ(song.aryLines().size(), 3);
    // "Ab" and its line end, then 1 for the untagged line; each time measures the text after it.
    EXPECT_EQ(song.aryLines().at(0)->txtRg(), (HNTextRange{0, 2}));
    // Both entries start at 4, that is 2 for "Ab", 1 for its line end and 1 for the untagged line.
    // The first measures "x[00:02.00]yz", 1 + 10 + 2 = 13 units, and the second just "yz".
    EXPECT_EQ(song.aryLines().at(1)->txtRg(), (HNTextRange{4, 13}));
    EXPECT_EQ(song.aryLines().at(2)->txtRg(), (HNTextRange{4, 2}));
}

TEST(PreviewParse, RebuildingReplacesTheLines)
{
    HNPreviewSong song;
    song.buildWithLrcText(u"[00:01.00]a\n[00:02.00]b"_s);
    song.buildWithLrcText(u"[00:03.00]c"_s);
    EXPECT_EQ(timedTexts(song), (std::vector<TimedText>{{3.0, u"c"_s}}));
    // Building a preview fills the lines alone and leaves songText empty; the text comes from
    // previewSongTextWithHasTag.
    EXPECT_TRUE(song.songText().isEmpty());
}

// The ranges are listed in the order of the sorted entries, not in that of the source lines.
struct RenderCase {
    const char* source;
    bool hasTag;
    const char* text;
    std::vector<HNTextRange> ranges;

    friend void PrintTo(const RenderCase& c, std::ostream* out)
    {
        *out << c.source << (c.hasTag ? " with tags" : " without tags");
    }
};

class PreviewRendering : public ::testing::TestWithParam<RenderCase> {};

TEST_P(PreviewRendering, SetsTheRangeOfEveryLine)
{
    HNPreviewSong song;
    song.buildWithLrcText(QString::fromUtf8(GetParam().source));
    // Must run before the ranges are collected: the call stores them in the lines as a side
    // effect, replacing those left by the build.
    EXPECT_EQ(song.previewSongTextWithHasTag(GetParam().hasTag), QString::fromUtf8(GetParam().text));
    std::vector<HNTextRange> ranges;
    for (const HNSongLinePtr& line : song.aryLines())
        ranges.push_back(line->txtRg());
    EXPECT_EQ(ranges, GetParam().ranges);
}

// A line end takes one unit and belongs to no range, so "[ti:T]" at 0 with length 6 puts the next
// line at 7, and an empty line still moves its successor from 0 to 1. The emoji's bytes stand in a
// literal of their own because "a" is a hexadecimal digit and would otherwise be read as part of
// the last escape.
INSTANTIATE_TEST_SUITE_P(Songs, PreviewRendering, ::testing::Values(
    RenderCase{"[ti:T]\n[00:01.00]a", true, "[ti:T]\n[00:01.00]a\n", {{0, 6}, {7, 11}}},
    RenderCase{"[ti:T]\n[00:01.00]a", false, "T\na\n", {{0, 1}, {2, 1}}},
    // Each time of a line is an entry of its own, showing only that time.
    RenderCase{"[00:03.00][00:01.00]x", true, "[00:01.00]x\n[00:03.00]x\n", {{0, 11}, {12, 11}}},
    // Ranges count UTF-16 code units: the emoji is two of them.
    RenderCase{"[00:01.00]\xF0\x9F\x98\x80" "a\n[00:02.00]b", false, "\xF0\x9F\x98\x80" "a\nb\n", {{0, 3}, {4, 1}}},
    RenderCase{"[00:01.00]\n[00:02.00]b", false, "\nb\n", {{0, 0}, {1, 1}}},
    RenderCase{"plain only", true, "", {}}));

} // namespace

/*
 * Exercises the editable form of a lyric: parsing timed text into line objects, writing those
 * lines back as text, and inserting a two-line maker mark. Building fills both the lines and the
 * text, whereas a change made on a line object reaches the text through updateSongText. Inserting
 * the mark refreshes the text by itself. The mark depends on an address in the user defaults,
 * which the fixture class sets before each of its tests and removes afterwards.
 */
#include "engine/lyrics/HNEditSong.h"

#include "platform/core/UserDefaults.h"

#include "tests/engine/lyrics/LyricPrinters.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Text of the first line of the mark; the web address follows as a line of its own.
const QString kToolMark = QStringLiteral("Maker Tool: Quenlit for mac");

TEST(EditParse, KeepsAllTimesOfALineInOneObject)
{
    HNEditSong song;
    song.buildWithLrcText(u"[00:01.00][00:05.00]Hi"_s);
    ASSERT_EQ(song.aryLines().size(), 1);
    EXPECT_EQ(song.aryLines().first()->aryTimes(), (QList<double>{1.0, 5.0}));
    EXPECT_EQ(song.aryLines().first()->lineText(), u"Hi"_s);
    EXPECT_EQ(song.songText(), u"[00:01.00][00:05.00]Hi\n"_s);
}

TEST(EditParse, KeepsSourceOrderAndUntaggedLines)
{
    HNEditSong song;
    // The last line shows the normalising: its leading blanks go, its two times move together at
    // the front, and "a", which stood between them, is dropped in favour of the text after the
    // last tag. The blank line disappears, and nothing is sorted by time.
    song.buildWithLrcText(u"[ar:X]\n[00:05.00]b\n\nHello\n  [00:01.00]a[00:02.00]c"_s);
    EXPECT_EQ(song.songText(), u"[ar:X]\n[00:05.00]b\nHello\n[00:01.00][00:02.00]c\n"_s);
    QList<HNTextRange> ranges;
    for (const HNSongLinePtr& line : song.aryLines())
        ranges << line->txtRg();
    // Ranges refer to the rebuilt text and leave out the line end: "[ar:X]" covers 0 to 5, its
    // line end is 6, so the next line starts at 7 and, being 11 long, puts "Hello" at 7 + 11 + 1 =
    // 19.
    EXPECT_EQ(ranges, (QList<HNTextRange>{{0, 6}, {7, 11}, {19, 5}, {25, 21}}));
    EXPECT_TRUE(song.aryLines().at(0)->isProperty());
    EXPECT_TRUE(song.aryLines().at(2)->aryTimes().isEmpty());
}

TEST(EditParse, UpdateSongTextFollowsEditedLines)
{
    HNEditSong song;
    song.buildWithLrcText(u"[00:01.00]a"_s);
    song.aryLines().first()->setLineText(u"changed"_s);
    // 61.25 seconds is written as one minute, 1.25 seconds, behind the time the line already had.
    song.aryLines().first()->appendTime(61.25);
    song.updateSongText();
    EXPECT_EQ(song.songText(), u"[00:01.00][01:01.25]changed\n"_s);
}

class CopyrightMark : public ::testing::Test {
protected:
    void SetUp() override { setAddress(u"https://maker.example/"_s); }
    // Runs even when an assertion ends the test early, so the address does not leak into other
    // tests.
    void TearDown() override { platform::UserDefaults::standard().removeObject(HNMakerWebAddressKey); }

    static void setAddress(const QString& address)
    {
        platform::UserDefaults::standard().setString(HNMakerWebAddressKey, address);
    }

    static QStringList texts(const HNEditSong& song)
    {
        QStringList out;
        for (const HNSongLinePtr& line : song.aryLines())
            out << line->lineText();
        return out;
    }

    static QList<double> times(const HNEditSong& song)
    {
        QList<double> out;
        for (const HNSongLinePtr& line : song.aryLines())
            out << line->playTime();
        return out;
    }
};

TEST_F(CopyrightMark, GoesFirstInASongWithoutAWideningGap)
{
    HNEditSong song;
    song.buildWithLrcText(u"[00:05.00]x"_s);
    ASSERT_TRUE(song.insertCopyrightMark());
    EXPECT_EQ(texts(song), (QStringList{kToolMark, u"https://maker.example/"_s, u"x"_s}));
    // The expected times pass through single precision because the comparison is exact:
    // double(0.7f) is about 0.69999999, which is not equal to 0.7.
    EXPECT_EQ(times(song), (QList<double>{double(0.3f), double(0.7f), 5.0}));
    // 0.7 in single precision lies just below 0.7, and tags truncate.
    EXPECT_EQ(song.songText(),
              u"[00:00.30]Maker Tool: Quenlit for mac\n[00:00.69]https://maker.example/\n[00:05.00]x\n"_s);
}

TEST_F(CopyrightMark, FollowsTheLastLineWhoseGapWidened)
{
    HNEditSong song;
    // The gaps between lines are 1, 8 and 1 seconds. The last one that exceeds its predecessor is
    // the 8 after "b", so the mark goes there, with its times counted from the 2.0 of "b".
    song.buildWithLrcText(u"[00:01.00]a\n[00:02.00]b\n[00:10.00]c\n[00:11.00]d"_s);
    ASSERT_TRUE(song.insertCopyrightMark());
    EXPECT_EQ(texts(song), (QStringList{u"a"_s, u"b"_s, kToolMark, u"https://maker.example/"_s, u"c"_s, u"d"_s}));
    EXPECT_EQ(times(song).mid(2, 2), (QList<double>{2.0 + double(0.3f), 2.0 + double(0.7f)}));
}

TEST_F(CopyrightMark, FollowsTheHeaderLinesAtTheirTimeZero)
{
    HNEditSong song;
    // Both header lines count as time 0, so the gap grows from 0 to 20 after the second one and
    // the mark's times start from zero.
    song.buildWithLrcText(u"[ti:T]\n[ar:A]\n[00:20.00]x"_s);
    ASSERT_TRUE(song.insertCopyrightMark());
    EXPECT_EQ(texts(song), (QStringList{u"T"_s, u"A"_s, kToolMark, u"https://maker.example/"_s, u"x"_s}));
    EXPECT_EQ(times(song), (QList<double>{0.0, 0.0, double(0.3f), double(0.7f), 20.0}));
}

TEST_F(CopyrightMark, WeighsOnlyTheFirstElevenLines)
{
    QString lrc;
    for (int second = 0; second <= 11; ++second)
        lrc += QStringLiteral("[00:%1.00]l%2\n").arg(second, 2, 10, QChar(u'0')).arg(second);
    // 1:40 is 100 seconds, so by far the widest gap, 89 seconds, lies between the twelfth and the
    // thirteenth line and is not considered. Among the first eleven lines the gaps are all 1, and
    // the mark lands behind the very first line.
    lrc += u"[01:40.00]last"_s;
    HNEditSong song;
    song.buildWithLrcText(lrc);
    ASSERT_TRUE(song.insertCopyrightMark());
    EXPECT_EQ(song.aryLines().at(1)->lineText(), kToolMark);
    EXPECT_EQ(song.aryLines().at(1)->playTime(), double(0.3f));
}

TEST_F(CopyrightMark, IsInsertedOnceOnly)
{
    HNEditSong song;
    song.buildWithLrcText(u"[00:01.00]a\n[00:03.00]b"_s);
    ASSERT_TRUE(song.insertCopyrightMark());
    const QString once = song.songText();
    // A refused insertion must leave lines and text untouched: two lines of lyrics plus two of the
    // mark make four.
    EXPECT_FALSE(song.insertCopyrightMark());
    EXPECT_EQ(song.songText(), once);
    EXPECT_EQ(song.aryLines().size(), 4);
}

TEST_F(CopyrightMark, NeedsBothTheToolAndTheHostToBeNamed)
{
    HNEditSong song;
    // The host alone does not count as an existing mark, and neither does the tool name alone in
    // the second song, so both songs still receive one.
    song.buildWithLrcText(u"[00:01.00]see maker.example\n[00:02.00]b"_s);
    EXPECT_TRUE(song.insertCopyrightMark());

    HNEditSong other;
    other.buildWithLrcText(u"[00:01.00]Quenlit for mac\n[00:02.00]b"_s);
    EXPECT_TRUE(other.insertCopyrightMark());
}

TEST_F(CopyrightMark, WithoutAnAddressTheToolNameMarksTheSong)
{
    // Undoes what SetUp stored. Two lines are added even so, which gives three in all, and the
    // tool name by itself is now enough for the second call to recognise the mark.
    platform::UserDefaults::standard().removeObject(HNMakerWebAddressKey);
    HNEditSong song;
    song.buildWithLrcText(u"[00:01.00]a"_s);
    ASSERT_TRUE(song.insertCopyrightMark());
    EXPECT_FALSE(song.insertCopyrightMark());
    EXPECT_EQ(song.aryLines().size(), 3);
}

} // namespace

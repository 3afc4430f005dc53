/*
 * Checks how a save plan changes files in memory before they are written: it gives marked files a
 * track number from their place in the shown list and decodes eight-bit text again in the chosen
 * encoding. A plan is built from the shown list, the encoding and a number format, and prepare
 * then applies it to the files to be saved. After that, noteWritten reports each file that reached
 * the disk, and restoreUnwritten takes the plan's changes back from the rest. The order matters,
 * since restoreUnwritten would also reset a written file that was not reported.
 */
#include "LibraryTestFiles.h"

#include "library/DQSavePlan.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

// "中文" in GBK, read as Latin-1.
const QString kEightBit = QString::fromLatin1("\xD6\xD0\xCE\xC4");

struct TrackCase {
    // Becomes the last part of the test's name, so it has to be unique and made of letters and
    // digits.
    const char* name;
    // The track text before the plan, as a number, a number and total such as 3/12, or empty.
    const char* current;
    qsizetype number;
    // A printf format for the number alone; the total is copied as it stands.
    const char* format;
    const char* expected;
};

class SavePlanTrackTest : public ::testing::TestWithParam<TrackCase> {};

TEST_P(SavePlanTrackTest, FormatsTheNumberAndKeepsTheTotal)
{
    const TrackCase& c = GetParam();
    EXPECT_EQ(DQSavePlan::renumberedTrack(QString::fromLatin1(c.current), c.number, QString::fromLatin1(c.format)),
              QString::fromLatin1(c.expected));
}

// The text between the first slash and the next one is the total, so 1/2/3 with number 4 gives
// 4/2. Without a slash the old text is replaced entirely: 7 becomes 012. The width in the format
// is a minimum, so 123 under %02d keeps its three digits.
INSTANTIATE_TEST_SUITE_P(Table, SavePlanTrackTest,
                         ::testing::Values(TrackCase{"TotalKept", "3/12", 5, "%02d", "05/12"},
                                           TrackCase{"NoTrackYet", "", 1, "%d", "1"},
                                           TrackCase{"NumberOnly", "7", 12, "%03d", "012"},
                                           TrackCase{"TotalWithoutNumber", "/9", 2, "%d", "2/9"},
                                           TrackCase{"OnlyTheFirstTotal", "1/2/3", 4, "%d", "4/2"},
                                           TrackCase{"WiderThanTheFormat", "", 123, "%02d", "123"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Makes a file that the plan will renumber. The first flag asks for the number, and the second
// makes the file dirty, without which an ordinary save has nothing to write and the plan passes it
// over.
ZORAudioFilePtr markedFile(int i, const QString& track)
{
    const ZORAudioFilePtr file = librarytest::makeFile(QStringLiteral("/m/%1.mp3").arg(i), {{QStringLiteral("track"), track}});
    file->setBTrackNumAuto(true);
    file->setEncodingChanged(true);
    return file;
}

QStringList tracksOf(const QList<ZORAudioFilePtr>& files)
{
    QStringList tracks;
    for (const ZORAudioFilePtr& file : files)
        tracks << file->getter(QStringLiteral("track"));
    return tracks;
}

// Each saved file marked for it takes its place in the shown list, whatever the order of the
// files saved; files the job does not write or the library does not show keep their numbers.
TEST(SavePlan, RenumbersTheWrittenFilesByTheirPlaceInTheShownList)
{
    QList<ZORAudioFilePtr> shown;
    for (int i = 0; i < 5; ++i)
        shown << markedFile(i, QStringLiteral("9/20"));
    // Marked and saved like the others but absent from the shown list, so it has no place to take
    // a number from.
    const ZORAudioFilePtr hidden = markedFile(9, QStringLiteral("9/20"));
    const ZORAudioFilePtr unmarked = shown.at(1);
    unmarked->setBTrackNumAuto(false);
    const ZORAudioFilePtr clean = shown.at(2);
    clean->setEncodingChanged(false);
    ASSERT_FALSE(clean->isDirty());

    // The saved files are passed in another order than shown. File 4 comes first but gets 5/20,
    // because places are counted over the whole shown list, including files that keep their
    // number.
    DQSavePlan(shown, QStringLiteral("UTF-8"), QStringLiteral("%d")).prepare({shown.at(4), hidden, clean, unmarked, shown.at(0)}, false);

    EXPECT_EQ(tracksOf(shown), (QStringList{u"1/20"_s, u"9/20"_s, u"9/20"_s, u"9/20"_s, u"5/20"_s}))
        << "the fourth is not saved, the third has nothing to write";
    EXPECT_EQ(hidden->getter(QStringLiteral("track")), QStringLiteral("9/20"));
    EXPECT_TRUE(shown.at(0)->isDirty()) << "the new number is a change to write";
    EXPECT_TRUE(shown.at(0)->bTrackNumAuto()) << "the save clears the mark once it wrote the file";

    // The second argument now says that the files go into a folder. The file has no changes but is
    // written there anyway, so it takes its place, the third.
    DQSavePlan(shown, QStringLiteral("UTF-8"), QStringLiteral("%d")).prepare({clean}, true);
    EXPECT_EQ(clean->getter(QStringLiteral("track")), QStringLiteral("3/20")) << "into a folder every file is written";
}

// Enough files that the plan runs in slices: every file still gets its own place.
TEST(SavePlan, ManyFilesEachTakeTheirOwnPlace)
{
    constexpr int kFiles = 5000;
    QList<ZORAudioFilePtr> shown;
    QStringList expected;
    for (int i = 0; i < kFiles; ++i) {
        shown << markedFile(i, QString());
        // Files from the thousandth on have four digits, as the format only pads shorter numbers.
        expected << QString::asprintf("%03d", i + 1);
    }
    // Reversed, so that numbering by the order of saving would fail: the first shown file is saved
    // last and would get 5000 instead of 001.
    QList<ZORAudioFilePtr> saved = shown;
    std::reverse(saved.begin(), saved.end());

    DQSavePlan(shown, QStringLiteral("UTF-8"), QStringLiteral("%03d")).prepare(saved, false);

    EXPECT_EQ(tracksOf(shown), expected);
    EXPECT_TRUE(std::all_of(shown.cbegin(), shown.cend(), [](const ZORAudioFilePtr& file) { return file->isDirty(); }));
}

TEST(SavePlan, ReDecodesTheTextOfTheWrittenFilesOnly)
{
    const auto eightBitFile = [](int i) {
        const ZORAudioFilePtr file = librarytest::makeFile(QStringLiteral("/m/%1.mp3").arg(i), {{QStringLiteral("title"), kEightBit}});
        // Marks the title as eight-bit text whose characters each stand for one byte, which is
        // what allows it to be decoded again as GBK.
        file->setLegacyText(QStringLiteral("title"), true);
        return file;
    };
    const ZORAudioFilePtr marked = eightBitFile(0);
    marked->setEncodingChanged(true);
    const ZORAudioFilePtr clean = eightBitFile(1);

    // Both files are handed to the plan with the same legacy title; only the one with changes to
    // write is decoded.
    DQSavePlan({marked, clean}, QStringLiteral("GBK"), QStringLiteral("%d")).prepare({marked, clean}, false);

    EXPECT_EQ(marked->title(), QString::fromUtf8("中文"));
    EXPECT_EQ(clean->title(), kEightBit);
    EXPECT_EQ(marked->getter(QStringLiteral("track")), QString()) << "not marked for renumbering";
}

// A file the job did not write takes back what the plan made of it, its text as read and its
// number, and can be planned again; a written file keeps the plan's values, and a value changed
// since the plan stays.
TEST(SavePlan, TheFilesNotWrittenTakeTheirValuesFromBeforeThePlanBack)
{
    const auto eightBitFile = [](int i) {
        const ZORAudioFilePtr file = librarytest::makeFile(QStringLiteral("/m/%1.mp3").arg(i),
                                                           {{u"title"_s, kEightBit}, {u"track"_s, u"9/20"_s}});
        file->setLegacyText(u"title"_s, true);
        file->setBTrackNumAuto(true);
        // The edit makes the file dirty, so that the plan takes it. It also gives the test a value
        // that is the user's and must survive the restore.
        EXPECT_TRUE(file->setter(u"artist"_s, u"Mine"_s));
        return file;
    };
    const QList<ZORAudioFilePtr> shown{eightBitFile(0), eightBitFile(1), eightBitFile(2)};
    const ZORAudioFilePtr& unwritten = shown.at(0);
    const ZORAudioFilePtr& written = shown.at(1);
    const ZORAudioFilePtr& moved = shown.at(2);
    // The plan is kept in a variable, because it has to remember the earlier values between
    // prepare and restoreUnwritten.
    DQSavePlan plan(shown, u"GBK"_s, u"%d"_s);
    plan.prepare(shown, false);
    ASSERT_EQ(unwritten->title(), QString::fromUtf8("中文"));
    ASSERT_EQ(unwritten->getter(u"track"_s), u"1/20"_s);
    plan.noteWritten(*written);
    // The plan had set this track to 3/20. As the value now differs from the plan's, the restore
    // must leave it at 42 while still taking the title back.
    ASSERT_TRUE(moved->setter(u"track"_s, u"42"_s));

    // Counts the files that took something back: the unwritten one, and the moved one for its
    // title alone. The written file is left out.
    EXPECT_EQ(plan.restoreUnwritten(), 2);

    EXPECT_EQ(unwritten->title(), kEightBit);
    EXPECT_EQ(unwritten->getter(u"track"_s), u"9/20"_s);
    EXPECT_EQ(unwritten->getter(u"artist"_s), u"Mine"_s) << "the user's own edit stays";
    EXPECT_TRUE(unwritten->isDirty());
    EXPECT_EQ(written->title(), QString::fromUtf8("中文"));
    EXPECT_EQ(written->getter(u"track"_s), u"2/20"_s);
    EXPECT_EQ(moved->title(), kEightBit);
    EXPECT_EQ(moved->getter(u"track"_s), u"42"_s);
    EXPECT_EQ(plan.restoreUnwritten(), 0) << "taken back once";

    // A new plan can decode the title only if the restored text still counts as eight-bit, so this
    // checks the mark along with the value.
    DQSavePlan(shown, u"GBK"_s, u"%d"_s).prepare({unwritten}, false);
    EXPECT_EQ(unwritten->title(), QString::fromUtf8("中文")) << "the next save re-decodes it again";
}

// A key the plan added goes again; a file the plan left as it was is not touched.
TEST(SavePlan, AnEntryThePlanAddedGoesAgain)
{
    const ZORAudioFilePtr numbered = librarytest::makeFile(u"/m/0.mp3"_s, {{u"title"_s, u"Untracked"_s}});
    numbered->setBTrackNumAuto(true);
    numbered->setEncodingChanged(true);
    // Dirty, but with no mark for renumbering and no eight-bit text, so the plan finds nothing to
    // change in it.
    const ZORAudioFilePtr unmarked = markedFile(1, u"4"_s);
    unmarked->setBTrackNumAuto(false);
    DQSavePlan plan({numbered, unmarked}, u"UTF-8"_s, u"%d"_s);
    plan.prepare({numbered, unmarked}, false);
    ASSERT_EQ(numbered->getter(u"track"_s), u"1"_s);
    // Read after prepare, so that the comparison below concerns the restore alone.
    const quint64 unmarkedRevision = unmarked->valuesRevision();

    EXPECT_EQ(plan.restoreUnwritten(), 1);

    // Looks for the key itself, since an empty track value would read the same through getter as a
    // missing one.
    EXPECT_FALSE(numbered->dicReadInfo().contains(u"track"_s));
    EXPECT_EQ(unmarked->valuesRevision(), unmarkedRevision);
}

} // namespace

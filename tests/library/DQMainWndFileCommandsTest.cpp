/*
 * Exercises the commands that work on a list of audio files: status texts, merging dialog records
 * into files, case conversion, clearing and restoring. The merge tests build two files, hand
 * records made by record() to one of the flush functions and read the result back through getter,
 * the tag maps and the flags on the files. The track number style sits in a shared settings
 * object, so tests that depend on it set it first. Conversion and clearing also run over thousands
 * of files, while the restore test needs fixture copies on disk to take the old values from.
 */
#include "library/DQMainWndFileCommands.h"

#include "Editor/DQBaseTabItemViewCtl.h"
#include "engine/ZORAudioFileMgr.h"
#include "engine/ZORM4AAudioFile.h"
#include "engine/ZORMp3TagSettings.h"
#include "tests/common/AudioFileTestAccess.h"
#include "tests/common/TestSupport.h"
#include "tests/library/LibraryTestFiles.h"
#include "tests/library/SaveTestSupport.h"

#include <gtest/gtest.h>

namespace {

using Files = DQMainWndFileCommands::Files;

// Builds one merge record holding the attribute key, with the value and the file name flag added
// only when they are given. An argument left out leaves its key out of the map, which is different
// from storing an empty value or false: the artwork test relies on a record with no value at all.
QVariantMap record(const QString& key, const std::optional<QVariant>& value, std::optional<bool> useFilename = {})
{
    QVariantMap map{{DQApplyAllMapKey, key}};
    if (value)
        map.insert(DQApplyAllStringKey, *value);
    if (useFilename)
        map.insert(DQApplyAllUseFilenameKey, *useFilename);
    return map;
}

// One row feeds both texts; the restored text takes only the file count, so the tag count has no
// effect on it.
struct StatusCase {
    qint64 files;
    qint64 tags;
    const char* changed;
    const char* restored;
};

class StatusTextTest : public ::testing::TestWithParam<StatusCase> {};

// Every count reads singular for 1 and plural otherwise.
TEST_P(StatusTextTest, FillsTheNumbersIntoTheTextsInTheirCountedForms)
{
    EXPECT_EQ(DQMainWndFileCommands::tagChangeStatusText(GetParam().files, GetParam().tags),
              QString::fromLatin1(GetParam().changed));
    EXPECT_EQ(DQMainWndFileCommands::restoredStatusText(GetParam().files), QString::fromLatin1(GetParam().restored));
}

// Files and tags are counted apart from each other, so {1, 3} gives "1 file" next to "3 Tags". The
// last row also fixes that 1200 and 34567 are written without thousands separators.
INSTANTIATE_TEST_SUITE_P(
    Table, StatusTextTest,
    ::testing::Values(StatusCase{1, 1, "1 file modified, 1 Tag changed", "1 file has been restored from local file"},
                      StatusCase{1, 3, "1 file modified, 3 Tags changed", "1 file has been restored from local file"},
                      StatusCase{2, 9, "2 files modified, 9 Tags changed",
                                 "2 files have been restored from local file"},
                      StatusCase{1200, 34567, "1200 files modified, 34567 Tags changed",
                                 "1200 files have been restored from local file"}));

// An own value of nullopt stands for a file that has no track entry; the total is text, which may
// be empty or no number.
struct TrackCase {
    const char* format;
    std::optional<QString> own;
    QString total;
    QString expected;
};

class MergedTrackTest : public ::testing::TestWithParam<TrackCase> {};

TEST_P(MergedTrackTest, KeepsTheOwnNumberInTheStyleAndTakesTheTotal)
{
    const TrackCase& c = GetParam();
    // The style is not an argument of mergedTrack, so it has to be in the shared settings before
    // the call. It stays there afterwards, which is why ApplyAllMergeTest sets its own in SetUp.
    ZORMp3TagSettings::sharedSettings().setTrackNumFmt(QString::fromLatin1(c.format));
    EXPECT_EQ(DQMainWndFileCommands::mergedTrack(c.own, c.total), c.expected);
}

// Only the number before the slash survives: "3/10" with total "12" in style "0x" drops the 10,
// pads the 3 and gives "03/12". No own value, or one with two slashes, counts as zero and gives
// "00/12". When the total is empty or not numeric, the slash goes too, so "7/10" with "abc"
// becomes "07" and the old 10 does not come back.
INSTANTIATE_TEST_SUITE_P(
    Tracks, MergedTrackTest,
    ::testing::Values(TrackCase{"0x", QStringLiteral("3"), QStringLiteral("12"), QStringLiteral("03/12")},
                      TrackCase{"0x", QStringLiteral("3/10"), QStringLiteral("12"), QStringLiteral("03/12")},
                      TrackCase{"0x", std::nullopt, QStringLiteral("12"), QStringLiteral("00/12")},
                      TrackCase{"0x", QStringLiteral("1/2/3"), QStringLiteral("12"), QStringLiteral("00/12")},
                      TrackCase{"x", QStringLiteral("7/10"), QStringLiteral("12"), QStringLiteral("7/12")},
                      TrackCase{"0x", QStringLiteral("7/10"), QString(), QStringLiteral("07")},
                      TrackCase{"x", QStringLiteral("7/10"), QString(), QStringLiteral("7")},
                      TrackCase{"0x", QStringLiteral("7/10"), QStringLiteral("abc"), QStringLiteral("07")},
                      TrackCase{"00x", QStringLiteral("5"), QStringLiteral("9"), QStringLiteral("005/9")}));

class ApplyAllMergeTest : public ::testing::Test {
protected:
    // Fixes the style so that results such as "03/12" do not depend on which test ran before.
    void SetUp() override { ZORMp3TagSettings::sharedSettings().setTrackNumFmt(QStringLiteral("0x")); }
    // The two files differ on purpose: the first has a track and a file extension, the second has
    // neither but starts with an album and an artwork entry.
    Files files{librarytest::makeFile(QStringLiteral("/Music/01 Intro.mp3"), {{QStringLiteral("track"), QStringLiteral("3/10")}}),
                librarytest::makeFile(QStringLiteral("/Music/README"),
                                      {{QStringLiteral("AlbumImg"), QStringLiteral("x")}, {QStringLiteral("album"), QStringLiteral("Old")}})};
};

TEST_F(ApplyAllMergeTest, WritesEachRecordIntoEveryShownFileAndMarksItForWriting)
{
    // Records are applied in list order, so the second album record overwrites the first. The
    // title record carries both a value and a set file name flag, and the flag wins over "typed".
    DQMainWndFileCommands::flushApplyAllAttrib({record(QStringLiteral("track"), QStringLiteral("12")),
                                                record(QStringLiteral("title"), QStringLiteral("typed"), true),
                                                record(QStringLiteral("album"), QStringLiteral("Common")),
                                                record(QStringLiteral("album"), QStringLiteral("Later wins"))},
                                               false, files);

    // The first file keeps its 3 from "3/10" and takes the new total; the second has no track, so
    // its own part becomes 00.
    EXPECT_EQ(files.at(0)->getter(QStringLiteral("track")), QStringLiteral("03/12"));
    EXPECT_EQ(files.at(1)->getter(QStringLiteral("track")), QStringLiteral("00/12"));
    // The title is the file name without folder and extension; "README" has no extension to cut
    // and is used whole.
    EXPECT_EQ(files.at(0)->getter(QStringLiteral("title")), QStringLiteral("01 Intro"));
    EXPECT_EQ(files.at(1)->getter(QStringLiteral("title")), QStringLiteral("README"));
    EXPECT_EQ(files.at(1)->getter(QStringLiteral("album")), QStringLiteral("Later wins"));
    for (const ZORAudioFilePtr& file : files) {
        EXPECT_TRUE(file->encodingChanged());
        // The second argument was false, so automatic numbering must end up off.
        EXPECT_FALSE(file->bTrackNumAuto());
        EXPECT_FALSE(file->isDirty()); // the merge leaves the dirty state alone
    }
}

TEST_F(ApplyAllMergeTest, TitleWithoutTheFileNameBoxTakesTheValue)
{
    // The flag's key is present here but false, so its value decides, not its presence in the
    // record.
    DQMainWndFileCommands::flushApplyAllAttrib({record(QStringLiteral("title"), QStringLiteral("typed"), false)}, false, files);
    EXPECT_EQ(files.at(1)->getter(QStringLiteral("title")), QStringLiteral("typed"));
}

TEST_F(ApplyAllMergeTest, ArtworkWithoutAListRemovesTheEntryAndKeepsThePictures)
{
    const auto picture = ZORAudioAlbumImgItem::itemWithImgData(QByteArray("p"), 3);
    asRead(*files.at(1)).setAlbumImgs({picture});
    // The record names the artwork key but holds no value, which is the case for removing the
    // entry.
    DQMainWndFileCommands::flushApplyAllAttrib({record(QStringLiteral("AlbumImg"), std::nullopt)}, false, files);
    EXPECT_FALSE(files.at(1)->dicReadInfo().contains(QStringLiteral("AlbumImg")));
    // The picture list is kept apart from the entry in dicReadInfo, so it must still hold the very
    // same picture object.
    EXPECT_EQ(files.at(1)->albumImgs(), ZORAudioFile::AlbumImgList{picture});
    // The first file never had an artwork entry, yet it is marked as well: the mark does not
    // depend on anything having been removed.
    EXPECT_TRUE(files.at(0)->encodingChanged());
}

TEST_F(ApplyAllMergeTest, ArtworkGivesEveryFileItsOwnPictures)
{
    const auto picture = ZORAudioAlbumImgItem::itemWithImgData(QByteArray("p"), 3);
    DQMainWndFileCommands::flushApplyAllAttrib(
        {record(QStringLiteral("AlbumImg"), QVariant::fromValue(ZORAudioFile::AlbumImgList{picture}))}, false, files);
    ASSERT_EQ(files.at(0)->albumImgs().size(), 1);
    ASSERT_EQ(files.at(1)->albumImgs().size(), 1);
    // These compare the picture objects, not their bytes: neither file may share one with the
    // other or with the caller's list.
    EXPECT_NE(files.at(0)->albumImgs().first(), files.at(1)->albumImgs().first());
    EXPECT_NE(files.at(0)->albumImgs().first(), picture);
    // Changing the type to 4 in one file must leave the other at 3, which would fail if both held
    // one shared object.
    files.at(0)->albumImgs().first()->updateCoverArtType(4);
    EXPECT_EQ(files.at(1)->albumImgs().first()->coverType(), 3);
    EXPECT_EQ(files.at(0)->albumImgs().first()->imageData(), QByteArray("p"));
    EXPECT_EQ(files.at(0)->dirtyReason(), 1);
}

TEST_F(ApplyAllMergeTest, NoRecordsChangeNothingAndKeepAPendingWrite)
{
    // Set beforehand to show that a call with no records and no automatic numbering neither clears
    // an existing mark nor, as the second file shows, sets a new one.
    files.at(0)->setEncodingChanged(true);
    DQMainWndFileCommands::flushApplyAllAttrib({}, false, files);
    EXPECT_TRUE(files.at(0)->encodingChanged());
    EXPECT_FALSE(files.at(1)->encodingChanged());
    EXPECT_EQ(files.at(1)->getter(QStringLiteral("album")), QStringLiteral("Old"));
}

TEST_F(ApplyAllMergeTest, AutomaticNumberingMarksEveryShownFile)
{
    // The numbering flag alone is enough to mark the files, even though the record list is empty.
    DQMainWndFileCommands::flushApplyAllAttrib({}, true, files);
    for (const ZORAudioFilePtr& file : files) {
        EXPECT_TRUE(file->bTrackNumAuto());
        EXPECT_TRUE(file->encodingChanged());
    }
}

TEST_F(ApplyAllMergeTest, CustomRecordsGoIntoTheirOwnMaps)
{
    // The second argument picks the target map: false fills dicCustomTags, true fills
    // dicURLCustomTags. The records have the same shape in both calls.
    DQMainWndFileCommands::flushCustomApplyAllAttrib({record(QStringLiteral("MYTAG"), QStringLiteral("v"))}, false, files);
    DQMainWndFileCommands::flushCustomApplyAllAttrib({record(QStringLiteral("Home"), QStringLiteral("http://h"))}, true, files);
    EXPECT_EQ(files.at(1)->dicCustomTags().value(QStringLiteral("MYTAG")), QStringLiteral("v"));
    EXPECT_EQ(files.at(1)->dicURLCustomTags().value(QStringLiteral("Home")), QStringLiteral("http://h"));
    EXPECT_TRUE(files.at(1)->encodingChanged());
}

TEST_F(ApplyAllMergeTest, TVRecordsReachOnlyTheMP4FamilyFiles)
{
    auto m4a = std::make_shared<ZORM4AAudioFile>();
    m4a->setFilePath(QStringLiteral("/Music/a.m4a"));
    // A mixed list: the mp3 must come out with neither a tvShow entry nor a write mark, although
    // it was passed in the same call.
    Files shown{files.at(0), m4a};
    DQMainWndFileCommands::flushM4AApplyAllAttrib({record(QStringLiteral("tvShow"), QStringLiteral("Show"))}, shown);
    EXPECT_EQ(m4a->getter(QStringLiteral("tvShow")), QStringLiteral("Show"));
    EXPECT_TRUE(m4a->encodingChanged());
    EXPECT_FALSE(files.at(0)->dicReadInfo().contains(QStringLiteral("tvShow")));
    EXPECT_FALSE(files.at(0)->encodingChanged());
}

// The after text must be one that the same conversion leaves unchanged, because the second file
// starts with it and has to stay clean.
struct CaseCase {
    qint64 type;
    QString before;
    QString after;
};

class CaseConversionTest : public ::testing::TestWithParam<CaseCase> {};

TEST_P(CaseConversionTest, CountsTheChangedFilesAndValues)
{
    const CaseCase& c = GetParam();
    // The first file has two values to convert and the second none, hence one changed file and two
    // changed tags.
    Files files{librarytest::makeFile(QStringLiteral("/a.mp3"), {{QStringLiteral("title"), c.before}, {QStringLiteral("album"), c.before}}),
                librarytest::makeFile(QStringLiteral("/b.mp3"), {{QStringLiteral("title"), c.after}})};
    // Starting at -1 makes a counter that was not written show up as a failure.
    qint64 changedFiles = -1;
    qint64 changedTags = -1;
    DQMainWndFileCommands::modifyTags(files, c.type, &changedFiles, &changedTags);
    EXPECT_EQ(changedFiles, 1);
    EXPECT_EQ(changedTags, 2);
    EXPECT_EQ(files.at(0)->getter(QStringLiteral("title")), c.after);
    EXPECT_TRUE(files.at(0)->isDirty());
    EXPECT_FALSE(files.at(1)->isDirty());

    // The second run finds nothing left to convert. It also shows that the counters are
    // overwritten, since adding to them would leave 1 and 2.
    DQMainWndFileCommands::modifyTags(files, c.type, &changedFiles, &changedTags);
    EXPECT_EQ(changedFiles, 0);
    EXPECT_EQ(changedTags, 0);
}

// Sentence case lowers the rest of the text as well as raising the first letter: "a SONG" becomes
// "A song".
INSTANTIATE_TEST_SUITE_P(Types, CaseConversionTest,
                         ::testing::Values(CaseCase{ZORCaseModifyTrim, QStringLiteral("  a song "), QStringLiteral("a song")},
                                           CaseCase{ZORCaseModifyCapitalizeEveryWord, QStringLiteral("a song"), QStringLiteral("A Song")},
                                           CaseCase{ZORCaseModifySentenceCase, QStringLiteral("a SONG"), QStringLiteral("A song")},
                                           CaseCase{ZORCaseModifyLowerCase, QStringLiteral("A Song"), QStringLiteral("a song")},
                                           CaseCase{ZORCaseModifyUpperCase, QStringLiteral("a song"), QStringLiteral("A SONG")}));

// A library large enough to be cut into slices on several threads: every file is counted and
// changed once, whichever slice took it.
TEST(BulkTransformTest, ManyFilesAreTransformedAndClearedInSlices)
{
    constexpr int Count = 5000;
    Files files;
    for (int i = 0; i < Count; ++i) {
        // Every third file has nothing a transform changes.
        const QString title = i % 3 == 0 ? QStringLiteral("SONG %1").arg(i) : QStringLiteral("song %1").arg(i);
        // The album "x" turns into "X" in each file, so files whose title is already in upper case
        // still count as changed, with one value instead of two.
        files << librarytest::makeFile(
            QStringLiteral("/%1.mp3").arg(i),
            {{QStringLiteral("title"), title}, {QStringLiteral("album"), QStringLiteral("x")}});
    }
    qint64 changedFiles = -1;
    qint64 changedTags = -1;
    DQMainWndFileCommands::modifyTags(files, ZORCaseModifyUpperCase, &changedFiles, &changedTags);
    // Titles already in upper case sit at 0, 3, ... 4998, which is 1667 of them; adding 2 before
    // the division rounds up, 5002 / 3 = 1667. The expected tag count is therefore 5000 albums
    // plus 3333 titles, 8333.
    const qint64 unchanged = (Count + 2) / 3;
    EXPECT_EQ(changedFiles, Count);
    EXPECT_EQ(changedTags, Count + (Count - unchanged));
    for (int i = 0; i < Count; ++i) {
        // A fatal check stops at the first wrong index instead of reporting thousands of them.
        ASSERT_EQ(files.at(i)->getter(QStringLiteral("title")), QStringLiteral("SONG %1").arg(i)) << i;
        ASSERT_TRUE(files.at(i)->isDirty()) << i;
    }

    DQMainWndFileCommands::clearTags(files);
    for (int i = 0; i < Count; ++i) {
        ASSERT_TRUE(files.at(i)->getter(QStringLiteral("title")).isEmpty()) << i;
        ASSERT_TRUE(files.at(i)->getter(QStringLiteral("album")).isEmpty()) << i;
    }
}

// The three files stand for an edited file, one with only the write mark set, and an untouched
// one. Restoring looks at the dirty state alone, so the marked file is neither counted nor loses
// its mark. Clearing makes a file dirty, which is what lets the second restore bring its title
// back; it returns 1 again because the first file is clean by then.
TEST(RestoreAndClearTest, RestoreTakesOnlyDirtyFilesBackAndClearEmptiesTheValues)
{
    savetest::FixtureFolder folder;
    const ZORAudioFilePtr dirty = savetest::reread(folder.add(QStringLiteral("mp3-id3v24.mp3"), QStringLiteral("a.mp3")));
    const ZORAudioFilePtr pending = savetest::reread(folder.add(QStringLiteral("mp3-id3v24.mp3"), QStringLiteral("b.mp3")));
    const ZORAudioFilePtr clean = savetest::reread(folder.add(QStringLiteral("mp3-id3v24.mp3"), QStringLiteral("c.mp3")));
    ASSERT_TRUE(dirty && pending && clean);
    const QString title = dirty->getter(QStringLiteral("title"));
    // With an empty fixture title the later comparisons could pass without anything having been
    // restored.
    ASSERT_FALSE(title.isEmpty());
    dirty->setter(QStringLiteral("title"), QStringLiteral("edited"));
    pending->setEncodingChanged(true);

    EXPECT_EQ(DQMainWndFileCommands::restoreFiles({dirty, pending, clean}), 1);
    EXPECT_EQ(dirty->getter(QStringLiteral("title")), title);
    EXPECT_FALSE(dirty->isDirty());
    EXPECT_TRUE(pending->encodingChanged());

    DQMainWndFileCommands::clearTags({clean});
    EXPECT_TRUE(clean->getter(QStringLiteral("title")).isEmpty());
    EXPECT_TRUE(clean->isDirty());
    EXPECT_EQ(DQMainWndFileCommands::restoreFiles({dirty, pending, clean}), 1);
    EXPECT_EQ(clean->getter(QStringLiteral("title")), title);
}

} // namespace

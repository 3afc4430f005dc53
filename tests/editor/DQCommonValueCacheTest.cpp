#include "EditorTestSupport.h"

#include "Editor/DQCommonValueCache.h"
#include "Editor/DQStandardTagsTransformer.h"

#include <gtest/gtest.h>

using editortest::FileListSource;
using editortest::makeFile;

namespace {

// The shared values the panels show come from the cache: each case checks that what it keeps
// is never older than the files, and that it walks the files only when they changed.
class CommonValueCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        files = {makeFile({{"album", "X"}, {"artist", "A"}, {"track", "1/10"}}),
                 makeFile({{"album", "X"}, {"artist", "A"}, {"track", "1/10"}}),
                 makeFile({{"album", "X"}, {"artist", "A"}, {"track", "1/10"}})};
        source.setFiles(files);
        transformer.setDataSource(&source);
    }

    qint64 walks() const { return DQCommonValueCache::shared().walks(); }

    QList<ZORAudioFilePtr> files;
    FileListSource source;
    DQStandardTagsTransformer transformer;
};

TEST_F(CommonValueCacheTest, AFileChangedBehindThePanelShowsAtTheNextRead)
{
    ASSERT_EQ(transformer.getter("album"), QString("X"));
    ASSERT_FALSE(transformer.isDirtyWithKey("album"));
    const qint64 before = walks();
    EXPECT_EQ(transformer.getter("album"), QString("X"));
    EXPECT_EQ(walks(), before) << "nothing changed: the kept answer";

    ASSERT_TRUE(files[1]->setter("album", "Y"));
    EXPECT_FALSE(transformer.getter("album").has_value());
    EXPECT_TRUE(transformer.isDirtyWithKey("album")) << "one file differs from what was read: empty against X";
    files[1]->saveComplete();
    EXPECT_FALSE(transformer.originalGetter("album").has_value()) << "the saved file was read as Y now";
    files[1]->setDicOriginalReadInfo(QMap<QString, QString>{{"album", "X"}});
    EXPECT_EQ(transformer.originalGetter("album"), QString("X"));
    EXPECT_FALSE(transformer.getter("album").has_value());
}

TEST_F(CommonValueCacheTest, APanelWriteKeepsTheOtherFieldsAndReadsItsPartsAgain)
{
    ASSERT_EQ(transformer.getter("artist"), QString("A"));
    ASSERT_EQ(transformer.trackNum(), QString("1"));
    ASSERT_EQ(transformer.totoalTrack(), QString("10"));
    const qint64 before = walks();
    transformer.setter("album", QString("Z"));
    EXPECT_EQ(transformer.getter("album"), QString("Z"));
    EXPECT_EQ(transformer.getter("artist"), QString("A"));
    EXPECT_EQ(transformer.trackNum(), QString("1"));
    EXPECT_EQ(walks(), before) << "the write told the cache what every file holds now";

    transformer.setter("track", QString("3/12"));
    EXPECT_EQ(transformer.trackNum(), QString("3"));
    EXPECT_EQ(transformer.totoalTrack(), QString("12"));
    transformer.setTrackNum(QString("5"));
    const QString five = QString::asprintf(qPrintable(DQStandardTagsTransformer::getNumberFmt()), 5);
    EXPECT_EQ(transformer.getter("track"), five + "/12");
    EXPECT_EQ(transformer.trackNum(), five);
}

TEST_F(CommonValueCacheTest, SavedFilesReadTheirAsReadValuesFromTheWorkingOnes)
{
    transformer.setter("album", QString("Z"));
    ASSERT_TRUE(transformer.isDirtyWithKey("album"));
    ASSERT_EQ(transformer.originalGetter("album"), QString("X"));
    for (const ZORAudioFilePtr& file : files)
        file->saveComplete();
    const qint64 before = walks();
    EXPECT_FALSE(transformer.isDirtyWithKey("album"));
    EXPECT_EQ(transformer.originalGetter("album"), QString("Z"));
    EXPECT_EQ(walks(), before);

    // Saved but edited again: the as-read values are their own again.
    ASSERT_TRUE(files[0]->setter("album", "W"));
    EXPECT_EQ(transformer.originalGetter("album"), QString("Z"));
    EXPECT_FALSE(transformer.getter("album").has_value());
}

TEST_F(CommonValueCacheTest, EachSelectionHasItsOwnAnswers)
{
    const ZORAudioFilePtr other = makeFile({{"album", "Other"}});
    ASSERT_EQ(transformer.getter("album"), QString("X"));
    source.setFiles({files[0], other});
    EXPECT_FALSE(transformer.getter("album").has_value());
    source.setFiles({other});
    EXPECT_EQ(transformer.getter("album"), QString("Other"));
    source.setFiles({files[0], files[1], files[2]});
    EXPECT_EQ(transformer.getter("album"), QString("X"));
    transformer.setter("album", QString("Z"));
    source.setFiles({files[0], other});
    EXPECT_FALSE(transformer.getter("album").has_value());
    source.setFiles({files[2]});
    EXPECT_EQ(transformer.getter("album"), QString("Z"));
}

TEST_F(CommonValueCacheTest, AFieldNoFileFillsIsEmptyWithoutAWalkUntilAFileFillsIt)
{
    files[0]->setter("comment", "");
    const qint64 before = walks();
    EXPECT_EQ(transformer.getter("composer"), QString());
    EXPECT_EQ(transformer.getter("comment"), QString()) << "an empty value fills nothing";
    EXPECT_EQ(transformer.originalGetter("composer"), QString());
    EXPECT_EQ(walks(), before);
    EXPECT_EQ(transformer.getter("album"), QString("X")) << "a filled key still walks";

    transformer.setter("composer", "C");
    EXPECT_EQ(transformer.getter("composer"), QString("C")) << "the panel's own write";
    EXPECT_TRUE(transformer.isDirtyWithKey("composer"));
    EXPECT_EQ(transformer.originalGetter("composer"), QString()) << "as read, still none";

    ASSERT_TRUE(files[2]->setter("lyricist", "L"));
    EXPECT_FALSE(transformer.getter("lyricist").has_value()) << "one file filled behind the panel";
    files[2]->saveComplete();
    EXPECT_FALSE(transformer.originalGetter("lyricist").has_value()) << "and its save is what was read now";
}

TEST_F(CommonValueCacheTest, AConversionThatChangesNothingKeepsTheRevision)
{
    const quint64 revision = files[0]->valuesRevision();
    files[0]->convertToEncoding(QStringLiteral("windows-1252"));
    EXPECT_EQ(files[0]->valuesRevision(), revision);
    EXPECT_TRUE(files[0]->originalsAreWorking());
}

} // namespace

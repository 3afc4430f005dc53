/*
 * Checks the column names and the column widths that DQLibraryColumns keeps in the user defaults.
 * The tests put raw values under its two keys, read them through its functions and, where a read
 * is expected to repair the stored list, look at the stored value as well. Widths are read from a
 * cache, so a test that writes the width key itself has to reload the cache before it asks for a
 * width.
 */
#include "library/DQLibraryColumns.h"
#include "platform/core/UserDefaults.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

class DQLibraryColumnsTest : public ::testing::Test {
protected:
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }
    // The defaults object is shared by the whole process, so what one test stores would reach the
    // next. The reload comes last: done before the keys are gone, it would read the old widths
    // again.
    static void clear()
    {
        defaults().removeObject(DQLibraryColumns::kColumnsKey);
        defaults().removeObject(DQLibraryColumns::kWidthsKey);
        DQLibraryColumns::reloadWidthCache();
    }
    static platform::UserDefaults& defaults() { return platform::UserDefaults::standard(); }
};

// Just the first "filename" is renamed; the second keeps its spelling. The repaired list must also
// be written back by the read.
TEST_F(DQLibraryColumnsTest, RepairsTheFirstLowerCaseFileName)
{
    defaults().setObject(DQLibraryColumns::kColumnsKey,
                         QStringList{QStringLiteral("title"), QStringLiteral("filename"), QStringLiteral("filename")});
    const QStringList expected{QStringLiteral("title"), QStringLiteral("fileName"), QStringLiteral("filename")};
    EXPECT_EQ(DQLibraryColumns::getColumnsFromUserdefaults(), expected);
    EXPECT_EQ(defaults().objectForKey(DQLibraryColumns::kColumnsKey).toStringList(), expected);
}

TEST_F(DQLibraryColumnsTest, ReplacesANumberedSetByTheDefaultOne)
{
    // Numbers are not translated into names: the read drops the whole set and stores the default
    // one in its place.
    defaults().setObject(DQLibraryColumns::kColumnsKey, QVariantList{1, 2, 3});
    EXPECT_EQ(DQLibraryColumns::getColumnsFromUserdefaults(), DQLibraryColumns::defaultColumns());
    EXPECT_EQ(defaults().objectForKey(DQLibraryColumns::kColumnsKey).toStringList(), DQLibraryColumns::defaultColumns());
}

TEST_F(DQLibraryColumnsTest, TakesAnythingButAListAsAbsent)
{
    defaults().setObject(DQLibraryColumns::kColumnsKey, QStringLiteral("title"));
    EXPECT_TRUE(DQLibraryColumns::getColumnsFromUserdefaults().isEmpty());
    EXPECT_TRUE(DQLibraryColumns::isDefaultTagColums());
    // Reading leaves the wrong value alone and returns an empty list; it takes this call to put
    // the default columns there.
    DQLibraryColumns::seedEmptyColumns();
    EXPECT_EQ(DQLibraryColumns::getColumnsFromUserdefaults(), DQLibraryColumns::defaultColumns());
}

TEST_F(DQLibraryColumnsTest, StoresOnlyAChangedSet)
{
    EXPECT_TRUE(DQLibraryColumns::resetTableColumnsWithNewCols({QStringLiteral("title")}));
    EXPECT_FALSE(DQLibraryColumns::resetTableColumnsWithNewCols({QStringLiteral("title")}));
    EXPECT_FALSE(DQLibraryColumns::isDefaultTagColums());
}

struct WidthCase {
    double cached;
    qint32 expected;
};

class DQLibraryColumnWidth : public DQLibraryColumnsTest, public ::testing::WithParamInterface<WidthCase> {};

TEST_P(DQLibraryColumnWidth, UsesARememberedWidthWithinLimits)
{
    DQLibraryColumns::storeWidths({{QStringLiteral("artist"), GetParam().cached}});
    EXPECT_EQ(DQLibraryColumns::widthForColumn(QStringLiteral("artist")), GetParam().expected);
}

// 40 and 1000 fall back to the default of 95, fractions are cut off, and 800 is held to 600.
INSTANTIATE_TEST_SUITE_P(Widths, DQLibraryColumnWidth,
                         ::testing::Values(WidthCase{40, 95}, WidthCase{1000, 95}, WidthCase{41, 41},
                                           WidthCase{41.9, 41}, WidthCase{600, 600}, WidthCase{800, 600}));

TEST_F(DQLibraryColumnsTest, AColumnWithoutARememberedWidthGetsItsDefault)
{
    EXPECT_EQ(DQLibraryColumns::widthForColumn(QStringLiteral("duration")), 70);
    defaults().setObject(DQLibraryColumns::kWidthsKey, QStringLiteral("not a dictionary"));
    DQLibraryColumns::reloadWidthCache();
    EXPECT_EQ(DQLibraryColumns::cachedWidth(QStringLiteral("duration")), std::nullopt);
}

struct InsertCase {
    // The new column goes to clickedIndex - 1, held within the list: 2 gives position 1, while 0
    // gives 0 and 9 gives the end.
    qint64 clickedIndex;
    QStringList expected;
};

class DQLibraryColumnInsert : public ::testing::TestWithParam<InsertCase> {};

TEST_P(DQLibraryColumnInsert, FollowsTheClickedColumn)
{
    const QStringList columns{QStringLiteral("fileName"), QStringLiteral("artist")};
    EXPECT_EQ(DQLibraryColumns::columnsByInserting(columns, QStringLiteral("title"), GetParam().clickedIndex),
              GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Positions, DQLibraryColumnInsert,
                         ::testing::Values(InsertCase{0, {u"title"_s, u"fileName"_s, u"artist"_s}},
                                           InsertCase{1, {u"title"_s, u"fileName"_s, u"artist"_s}},
                                           InsertCase{2, {u"fileName"_s, u"title"_s, u"artist"_s}},
                                           InsertCase{3, {u"fileName"_s, u"artist"_s, u"title"_s}},
                                           InsertCase{9, {u"fileName"_s, u"artist"_s, u"title"_s}}));

} // namespace

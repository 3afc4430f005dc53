/*
 * Checks the lists of values offered for tags: genres, moods and media kinds, which a user can
 * replace, and the TV ratings read from JSON. The list tests build a manager over a preferences
 * store, edit it through setters and look at the store after archiving. The rating tests first
 * build items by hand, then parse small fixtures, and finally check the rules that the shipped
 * table has to keep.
 */
#include "Editor/DQItemsListCustomMgr.h"
#include "Editor/DQTVRatingsHelper.h"
#include "engine/ZORUtils.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QTemporaryDir>

using namespace Qt::Literals::StringLiterals;

namespace {

// The directory macro must expand to a string literal, since it is joined to the next literal at
// compile time.
QString fixture(const char* name)
{
    return QStringLiteral(ORRELBY_EDITOR_TESTS_DIR "/fixtures/") + QLatin1String(name);
}

class ItemsListTest : public ::testing::Test {
protected:
    // Must come before the store, whose initializer asks it for a path. Each test gets a new
    // directory and so starts with an empty store.
    QTemporaryDir dir;
    platform::UserDefaults store{dir.filePath(u"defaults.json"_s)};
};

TEST_F(ItemsListTest, DefaultsWithAnEmptyStore)
{
    DQItemsListCustomMgr mgr(store);
    // Stops the test on a wrong size, so the index reads below stay in range.
    ASSERT_EQ(mgr.aryGenres().size(), 31);
    EXPECT_EQ(mgr.aryGenres().at(3), u"Christmas"_s);
    EXPECT_EQ(mgr.aryGenres().last(), u"Jazz+Funk"_s);
    ASSERT_EQ(mgr.aryMood().size(), 12);
    EXPECT_EQ(mgr.aryMood().first(), u"Angry"_s);
    EXPECT_EQ(mgr.aryMood().last(), u"Work"_s);
    EXPECT_EQ(mgr.aryMediaKind(), ZORUtils::getDefaultMediaTypes());
}

TEST_F(ItemsListTest, AStoredValueThatIsNoListOrEmptyGivesTheDefault)
{
    // Plain text in place of a list and a list with no entries both fall back to the defaults,
    // while a list with one entry is used as it is.
    store.setString(DQ_ITEMS_GENRE_KEY, u"Rock"_s);
    store.setObject(DQ_ITEMS_MOOD_KEY, QStringList());
    store.setObject(DQ_ITEMS_MEDIAKIND_KEY1, QStringList({u"Movie"_s}));
    DQItemsListCustomMgr mgr(store);
    EXPECT_EQ(mgr.aryGenres(), DQItemsListCustomMgr::defaultGenres());
    EXPECT_EQ(mgr.aryMood(), DQItemsListCustomMgr::defaultMoods());
    EXPECT_EQ(mgr.aryMediaKind(), QStringList({u"Movie"_s}));
}

TEST_F(ItemsListTest, ArchiveStoresEditedListsOnly)
{
    store.setObject(DQ_ITEMS_GENRE_KEY, QStringList({u"Older"_s}));
    {
        DQItemsListCustomMgr mgr(store);
        // An emptied list is not archived, so the older stored genres survive.
        mgr.setAryGenres({});
        mgr.setAryMood({u"Calm"_s});
        mgr.archiveToLocal();
    }
    EXPECT_EQ(store.stringArrayForKey(DQ_ITEMS_GENRE_KEY), QStringList({u"Older"_s}));
    EXPECT_EQ(store.stringArrayForKey(DQ_ITEMS_MOOD_KEY), QStringList({u"Calm"_s}));
    // A list that was not edited leaves no stored value, so a later manager still gets the
    // defaults for it.
    EXPECT_FALSE(store.hasStoredValue(DQ_ITEMS_MEDIAKIND_KEY1));

    DQItemsListCustomMgr edited(store);
    edited.setAryMediaKind({u"Music"_s, u"Movie"_s});
    edited.archiveToLocal();
    EXPECT_EQ(store.stringArrayForKey(DQ_ITEMS_MEDIAKIND_KEY1), QStringList({u"Music"_s, u"Movie"_s}));
}

TEST(TVRatingSubItemTest, TagValueAndDescription)
{
    DQTVRatingItem country;
    country.setCountry(u"United States"_s);
    DQTVRatingSubItem rating;
    // The description begins with the country's name, which the rating reaches through this link.
    rating.setParent(&country);
    rating.setMedia(u"TV"_s);
    rating.setItunesCode(u"TV-14"_s);
    EXPECT_EQ(rating.description(), u"United States TV:TV-14"_s);
    // The fields are prefix, code and value, each followed by a bar. Here the prefix and the value
    // are unset, so only the code appears between empty fields.
    EXPECT_EQ(rating.tagValue(), u"|TV-14||"_s);
    rating.setItunesCode(u""_s);
    EXPECT_EQ(rating.tagValue(), u"|||"_s);
    rating.setItunesCode(u"C"_s);
    rating.setItunesValue(u"V"_s);
    EXPECT_EQ(rating.tagValue(), u"|C|V|"_s);
}

TEST(TVRatingsHelperTest, ParsesInOrderWithParentsAndMissingCodes)
{
    DQTVRatingsHelper helper(fixture("Ratings-small.json"));
    ASSERT_EQ(helper.ratingItems().size(), 2);
    const DQTVRatingItemPtr first = helper.ratingItems().at(0);
    EXPECT_EQ(first->country(), u"Testland"_s);
    EXPECT_EQ(first->storeCode(), 1001);
    ASSERT_EQ(first->ratings().size(), 3);
    EXPECT_EQ(first->ratings().at(0)->tagValue(), u"|A|100|"_s);
    EXPECT_EQ(first->ratings().at(1)->desc(), u"first B"_s);
    // The link back must be the very object held in the table, not an equal copy.
    for (const DQTVRatingSubItemPtr& rating : first->ratings())
        EXPECT_EQ(rating->parent(), first.get());
    EXPECT_EQ(helper.ratingItems().at(1)->storeCode(), 0);
}

TEST(TVRatingsHelperTest, ATopLevelObjectOrAMissingFileGivesAnEmptyTable)
{
    // Unusable input gives an empty list of countries, so callers need no separate error path.
    EXPECT_TRUE(DQTVRatingsHelper(fixture("Ratings-object.json")).ratingItems().isEmpty());
    EXPECT_TRUE(DQTVRatingsHelper(fixture("missing.json")).ratingItems().isEmpty());
}

// The shipped table must keep the rules the cells rely on.
TEST(TVRatingsHelperTest, ShippedTableKeepsItsRules)
{
    const QList<DQTVRatingItemPtr>& countries = DQTVRatingsHelper::shared().ratingItems();
    ASSERT_GE(countries.size(), 4);
    EXPECT_EQ(countries.first()->country(), u"United States"_s);
    EXPECT_EQ(countries.first()->storeCode(), 143441);
    // The sets are filled across all countries, so a store code or a description may occur only
    // once in the whole table.
    QSet<qint64> codes;
    QSet<QString> titles;
    QSet<QString> tagValues;
    for (const DQTVRatingItemPtr& country : countries) {
        EXPECT_FALSE(country->country().isEmpty());
        EXPECT_GE(country->storeCode(), 1);
        // Codes are held in 64 bits but must fit a signed 32-bit number.
        EXPECT_LE(country->storeCode(), 2147483647);
        EXPECT_FALSE(codes.contains(country->storeCode())) << country->storeCode();
        codes.insert(country->storeCode());
        for (const DQTVRatingSubItemPtr& rating : country->ratings()) {
            for (const QString& part : {rating->prefix(), rating->itunesCode(), rating->itunesValue(), rating->media()}) {
                EXPECT_FALSE(part.isEmpty());
                // The tag value uses the bar as its separator, so a bar inside a part would shift
                // the fields after it.
                EXPECT_FALSE(part.contains(u'|')) << qPrintable(part);
            }
            EXPECT_FALSE(titles.contains(rating->description())) << qPrintable(rating->description());
            titles.insert(rating->description());
            // Tag values are collected without a uniqueness check and serve only the two lookups
            // at the end.
            tagValues.insert(rating->tagValue());
        }
    }
    EXPECT_TRUE(tagValues.contains(u"us-tv|TV-14|500|"_s));
    EXPECT_TRUE(tagValues.contains(u"mpaa|PG-13|300|"_s));
}

} // namespace

#include "Editor/DQItemsListCustomMgr.h"
#include "Editor/DQTVRatingsHelper.h"
#include "engine/ZORUtils.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QTemporaryDir>

namespace {

QString fixture(const char* name)
{
    return QStringLiteral(ORRELBY_EDITOR_TESTS_DIR "/fixtures/") + QLatin1String(name);
}

class ItemsListTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    platform::UserDefaults store{dir.filePath("defaults.json")};
};

TEST_F(ItemsListTest, DefaultsWithAnEmptyStore)
{
    DQItemsListCustomMgr mgr(store);
    ASSERT_EQ(mgr.aryGenres().size(), 31);
    EXPECT_EQ(mgr.aryGenres().at(3), "Christmas");
    EXPECT_EQ(mgr.aryGenres().last(), "Jazz+Funk");
    ASSERT_EQ(mgr.aryMood().size(), 12);
    EXPECT_EQ(mgr.aryMood().first(), "Angry");
    EXPECT_EQ(mgr.aryMood().last(), "Work");
    EXPECT_EQ(mgr.aryMediaKind(), ZORUtils::getDefaultMediaTypes());
}

TEST_F(ItemsListTest, AStoredValueThatIsNoListOrEmptyGivesTheDefault)
{
    store.setString(DQ_ITEMS_GENRE_KEY, "Rock");
    store.setObject(DQ_ITEMS_MOOD_KEY, QStringList());
    store.setObject(DQ_ITEMS_MEDIAKIND_KEY1, QStringList({"Movie"}));
    DQItemsListCustomMgr mgr(store);
    EXPECT_EQ(mgr.aryGenres(), DQItemsListCustomMgr::defaultGenres());
    EXPECT_EQ(mgr.aryMood(), DQItemsListCustomMgr::defaultMoods());
    EXPECT_EQ(mgr.aryMediaKind(), QStringList({"Movie"}));
}

TEST_F(ItemsListTest, ArchiveStoresEditedListsOnly)
{
    store.setObject(DQ_ITEMS_GENRE_KEY, QStringList({"Older"}));
    {
        DQItemsListCustomMgr mgr(store);
        mgr.setAryGenres({});
        mgr.setAryMood({"Calm"});
        mgr.archiveToLocal();
    }
    EXPECT_EQ(store.stringArrayForKey(DQ_ITEMS_GENRE_KEY), QStringList({"Older"}));
    EXPECT_EQ(store.stringArrayForKey(DQ_ITEMS_MOOD_KEY), QStringList({"Calm"}));
    EXPECT_FALSE(store.hasStoredValue(DQ_ITEMS_MEDIAKIND_KEY1));

    DQItemsListCustomMgr edited(store);
    edited.setAryMediaKind({"Music", "Movie"});
    edited.archiveToLocal();
    EXPECT_EQ(store.stringArrayForKey(DQ_ITEMS_MEDIAKIND_KEY1), QStringList({"Music", "Movie"}));
}

TEST(TVRatingSubItemTest, TagValueAndDescription)
{
    DQTVRatingItem country;
    country.setCountry("United States");
    DQTVRatingSubItem rating;
    rating.setParent(&country);
    rating.setMedia("TV");
    rating.setItunesCode("TV-14");
    EXPECT_EQ(rating.description(), "United States TV:TV-14");
    EXPECT_EQ(rating.tagValue(), "|TV-14||");
    rating.setItunesCode("");
    EXPECT_EQ(rating.tagValue(), "|||");
    rating.setItunesCode("C");
    rating.setItunesValue("V");
    EXPECT_EQ(rating.tagValue(), "|C|V|");
}

TEST(TVRatingsHelperTest, ParsesInOrderWithParentsAndMissingCodes)
{
    DQTVRatingsHelper helper(fixture("Ratings-small.json"));
    ASSERT_EQ(helper.ratingItems().size(), 2);
    const DQTVRatingItemPtr first = helper.ratingItems().at(0);
    EXPECT_EQ(first->country(), "Testland");
    EXPECT_EQ(first->storeCode(), 1001);
    ASSERT_EQ(first->ratings().size(), 3);
    EXPECT_EQ(first->ratings().at(0)->tagValue(), "|A|100|");
    EXPECT_EQ(first->ratings().at(1)->desc(), "first B");
    for (const DQTVRatingSubItemPtr& rating : first->ratings())
        EXPECT_EQ(rating->parent(), first.get());
    EXPECT_EQ(helper.ratingItems().at(1)->storeCode(), 0);
}

TEST(TVRatingsHelperTest, ATopLevelObjectOrAMissingFileGivesAnEmptyTable)
{
    EXPECT_TRUE(DQTVRatingsHelper(fixture("Ratings-object.json")).ratingItems().isEmpty());
    EXPECT_TRUE(DQTVRatingsHelper(fixture("missing.json")).ratingItems().isEmpty());
}

// The shipped table must keep the rules the cells rely on.
TEST(TVRatingsHelperTest, ShippedTableKeepsItsRules)
{
    const QList<DQTVRatingItemPtr>& countries = DQTVRatingsHelper::shared().ratingItems();
    ASSERT_GE(countries.size(), 4);
    EXPECT_EQ(countries.first()->country(), "United States");
    EXPECT_EQ(countries.first()->storeCode(), 143441);
    QSet<qint64> codes;
    QSet<QString> titles;
    QSet<QString> tagValues;
    for (const DQTVRatingItemPtr& country : countries) {
        EXPECT_FALSE(country->country().isEmpty());
        EXPECT_GE(country->storeCode(), 1);
        EXPECT_LE(country->storeCode(), 2147483647);
        EXPECT_FALSE(codes.contains(country->storeCode())) << country->storeCode();
        codes.insert(country->storeCode());
        for (const DQTVRatingSubItemPtr& rating : country->ratings()) {
            for (const QString& part : {rating->prefix(), rating->itunesCode(), rating->itunesValue(), rating->media()}) {
                EXPECT_FALSE(part.isEmpty());
                EXPECT_FALSE(part.contains(u'|')) << qPrintable(part);
            }
            EXPECT_FALSE(titles.contains(rating->description())) << qPrintable(rating->description());
            titles.insert(rating->description());
            tagValues.insert(rating->tagValue());
        }
    }
    EXPECT_TRUE(tagValues.contains("us-tv|TV-14|500|"));
    EXPECT_TRUE(tagValues.contains("mpaa|PG-13|300|"));
}

} // namespace

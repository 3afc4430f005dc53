/*
 * Checks the descriptors the tag panels are built from and the key lists of the tag groups. A
 * maker pairs a tag key with the identifier of the cell class that edits it and with a title, and
 * the group helper says which keys belong to which panel.
 */
#include "Editor/DQEditorGroupHelper.h"
#include "Editor/DQTagEditorItem.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace Qt::Literals::StringLiterals;

namespace {

TEST(DQTagEditorItemTest, MakersSetIdentifierTitleAndAnUntickedBox)
{
    const DQTagEditorItemPtr text = DQTagEditorItem::textFieldItemWithKey(QStringLiteral("artist"));
    EXPECT_EQ(text->tagKey(), u"artist"_s);
    EXPECT_EQ(text->identifier(), u"DQCollectionViewTextFiledEditItem"_s);
    EXPECT_EQ(text->title(), QString(u"Artist"_s));
    EXPECT_FALSE(text->applyAllChecked());

    EXPECT_EQ(DQTagEditorItem::checkboxItemWithKey(u"podcast"_s)->identifier(), u"DQCollectionViewCheckboxEditItem"_s);
    EXPECT_EQ(DQTagEditorItem::comboxItemWithKey(u"genre"_s)->identifier(), u"DQCollectionViewComboxEditItem"_s);
    // A title passed in replaces the one derived from the key.
    EXPECT_EQ(DQTagEditorItem::popBtnItemWithKey(u"rating"_s, u"Stars"_s)->title(), QString(u"Stars"_s));
}

// An unknown key still gives an item, but its title is an empty optional and not an empty string.
TEST(DQTagEditorItemTest, UnknownKeyHasNoTitle)
{
    EXPECT_FALSE(DQTagEditorItem::itemWithKey(u"MOOD2"_s, u"DQCollectionViewTextFiledEditItem"_s)->title().has_value());
}

// Group 3 exists and has no keys, while 5 is no group and gives an empty optional, so callers must
// check before they dereference.
TEST(DQEditorGroupHelperTest, GroupLists)
{
    const DQEditorGroupHelper& helper = DQEditorGroupHelper::sharedHelper();
    ASSERT_TRUE(helper.getContentTagKeys(3).has_value());
    EXPECT_TRUE(helper.getContentTagKeys(3)->isEmpty());
    EXPECT_FALSE(helper.getContentTagKeys(5).has_value());
    EXPECT_EQ(helper.getContentTagKeys(0)->size(), 17);
    EXPECT_TRUE(helper.getContentTagKeys(0)->contains(u"lyric"_s));
    EXPECT_TRUE(helper.getContentTagKeys(0)->contains(u"AlbumImg"_s));
    EXPECT_EQ(helper.getContentTagKeys(1)->size(), 22);
    EXPECT_EQ(helper.getContentTagKeys(2)->size(), 15);
    const QStringList tv = *helper.getContentTagKeys(4);
    EXPECT_EQ(tv.size(), 32);
    // The set drops duplicates, so an equal size proves that no key is listed twice.
    EXPECT_EQ(QSet<QString>(tv.begin(), tv.end()).size(), 32);
    EXPECT_TRUE(tv.contains(u"tvRating"_s));
    EXPECT_TRUE(tv.contains(u"tvContentRating"_s));
}

} // namespace

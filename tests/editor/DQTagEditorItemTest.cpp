#include "Editor/DQEditorGroupHelper.h"
#include "Editor/DQTagEditorItem.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

TEST(DQTagEditorItemTest, MakersSetIdentifierTitleAndAnUntickedBox)
{
    const DQTagEditorItemPtr text = DQTagEditorItem::textFieldItemWithKey(QStringLiteral("artist"));
    EXPECT_EQ(text->tagKey(), "artist");
    EXPECT_EQ(text->identifier(), "DQCollectionViewTextFiledEditItem");
    EXPECT_EQ(text->title(), QString("Artist"));
    EXPECT_FALSE(text->applyAllChecked());

    EXPECT_EQ(DQTagEditorItem::checkboxItemWithKey("podcast")->identifier(), "DQCollectionViewCheckboxEditItem");
    EXPECT_EQ(DQTagEditorItem::comboxItemWithKey("genre")->identifier(), "DQCollectionViewComboxEditItem");
    EXPECT_EQ(DQTagEditorItem::popBtnItemWithKey("rating", "Stars")->title(), QString("Stars"));
}

TEST(DQTagEditorItemTest, UnknownKeyHasNoTitle)
{
    EXPECT_FALSE(DQTagEditorItem::itemWithKey("MOOD2", "DQCollectionViewTextFiledEditItem")->title().has_value());
}

TEST(DQEditorGroupHelperTest, GroupLists)
{
    const DQEditorGroupHelper& helper = DQEditorGroupHelper::sharedHelper();
    ASSERT_TRUE(helper.getContentTagKeys(3).has_value());
    EXPECT_TRUE(helper.getContentTagKeys(3)->isEmpty());
    EXPECT_FALSE(helper.getContentTagKeys(5).has_value());
    EXPECT_EQ(helper.getContentTagKeys(0)->size(), 17);
    EXPECT_TRUE(helper.getContentTagKeys(0)->contains("lyric"));
    EXPECT_TRUE(helper.getContentTagKeys(0)->contains("AlbumImg"));
    EXPECT_EQ(helper.getContentTagKeys(1)->size(), 22);
    EXPECT_EQ(helper.getContentTagKeys(2)->size(), 15);
    const QStringList tv = *helper.getContentTagKeys(4);
    EXPECT_EQ(tv.size(), 32);
    EXPECT_EQ(QSet<QString>(tv.begin(), tv.end()).size(), 32);
    EXPECT_TRUE(tv.contains("tvRating"));
    EXPECT_TRUE(tv.contains("tvContentRating"));
}

} // namespace

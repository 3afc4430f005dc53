#include "EditorTestSupport.h"

#include "Editor/DQAdditinalTagsViewCtl.h"
#include "Editor/DQAdvancedTagsViewCtl.h"
#include "Editor/DQCollectionViewTextFiledEditItem.h"
#include "Editor/DQCollectionViewTitleEditItem.h"
#include "Editor/DQEditorGroupHelper.h"
#include "Editor/DQEditorViewController.h"
#include "Editor/DQTVShowSpecificTagsViewCtl.h"
#include "app/controls/DQMyTextField.h"
#include "app/core/DQAppNotifications.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QSet>
#include <QToolButton>

using namespace editortest;

namespace {

QSet<QString> fieldKeys(DQBaseTabItemViewCtl& panel)
{
    panel.view();
    QSet<QString> keys;
    for (const DQTagEditorItemPtr& item : panel.editorItems()) {
        if (item->tagKey() != DQTagEditorSectionKey)
            keys.insert(item->tagKey());
    }
    return keys;
}

QSet<QString> groupKeys(quint32 group)
{
    const QStringList keys = *DQEditorGroupHelper::sharedHelper().getContentTagKeys(group);
    return QSet<QString>(keys.begin(), keys.end());
}

TEST(TagPanelsTest, DescriptorsMatchTheGroupLists)
{
    DQEditorViewController general;
    DQAdditinalTagsViewCtl additional;
    DQAdvancedTagsViewCtl advanced;
    DQTVShowSpecificTagsViewCtl tv;
    EXPECT_EQ(fieldKeys(general) + QSet<QString>({"lyric", "AlbumImg"}), groupKeys(0));
    EXPECT_EQ(fieldKeys(additional), groupKeys(1));
    EXPECT_EQ(fieldKeys(advanced), groupKeys(2));
    EXPECT_EQ(advanced.editorItems().size(), 18);
    EXPECT_EQ(fieldKeys(tv), groupKeys(4));
    EXPECT_TRUE(tv.containTagKey("tvRating"));
    EXPECT_FALSE(general.containTagKey("tvRating"));
    EXPECT_TRUE(general.containTagKey("lyric"));
}

TEST(TagPanelsTest, CellSizesFollowTheGridWidth)
{
    DQAdditinalTagsViewCtl panel;
    panel.view();
    DQMyGridCollectionView* grid = panel.myCollectionView();
    grid->resize(540, grid->height());
    EXPECT_EQ(panel.collectionViewSizeForItemAtIndex(grid, 0), QSizeF(245, 40));
    EXPECT_EQ(panel.collectionViewSizeForItemAtIndex(grid, 21), QSizeF(245, 60));
    grid->resize(400, grid->height());
    EXPECT_EQ(panel.collectionViewSizeForItemAtIndex(grid, 0), QSizeF(360, 40)) << "too narrow for two: one a row";
    grid->resize(540, grid->height());
    DQEditorViewController general;
    general.view();
    general.myCollectionView()->resize(540, 100);
    EXPECT_EQ(general.collectionViewSizeForItemAtIndex(general.myCollectionView(), 0), QSizeF(500, 40));
    DQAdvancedTagsViewCtl advanced;
    advanced.view();
    advanced.myCollectionView()->resize(540, 100);
    EXPECT_EQ(advanced.collectionViewSizeForItemAtIndex(advanced.myCollectionView(), 0), QSizeF(500, 20));
}

class GeneralPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        silenceSaveAllTip();
        panel.view();
    }
    DQTagEditorItemPtr item(const QString& key) const
    {
        for (const DQTagEditorItemPtr& candidate : panel.editorItems()) {
            if (candidate->tagKey() == key)
                return candidate;
        }
        return nullptr;
    }

    DQEditorViewController panel;
};

TEST_F(GeneralPanelTest, CheckAllTicksSharedFieldsOnly)
{
    panel.flushWithAudioItems({makeFile({{"artist", "A"}, {"album", "X"}}), makeFile({{"artist", "B"}, {"album", "X"}})});
    panel.switchAllApplyToAllCheckboxState(1);
    EXPECT_TRUE(item("album")->applyAllChecked());
    EXPECT_FALSE(item("artist")->applyAllChecked());
    auto* album = cellAt<DQCollectionViewTextFiledEditItem>(panel, 3);
    EXPECT_TRUE(album->chkApplyAll()->isChecked());
    panel.switchAllApplyToAllCheckboxState(0);
    EXPECT_FALSE(item("album")->applyAllChecked());
    EXPECT_FALSE(album->chkApplyAll()->isChecked());
}

TEST_F(GeneralPanelTest, WithoutFilesCheckAllTicksNothing)
{
    panel.flushWithAudioItems({});
    panel.switchAllApplyToAllCheckboxState(1);
    EXPECT_EQ(panel.getApplyAllItems(), QList<QVariantMap>());
}

TEST_F(GeneralPanelTest, RecordsCarryTheTrackTotalAndTheTitleFlag)
{
    panel.flushWithAudioItems({makeFile({{"track", "1/10"}, {"title", "T"}, {"artist", "A"}}, "/m/a.mp3"),
                               makeFile({{"track", "2/10"}, {"title", "T"}, {"artist", "B"}}, "/m/b.mp3"),
                               makeFile({{"track", "3/10"}, {"title", "T"}, {"artist", "C"}}, "/m/c.mp3")});
    panel.view();
    item("track")->setApplyAllChecked(true);
    item("title")->setApplyAllChecked(true);
    item("artist")->setApplyAllChecked(true);
    const QList<QVariantMap> records = *panel.getApplyAllItems();
    ASSERT_EQ(records.size(), 3);
    EXPECT_EQ(records.at(0), QVariantMap({{"MapKey", "title"}, {"String", "T"}, {"UseFilename", false}}));
    EXPECT_EQ(records.at(1), QVariantMap({{"MapKey", "artist"}, {"String", ""}}));
    EXPECT_EQ(records.at(2), QVariantMap({{"MapKey", "track"}, {"String", "10"}}));

    cellAt<DQCollectionViewTitleEditItem>(panel, 0)->chkUseFilename()->click();
    EXPECT_TRUE(panel.titleUseNameChecked());
    EXPECT_EQ(panel.getApplyAllItems()->at(0).value("UseFilename"), true);
}

TEST_F(GeneralPanelTest, DifferentTotalsGiveAnEmptyTrackRecord)
{
    panel.flushWithAudioItems({makeFile({{"track", "1/10"}}), makeFile({{"track", "2/12"}})});
    item("track")->setApplyAllChecked(true);
    EXPECT_EQ(panel.getApplyAllItems()->value(0), QVariantMap({{"MapKey", "track"}, {"String", ""}}));
}

TEST_F(GeneralPanelTest, ASelectionChangeClearsEveryBox)
{
    panel.flushWithAudioItems({makeFile({{"artist", "A"}})});
    auto* artist = cellAt<DQCollectionViewTextFiledEditItem>(panel, 1);
    artist->chkApplyAll()->click();
    ASSERT_TRUE(item("artist")->applyAllChecked());
    panel.flushWithAudioItems({});
    EXPECT_FALSE(item("artist")->applyAllChecked());
    EXPECT_EQ(panel.getApplyAllItems(), QList<QVariantMap>());
}

TEST_F(GeneralPanelTest, BasePanelAnswersNoRecordsAndIsCleanBeforeItsView)
{
    DQBaseTabItemViewCtl base;
    EXPECT_FALSE(base.getApplyAllItems().has_value());
    DQAdditinalTagsViewCtl unloaded;
    EXPECT_FALSE(unloaded.groupIsDirty());
}

TEST_F(GeneralPanelTest, GroupIsDirtyFollowsTheRestoreButtons)
{
    panel.flushWithAudioItems({makeFile({{"artist", "A"}})});
    panel.view();
    EXPECT_FALSE(panel.groupIsDirty());
    panel.transformer()->setArtist(QString("B"));
    panel.refreshViewCtl();
    EXPECT_TRUE(panel.groupIsDirty());
}

TEST_F(GeneralPanelTest, RefreshNotificationRereadsTheFields)
{
    const ZORAudioFilePtr file = makeFile({{"artist", "A"}});
    panel.flushWithAudioItems({file});
    auto* artist = cellAt<DQCollectionViewTextFiledEditItem>(panel, 1);
    file->setter("artist", QString("Changed elsewhere"));
    EXPECT_EQ(artist->lblEditor()->text(), "A");
    platform::NotificationCenter::defaultCenter().post(DQTagsEditorViewCtlRefreshViewNotification);
    EXPECT_EQ(artist->lblEditor()->text(), "Changed elsewhere");
    EXPECT_FALSE(artist->btnRestore()->isHidden());
}

TEST(AdvancedPanelTest, SectionHeadersGiveNoRecord)
{
    DQAdvancedTagsViewCtl panel;
    panel.flushWithAudioItems({makeFile({{"sortTitle", "S"}})});
    panel.view();
    for (const DQTagEditorItemPtr& item : panel.editorItems()) {
        if (item->tagKey() == DQTagEditorSectionKey || item->tagKey() == "sortTitle")
            item->setApplyAllChecked(true);
    }
    EXPECT_EQ(*panel.getApplyAllItems(), QList<QVariantMap>({{{"MapKey", "sortTitle"}, {"String", "S"}}}));
    auto* header = panel.myCollectionView()->itemAtIndex(0);
    EXPECT_EQ(qobject_cast<DQCollectionViewBaseItem*>(header)->btnRestore(), nullptr);
}

} // namespace

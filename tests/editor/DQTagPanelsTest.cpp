/*
 * Tests what the tag panels share: their fields against the group lists, cell sizes, "Apply to
 * all" boxes, the records built from ticked boxes, and the restore buttons. Files go in through
 * flushWithAudioItems; the panel compares their values and sets up its cells, and getApplyAllItems
 * turns the ticked items into records. One large test works out the expected state file by file
 * and compares it with what the cells show.
 */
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

using namespace Qt::Literals::StringLiterals;

using namespace editortest;

namespace {

// Section headers share one key and stand for no tag, so they are left out of the comparison.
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
    // Copied into a local list so that begin and end below belong to the same object.
    const QStringList keys = *DQEditorGroupHelper::sharedHelper().getContentTagKeys(group);
    return QSet<QString>(keys.begin(), keys.end());
}

TEST(TagPanelsTest, DescriptorsMatchTheGroupLists)
{
    DQEditorViewController general;
    DQAdditinalTagsViewCtl additional;
    DQAdvancedTagsViewCtl advanced;
    DQTVShowSpecificTagsViewCtl tv;
    // The lyric and the album image belong to group 0 but have no item in the general panel, so
    // they are added by hand. containTagKey still answers true for the lyric below.
    EXPECT_EQ(fieldKeys(general) + QSet<QString>({u"lyric"_s, u"AlbumImg"_s}), groupKeys(0));
    EXPECT_EQ(fieldKeys(additional), groupKeys(1));
    EXPECT_EQ(fieldKeys(advanced), groupKeys(2));
    // Against the 15 keys of group 2 this leaves three items for the section headers.
    EXPECT_EQ(advanced.editorItems().size(), 18);
    EXPECT_EQ(fieldKeys(tv), groupKeys(4));
    EXPECT_TRUE(tv.containTagKey(u"tvRating"_s));
    EXPECT_FALSE(general.containTagKey(u"tvRating"_s));
    EXPECT_TRUE(general.containTagKey(u"lyric"_s));
}

// The numbers fit margins of 40 in all and a gap of 10 between two columns: (540 - 40 - 10) / 2 =
// 245. At 400 half a row would be 175, so each cell takes the full 360. The general and advanced
// panels have full-width rows, 540 - 40 = 500, with a height of 20 for a section header.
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
    // Gives null for a key the panel has no item for; the tests use the result unchecked, so they
    // must ask for keys that are there.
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

// Album is the same in both files and can be applied to all, artist differs and cannot. Item and
// visible box must agree, both after ticking and after clearing.
TEST_F(GeneralPanelTest, CheckAllTicksSharedFieldsOnly)
{
    panel.flushWithAudioItems({makeFile({{u"artist"_s, u"A"_s}, {u"album"_s, u"X"_s}}),
                               makeFile({{u"artist"_s, u"B"_s}, {u"album"_s, u"X"_s}})});
    panel.switchAllApplyToAllCheckboxState(1);
    EXPECT_TRUE(item(u"album"_s)->applyAllChecked());
    EXPECT_FALSE(item(u"artist"_s)->applyAllChecked());
    auto* album = cellAt<DQCollectionViewTextFiledEditItem>(panel, 3);
    EXPECT_TRUE(album->chkApplyAll()->isChecked());
    panel.switchAllApplyToAllCheckboxState(0);
    EXPECT_FALSE(item(u"album"_s)->applyAllChecked());
    EXPECT_FALSE(album->chkApplyAll()->isChecked());
}

TEST_F(GeneralPanelTest, WithoutFilesCheckAllTicksNothing)
{
    panel.flushWithAudioItems({});
    panel.switchAllApplyToAllCheckboxState(1);
    // An empty list, not an empty optional: the panel can give records but has none.
    EXPECT_EQ(panel.getApplyAllItems(), QList<QVariantMap>());
}

// The boxes are ticked through the items, out of order, and the records still come in panel order.
// Artist differs between the files and gives an empty string. For track just the shared total
// counts, so 1/10, 2/10 and 3/10 give "10". The title record alone carries the flag for using the
// file name.
TEST_F(GeneralPanelTest, RecordsCarryTheTrackTotalAndTheTitleFlag)
{
    panel.flushWithAudioItems(
        {makeFile({{u"track"_s, u"1/10"_s}, {u"title"_s, u"T"_s}, {u"artist"_s, u"A"_s}}, u"/m/a.mp3"_s),
         makeFile({{u"track"_s, u"2/10"_s}, {u"title"_s, u"T"_s}, {u"artist"_s, u"B"_s}}, u"/m/b.mp3"_s),
         makeFile({{u"track"_s, u"3/10"_s}, {u"title"_s, u"T"_s}, {u"artist"_s, u"C"_s}}, u"/m/c.mp3"_s)});
    panel.view();
    item(u"track"_s)->setApplyAllChecked(true);
    item(u"title"_s)->setApplyAllChecked(true);
    item(u"artist"_s)->setApplyAllChecked(true);
    const QList<QVariantMap> records = *panel.getApplyAllItems();
    ASSERT_EQ(records.size(), 3);
    EXPECT_EQ(records.at(0),
              QVariantMap({{u"MapKey"_s, u"title"_s}, {u"String"_s, u"T"_s}, {u"UseFilename"_s, false}}));
    EXPECT_EQ(records.at(1), QVariantMap({{u"MapKey"_s, u"artist"_s}, {u"String"_s, u""_s}}));
    EXPECT_EQ(records.at(2), QVariantMap({{u"MapKey"_s, u"track"_s}, {u"String"_s, u"10"_s}}));

    cellAt<DQCollectionViewTitleEditItem>(panel, 0)->chkUseFilename()->click();
    EXPECT_TRUE(panel.titleUseNameChecked());
    EXPECT_EQ(panel.getApplyAllItems()->at(0).value(u"UseFilename"_s), true);
}

TEST_F(GeneralPanelTest, DifferentTotalsGiveAnEmptyTrackRecord)
{
    panel.flushWithAudioItems({makeFile({{u"track"_s, u"1/10"_s}}), makeFile({{u"track"_s, u"2/12"_s}})});
    item(u"track"_s)->setApplyAllChecked(true);
    // value(0) gives an empty map when there is no record, so a missing one fails the comparison
    // instead of stopping the test run.
    EXPECT_EQ(panel.getApplyAllItems()->value(0), QVariantMap({{u"MapKey"_s, u"track"_s}, {u"String"_s, u""_s}}));
}

// Here even an empty selection clears the ticks. A tick that survived would apply to files the
// user had not chosen it for.
TEST_F(GeneralPanelTest, ASelectionChangeClearsEveryBox)
{
    panel.flushWithAudioItems({makeFile({{u"artist"_s, u"A"_s}})});
    auto* artist = cellAt<DQCollectionViewTextFiledEditItem>(panel, 1);
    artist->chkApplyAll()->click();
    ASSERT_TRUE(item(u"artist"_s)->applyAllChecked());
    panel.flushWithAudioItems({});
    EXPECT_FALSE(item(u"artist"_s)->applyAllChecked());
    EXPECT_EQ(panel.getApplyAllItems(), QList<QVariantMap>());
}

TEST_F(GeneralPanelTest, BasePanelAnswersNoRecordsAndIsCleanBeforeItsView)
{
    DQBaseTabItemViewCtl base;
    // The base class gives an empty optional, which sets a panel that has no records to offer
    // apart from one with nothing ticked.
    EXPECT_FALSE(base.getApplyAllItems().has_value());
    DQAdditinalTagsViewCtl unloaded;
    // view() has not been called, so there are no cells to ask, and the answer must be false
    // without building them.
    EXPECT_FALSE(unloaded.groupIsDirty());
}

TEST_F(GeneralPanelTest, GroupIsDirtyFollowsTheRestoreButtons)
{
    panel.flushWithAudioItems({makeFile({{u"artist"_s, u"A"_s}})});
    panel.view();
    EXPECT_FALSE(panel.groupIsDirty());
    // The edit goes through the transformer and past the cell, so a refresh must come before the
    // restore buttons are asked again.
    panel.transformer()->setArtist(QString(u"B"_s));
    panel.refreshViewCtl();
    EXPECT_TRUE(panel.groupIsDirty());
}

TEST_F(GeneralPanelTest, RefreshNotificationRereadsTheFields)
{
    const ZORAudioFilePtr file = makeFile({{u"artist"_s, u"A"_s}});
    panel.flushWithAudioItems({file});
    auto* artist = cellAt<DQCollectionViewTextFiledEditItem>(panel, 1);
    // Written straight to the file, so the cell keeps showing "A" until the notification.
    // Afterwards the restore button is visible too, because the value differs from the one read at
    // first.
    file->setter(u"artist"_s, QString(u"Changed elsewhere"_s));
    EXPECT_EQ(artist->lblEditor()->text(), u"A"_s);
    platform::NotificationCenter::defaultCenter().post(DQTagsEditorViewCtlRefreshViewNotification);
    EXPECT_EQ(artist->lblEditor()->text(), u"Changed elsewhere"_s);
    EXPECT_FALSE(artist->btnRestore()->isHidden());
}

// What a text cell shows for the files, worked out from each file on its own: the value every
// file holds (an absent entry counting as ""), or none; and whether the field differs from disk.
struct ShownField {
    std::optional<QString> value;
    bool dirty = false;
};

// asRead selects the values as first read instead of the current ones. The list must not be empty,
// since the first file sets the value the others are compared with.
std::optional<QString> sharedOf(const QList<ZORAudioFilePtr>& files, const QString& key, bool asRead)
{
    const auto read = [&](const ZORAudioFile& file) { return asRead ? file.originalGetter(key) : file.getter(key); };
    const QString first = read(*files.first());
    for (const ZORAudioFilePtr& file : files) {
        if (read(*file) != first)
            return std::nullopt;
    }
    return first;
}

ShownField expectedField(const QList<ZORAudioFilePtr>& files, const QString& key)
{
    const std::optional<QString> value = sharedOf(files, key, false);
    const QString current = value.value_or(QString());
    const QString original = sharedOf(files, key, true).value_or(QString());
    // Differing values count as empty on both sides. When one file of many leaves a shared "X",
    // the comparison is "" against "X" and the field is dirty. When a single file gains a value
    // where there was none, it is "" against "" and the field stays clean.
    return {value, !(current.isEmpty() && original.isEmpty()) && current != original};
}

// A large selection whose files were edited after the read, some alike, some one by one: every
// text field of the general panel shows what the files hold, the placeholder where they differ,
// its "Apply to all" box enabled only for a shared value, and its restore button exactly while
// the field differs from disk.
TEST_F(GeneralPanelTest, AMixedLargeSelectionShowsWhatEveryFileHolds)
{
    // The deviations sit at the start, in the middle and at the very end, so a comparison that
    // stops early or samples the files would miss one.
    constexpr qsizetype kFiles = 6000;
    QList<ZORAudioFilePtr> files;
    for (qsizetype i = 0; i < kFiles; ++i) {
        ZORAudioFile::TagDic values{{u"album"_s, u"X"_s}, {u"artist"_s, u"A"_s}, {u"date"_s, u"2001"_s}};
        if (i == 3000)
            values.insert(u"composer"_s, u"C"_s);
        if (i % 2 == 0)
            values.insert(u"publisher"_s, u"P"_s);
        files << makeFile(values);
    }
    for (const ZORAudioFilePtr& file : files)
        file->setter(u"artist"_s, QString(u"B"_s));
    files.at(4000)->setter(u"album"_s, QString(u"Y"_s));
    files.at(kFiles - 1)->setter(u"comment"_s, QString(u"N"_s));
    files.at(1)->setter(u"copyright"_s, QString(u"(c)"_s));
    files.at(0)->setter(u"copyright"_s, QString(u"(c)"_s));

    panel.flushWithAudioItems(files);

    int textFields = 0;
    for (qsizetype index = 0; index < panel.editorItems().size(); ++index) {
        auto* cell = cellAt<DQCollectionViewTextFiledEditItem>(panel, index);
        // Cells of another kind come back as null and are passed over.
        if (!cell)
            continue;
        ++textFields;
        const QString key = panel.editorItems().at(index)->tagKey();
        const ShownField expected = expectedField(files, key);
        SCOPED_TRACE(key.toStdString());
        EXPECT_EQ(cell->lblEditor()->text(), expected.value.value_or(QString()));
        EXPECT_EQ(cell->lblEditor()->placeholderText().isEmpty(), expected.value.has_value());
        EXPECT_EQ(cell->chkApplyAll()->isEnabled(), expected.value.has_value());
        EXPECT_EQ(!cell->btnRestore()->isHidden(), expected.dirty);
    }
    // Keeps the loop from passing without having checked anything, should the cells not be found.
    EXPECT_EQ(textFields, 11);
    // The cases above are all there.
    EXPECT_EQ(expectedField(files, u"artist"_s).value, u"B"_s);
    EXPECT_FALSE(expectedField(files, u"album"_s).value.has_value());
    EXPECT_TRUE(expectedField(files, u"album"_s).dirty);
    EXPECT_FALSE(expectedField(files, u"composer"_s).dirty);
    EXPECT_FALSE(expectedField(files, u"comment"_s).value.has_value());
    EXPECT_FALSE(expectedField(files, u"copyright"_s).value.has_value());
}

TEST(AdvancedPanelTest, SectionHeadersGiveNoRecord)
{
    DQAdvancedTagsViewCtl panel;
    panel.flushWithAudioItems({makeFile({{u"sortTitle"_s, u"S"_s}})});
    panel.view();
    for (const DQTagEditorItemPtr& item : panel.editorItems()) {
        // Ticks the headers as well, to show that their shared key never turns into a record.
        if (item->tagKey() == DQTagEditorSectionKey || item->tagKey() == u"sortTitle"_s)
            item->setApplyAllChecked(true);
    }
    EXPECT_EQ(*panel.getApplyAllItems(), QList<QVariantMap>({{{u"MapKey"_s, u"sortTitle"_s}, {u"String"_s, u"S"_s}}}));
    auto* header = panel.myCollectionView()->itemAtIndex(0);
    // A header has no value to restore, so its button is null and code that walks over the cells
    // must allow for that.
    EXPECT_EQ(qobject_cast<DQCollectionViewBaseItem*>(header)->btnRestore(), nullptr);
}

} // namespace

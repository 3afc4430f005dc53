/*
 * Checks how a tab's dirty mark follows its panels. A notification carrying a tag key makes the
 * tabs of the matching group ask their panels again, and a force-update notification does so
 * without a key. Panels that count the questions show that unrelated tabs stay idle; the last test
 * uses the real panels and a typed edit instead.
 */
#include "EditorTestSupport.h"

#include "Editor/DQCollectionViewTextFiledEditItem.h"
#include "Editor/DQEditorNotifications.h"
#include "Editor/DQEditorViewController.h"
#include "Editor/DQMyTabViewItem.h"
#include "Editor/DQTVShowSpecificTagsViewCtl.h"
#include "app/controls/DQMyTextField.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTabWidget>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

using namespace editortest;

namespace {

// A panel whose dirty state the test sets, counting how often it is asked.
class CountingPanel : public DQBaseTabItemViewCtl {
public:
    bool groupIsDirty() const override
    {
        ++asked;
        return dirty;
    }
    bool dirty = true;
    // Mutable because the question comes through a const method.
    mutable int asked = 0;
};

class TabItemTest : public ::testing::Test {
protected:
    // Builds five tabs whose group type equals their index, so items[0] is group 0 and items[4] is
    // group 4. Pages and items are owned by Qt parents and need no deleting here.
    TabItemTest()
    {
        for (int i = 0; i < 5; ++i) {
            pages.append(new QWidget);
            tabs.addTab(pages.last(), QString::number(i));
            items.append(new DQMyTabViewItem(&tabs, pages.last(), &tabs));
            items.last()->setGroupType(quint32(i));
        }
    }
    void post(const QVariantMap& userInfo)
    {
        platform::NotificationCenter::defaultCenter().post(DQEditorViewItemRestoreStatusChangedNotification, nullptr,
                                                           userInfo);
    }

    QTabWidget tabs;
    QList<QWidget*> pages;
    QList<DQMyTabViewItem*> items;
};

TEST_F(TabItemTest, AKeyRecomputesOnlyTheTabsOfItsGroup)
{
    CountingPanel general;
    CountingPanel tv;
    CountingPanel custom;
    items[0]->setSubViewCtls({&general});
    items[3]->setSubViewCtls({&custom});
    items[4]->setSubViewCtls({&tv});
    // The keys below are chosen by group: artist, AlbumImg and lyric belong to group 0 and
    // tvRating to group 4. The first panel thus ends at three questions and the TV panel at one,
    // while group 3 is not asked at all.
    post({{u"tagKey"_s, u"artist"_s}});
    EXPECT_EQ(general.asked, 1);
    EXPECT_EQ(tv.asked, 0);
    EXPECT_TRUE(items[0]->isDirty());
    EXPECT_FALSE(items[0]->dirtyMark()->isHidden());
    post({{u"tagKey"_s, u"tvRating"_s}});
    EXPECT_EQ(tv.asked, 1);
    post({{u"tagKey"_s, u"AlbumImg"_s}});
    post({{u"tagKey"_s, u"lyric"_s}});
    EXPECT_EQ(general.asked, 3);
    EXPECT_EQ(custom.asked, 0);
}

TEST_F(TabItemTest, MissingEmptyOrNonTextKeysChangeNothing)
{
    // The panel would answer dirty if asked, so a clean tab proves that these notifications are
    // dropped before any panel is reached.
    CountingPanel general;
    items[0]->setSubViewCtls({&general});
    post({});
    post({{u"tagKey"_s, u""_s}});
    post({{u"tagKey"_s, 7}});
    EXPECT_EQ(general.asked, 0);
    EXPECT_FALSE(items[0]->isDirty());
}

TEST_F(TabItemTest, ForceUpdateRecomputesEveryTabOnce)
{
    CountingPanel custom;
    items[3]->setSubViewCtls({&custom});
    items[3]->awakeFromNib();
    platform::NotificationCenter::defaultCenter().post(DQEditorForceUpdateTabViewItemNotification);
    // Exactly one, even after awakeFromNib: a second registration for the notification would show
    // up here as 2.
    EXPECT_EQ(custom.asked, 1);
    EXPECT_TRUE(items[3]->isDirty());
    // A tab without panels has nothing that could be dirty.
    items[1]->updateGroupDirtyStatus();
    EXPECT_FALSE(items[1]->isDirty());
}

TEST_F(TabItemTest, EditingAndRestoringAFieldLightsAndClearsTheTab)
{
    silenceSaveAllTip();
    DQEditorViewController general;
    DQTVShowSpecificTagsViewCtl tv;
    items[0]->setSubViewCtls({&general});
    items[4]->setSubViewCtls({&tv});
    general.flushWithAudioItems({makeFile({{u"artist"_s, u"A"_s}})});
    auto* artist = cellAt<DQCollectionViewTextFiledEditItem>(general, 1);
    // The field needs the focus before the keys arrive, so that they count as editing by the user.
    artist->lblEditor()->setFocus();
    QTest::keyClicks(artist->lblEditor(), u"x"_s);
    EXPECT_TRUE(items[0]->isDirty());
    EXPECT_FALSE(items[4]->isDirty());
    // Restoring puts back the original value, and the tab has to learn of it without a further
    // call from the test.
    artist->restoreClicked();
    EXPECT_FALSE(items[0]->isDirty());
    EXPECT_TRUE(items[0]->dirtyMark()->isHidden());
}

} // namespace

/*
 * Runs the layout commands against a fake window with five tabs, two left pages and a panel
 * registry. The commands read the window's state through the context and write back through it,
 * while the fake records the calls so that tests can check their number and order. An MP3 and an
 * M4A copy serve as selections that the MP4-only tab refuses or accepts, and a scripted prompter
 * takes the alerts that a refusal raises.
 */
#include "app/DQMainWndLayoutCommands.h"

#include "Editor/DQBaseTabItemViewCtl.h"
#include "app/DQTagPanelRegistry.h"
#include "app/MainWndBuilder.h"
#include "engine/ZORAudioFileMgr.h"
#include "platform/core/UserDefaults.h"
#include "tests/common/ScriptedPrompter.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QStackedWidget>
#include <QTabWidget>

namespace {

// Holds no values: the list it returns is present but empty, and the other two overrides do
// nothing. It is there so that a panel can be registered.
class FakePanel : public DQBaseTabItemViewCtl {
public:
    std::optional<QList<QVariantMap>> getApplyAllItems() const override { return QList<QVariantMap>{}; }
    void switchAllApplyToAllCheckboxState(qint64) override {}
    void flushWithAudioItems(const QList<ZORAudioFilePtr>&) override {}
};

// The layout commands' side of a window, without one: five tabs, the last for MP4 files only,
// and the two pages of the left side.
class FakeLayoutWindow : public DQLayoutCommandsContext {
public:
    FakeLayoutWindow()
    {
        ui.tabView = &tabs;
        ui.leftTabView = &leftPages;
        for (int tab = 0; tab < 5; ++tab)
            tabs.addTab(new QWidget, QStringLiteral("tab %1").arg(tab));
        leftPages.addWidget(new QWidget);
        leftPages.addWidget(new QWidget);
        // This entry is what makes tab 4 refuse the MP3. The registry gets a pointer to tv, which
        // is declared before panels and so outlives it.
        panels.registerPanel({.identifier = QStringLiteral("tv"), .panel = &tv, .tab = 4, .mp4Only = true});
    }

    const MainWndWidgets& widgets() const override { return ui; }
    const DQTagPanelRegistry& panelRegistry() const override { return panels; }
    DQFindAndReplaceViewCtl* frViewCtl() const override { return nullptr; }
    QWidget* sheetParentWindow() const override { return nullptr; }
    qint64 layoutDirection() const override { return direction; }
    void setLayoutDirection(qint64 value) override { direction = value; }
    double getEstimateDividerPostion() const override { return 300; }
    // Notes the direction in force at the moment of the call, so a call made after the direction
    // changed would leave the wrong number in the list.
    void saveLastDividerPosition() override { remembered << direction; }
    Files selectedFiles() const override { return selected; }
    // An empty selection gives a null pointer.
    ZORAudioFilePtr selectedFile() const override { return selected.value(0); }
    void flushMainButtonState(const ZORAudioFilePtr&) override { ++barRefreshes; }
    // Notes the page shown at the moment of the call; tinting before the page changes would record
    // the old index.
    void updateTabBtnsStatus() override { tintedFor << leftPages.currentIndex(); }
    void quenlitClicked() override {}
    void openPreferences() override {}

    QTabWidget tabs;
    QStackedWidget leftPages;
    MainWndWidgets ui;
    FakePanel tv;
    DQTagPanelRegistry panels;
    qint64 direction = 0;
    QList<qint64> remembered;
    Files selected;
    int barRefreshes = 0;
    QList<int> tintedFor;
};

class LayoutContextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mp3 = ZORAudioFileMgr::createAudioFileWithPath(mp3Copy.path(), true);
        m4a = ZORAudioFileMgr::createAudioFileWithPath(m4aCopy.path(), true);
        ASSERT_TRUE(mp3 && m4a);
    }

    // Takes the first row with this identifier that has no place in the toolbar and calls its
    // handler. An identifier without such a row fails the test, so a renamed command cannot pass
    // unnoticed.
    void run(const char* identifier)
    {
        for (const DQCommand& row : DQMainWndLayoutCommands::commands(window)) {
            if (row.identifier == QLatin1String(identifier) && !row.places.contains(DQPlace::Toolbar))
                return row.handler();
        }
        ADD_FAILURE() << identifier;
    }

    testsupport::ScriptedPrompter prompter;
    testsupport::FixtureCopy mp3Copy{QStringLiteral("mp3-id3v24.mp3")};
    testsupport::FixtureCopy m4aCopy{QStringLiteral("m4a-aac.m4a")};
    ZORAudioFilePtr mp3;
    ZORAudioFilePtr m4a;
    FakeLayoutWindow window;
    // The tab last accepted. didSelectTab moves it on when a tab is accepted and goes back to it
    // when one is refused.
    int shown = 0;
};

TEST_F(LayoutContextTest, ATabThatRefusesTheSelectionStaysAwayHoweverItIsPicked)
{
    window.selected = {mp3};
    DQMainWndLayoutCommands::selectTab(window, 4);
    EXPECT_EQ(window.tabs.currentIndex(), 0) << "picked by the window";
    EXPECT_EQ(prompter.asked.size(), 1);

    // Keys and the wheel move the tab bar itself: the tab goes back before the alert.
    window.tabs.setCurrentIndex(4);
    // The tab bar stands at 4 already, so this call has to undo the move: back to shown, which is
    // 0, with a second alert. No new tab came up, so the main buttons are not refreshed.
    DQMainWndLayoutCommands::didSelectTab(window, shown, 4);
    EXPECT_EQ(window.tabs.currentIndex(), 0);
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(prompter.asked.size(), 2);
    EXPECT_EQ(window.barRefreshes, 0);

    // The M4A passes both steps: selectTab moves the bar, then didSelectTab sets shown to 4 and
    // refreshes the buttons once. The count of alerts stays at 2.
    window.selected = {m4a};
    DQMainWndLayoutCommands::selectTab(window, 4);
    DQMainWndLayoutCommands::didSelectTab(window, shown, window.tabs.currentIndex());
    EXPECT_EQ(window.tabs.currentIndex(), 4);
    EXPECT_EQ(shown, 4);
    EXPECT_EQ(window.barRefreshes, 1);
    EXPECT_EQ(prompter.asked.size(), 2);
}

TEST_F(LayoutContextTest, WithoutASelectionEveryOpenTabCanBeShown)
{
    // With no file selected there is nothing for the MP4-only tab to refuse, so it opens without
    // an alert.
    DQMainWndLayoutCommands::selectTab(window, 4);
    EXPECT_EQ(window.tabs.currentIndex(), 4);
    EXPECT_TRUE(prompter.asked.isEmpty());
}

TEST_F(LayoutContextTest, TheTabRowsStepOverClosedTabsAndCustomTagsOpensItsTab)
{
    // With tab 1 disabled the next row goes from 0 to 2 and the previous row from 2 to 0. A
    // further step back stays at 0 and does not wrap round to the last tab.
    window.tabs.setTabEnabled(1, false);
    run("selectNextTab:");
    EXPECT_EQ(window.tabs.currentIndex(), 2);
    run("selectPreviousTab:");
    EXPECT_EQ(window.tabs.currentIndex(), 0) << "the closed tab is stepped over";
    run("selectPreviousTab:");
    EXPECT_EQ(window.tabs.currentIndex(), 0) << "the first tab stays";
    run("customTagsClicked:");
    EXPECT_EQ(window.tabs.currentIndex(), DQMainWndLayoutCommands::CustomTagsTab);
}

TEST_F(LayoutContextTest, TheLeftPagesAreTheLibraryAndFindAndReplace)
{
    run("tabSearchClicked:");
    EXPECT_EQ(window.leftPages.currentIndex(), 1);
    run("tabLibraryClicked:");
    EXPECT_EQ(window.leftPages.currentIndex(), 0);
    EXPECT_EQ(window.tintedFor, (QList<int>{1, 0})) << "the buttons are tinted after each change";
}

TEST_F(LayoutContextTest, TheLayoutChoiceRemembersTheDividerOfTheDirectionItLeaves)
{
    // Going from 0 to 1 must save the divider while the direction is still 0, and going back while
    // it is still 1, hence 0 and then 1. Each choice is also kept in the user defaults.
    DQMainWndLayoutCommands::layoutBtnClicked(window, 1);
    EXPECT_EQ(window.remembered, QList<qint64>{0});
    EXPECT_EQ(window.direction, 1);
    EXPECT_EQ(platform::UserDefaults::standard().integerForKey(MAIN_WINDOW_LAYOUT_DIRECTION_KEY), 1);
    DQMainWndLayoutCommands::layoutBtnClicked(window, 0);
    EXPECT_EQ(window.remembered, (QList<qint64>{0, 1}));
    EXPECT_EQ(platform::UserDefaults::standard().integerForKey(MAIN_WINDOW_LAYOUT_DIRECTION_KEY), 0);
}

} // namespace

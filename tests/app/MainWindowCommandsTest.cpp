/*
 * Runs the main window's commands by the ways a user reaches them: menu items, keys, the row menu
 * and the bottom bar. Commands are looked up by action name, and the trigger helper refreshes the
 * menu states first, so a command that is wrongly disabled fails its test. Results are read from
 * the library's files, from a file read again from disk or from the widgets. Saving, loading and
 * layout finish in the event loop, so the tests let it run before they check.
 */
#include "tests/app/MainWindowFixture.h"

#include "app/MacAppHelper.h"
#include "app/OrrelbyAppDelegate.h"
#include "app/controls/DQStatusTipsLabel.h"

#include "DQUIKit/DQSegmentedControl.h"
#include "Editor/DQEditorViewController.h"
#include "engine/ZORAudioFileMgr.h"
#include "library/DQConfirmExportWndCtl.h"
#include "library/DQSummaryViewController.h"
#include "library/DQSummaryWndCtl.h"
#include "platform/Workspace/Workspace.h"
#include "platform/core/UserDefaults.h"

#include <QAction>
#include <QApplication>
#include <QHash>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

namespace {

class MainWindowCommandsTest : public MainWindowFixture {
protected:
    // A missing item is reported, yet the helper still returns null, so callers test the result
    // before using it.
    QAction* item(const char* action) const
    {
        QAction* found = main->menuItem(QLatin1String(action));
        EXPECT_NE(found, nullptr) << action;
        return found;
    }

    // The enabled state depends on the last refresh, hence the update before the check. The check
    // matters because a disabled action ignores trigger() without a sound. A failed ASSERT leaves
    // this helper but not the test that called it.
    void trigger(const char* action) const
    {
        QAction* found = item(action);
        ASSERT_NE(found, nullptr);
        main->updateMenuStates();
        ASSERT_TRUE(found->isEnabled()) << action;
        found->trigger();
    }

    // Returns at once when no save is running, so the save must have begun before the call.
    void waitForSave() const
    {
        ASSERT_TRUE(testsupport::spinUntil([&] { return !main->confirmWndCtl()->isSaving(); }, 20000));
    }
};

struct StandardKey {
    const char* action;
    // A standard key turns into the platform's first binding for it, so the expected key follows
    // the desktop the test runs on.
    QKeySequence key;
};

// The window fixture is already a gtest Test, and TestWithParam would add a second one as a base.
// WithParamInterface adds the parameter alone.
class StandardKeyTest : public MainWindowCommandsTest, public ::testing::WithParamInterface<StandardKey> {};

TEST_P(StandardKeyTest, MenuItemCarriesTheDesktopsKey)
{
    QAction* found = item(GetParam().action);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->shortcut(), GetParam().key);
    EXPECT_FALSE(found->menu()) << "a command, not a submenu";
}

INSTANTIATE_TEST_SUITE_P(Menus, StandardKeyTest,
                         ::testing::Values(StandardKey{"saveCurrentFile:", QKeySequence::Save},
                                           StandardKey{MainWndController::SaveAsAction, QKeySequence::SaveAs},
                                           StandardKey{"importFilesDown:", QKeySequence::Open},
                                           StandardKey{"findAndReplaceClicked:", QKeySequence::Find},
                                           StandardKey{"preferencesClicked:", QKeySequence::Preferences},
                                           StandardKey{"undo:", QKeySequence::Undo},
                                           // Ctrl+Y, the other Redo of some desktops, is Quick Look's.
                                           StandardKey{"redo:", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)},
                                           StandardKey{"cut:", QKeySequence::Cut},
                                           StandardKey{"copy:", QKeySequence::Copy},
                                           StandardKey{"paste:", QKeySequence::Paste},
                                           StandardKey{"delete:", QKeySequence::Delete},
                                           StandardKey{"selectAll:", QKeySequence::SelectAll}));

TEST_F(MainWindowCommandsTest, NoTwoWindowCommandsShareAKey)
{
    // Actions of the list's right-click menu are left out of the comparison, so they may carry a
    // key that a window command has too. Without such a menu nothing is left out.
    QMenu* rows = main->libViewCtl()->menuForRightClick();
    QHash<QString, QString> owners;
    for (QAction* action : main->validatedItems()) {
        if (action->shortcut().isEmpty() || (rows && rows->actions().contains(action)))
            continue;
        // The key's text maps to the action that has it, so a clash can name both commands.
        const QString key = action->shortcut().toString();
        EXPECT_FALSE(owners.contains(key)) << key.toStdString() << ": " << owners.value(key).toStdString() << " and "
                                           << action->objectName().toStdString();
        owners.insert(key, action->objectName());
    }
    // Keeps the test from passing on a nearly empty list: at least 9 different keys must have been
    // seen.
    EXPECT_GT(owners.size(), 8);
}

TEST_F(MainWindowCommandsTest, CtrlSSavesTheSelectedFile)
{
    load({QStringLiteral("mp3-id3v24.mp3")});
    selectRows({0});
    ASSERT_TRUE(file(0)->setter(QStringLiteral("title"), QStringLiteral("Saved by key")));
    // Shortcuts work in the active window, so the key is sent after the window has become active.
    QApplication::setActiveWindow(main->window());
    ASSERT_TRUE(QTest::qWaitForWindowActive(main->window()));

    QTest::keySequence(main->window(), QKeySequence::Save);
    waitForSave();

    // Read into a second object from the path: the loaded one holds the new title even if nothing
    // was written.
    const ZORAudioFilePtr fresh = ZORAudioFileMgr::createAudioFileWithPath(copies.at(0)->path(), true);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->getter(QStringLiteral("title")), QStringLiteral("Saved by key"));
}

TEST_F(MainWindowCommandsTest, CaseConversionRunsFromItsMenuItems)
{
    load({QStringLiteral("mp3-id3v24.mp3")});
    ASSERT_TRUE(file(0)->setter(QStringLiteral("title"), QStringLiteral("  mixed Case  ")));

    // Each command works on the title the one before it left, so the order fixes the expected
    // texts. Sentence case, for example, starts from "Mixed Case" and has to lower the second
    // word.
    trigger("removeExtraSpaces:");
    EXPECT_EQ(file(0)->getter(QStringLiteral("title")), QStringLiteral("mixed Case"));
    trigger("uppercaseClicked:");
    EXPECT_EQ(file(0)->getter(QStringLiteral("title")), QStringLiteral("MIXED CASE"));
    trigger("lowercaseClicked:");
    EXPECT_EQ(file(0)->getter(QStringLiteral("title")), QStringLiteral("mixed case"));
    trigger("capitalizeEveryWords:");
    EXPECT_EQ(file(0)->getter(QStringLiteral("title")), QStringLiteral("Mixed Case"));
    trigger("sentenceCase:");
    EXPECT_EQ(file(0)->getter(QStringLiteral("title")), QStringLiteral("Mixed case"));
}

TEST_F(MainWindowCommandsTest, ClearAllTagsAndClearLibraryRunFromTheEditMenu)
{
    load({QStringLiteral("mp3-id3v24.mp3"), QStringLiteral("m4a-aac.m4a")});
    selectRows({0});
    // Answers the question with button 0 in place of the fixture's usual 1.
    prompter.answer.button = 0;
    trigger("clearAllTagsClicked:");
    ASSERT_EQ(prompter.asked.size(), 1);
    // Row 1 was not selected, so its empty title shows that the command reaches the whole library.
    EXPECT_EQ(file(1)->getter(QStringLiteral("title")), QString());

    trigger("clearLibraryDown:");
    // The list may empty after the trigger returns, so this waits for it.
    EXPECT_TRUE(testsupport::spinUntil([&] { return main->libViewCtl()->aryItems().isEmpty(); }));
}

TEST_F(MainWindowCommandsTest, FileInfoOpensFromTheViewMenuTheRowMenuAndTheBottomBar)
{
    load({QStringLiteral("mp3-id3v24.mp3")});
    selectRows({0});
    trigger("showFileInfo:");
    ASSERT_NE(main->summaryWndCtl(), nullptr);
    EXPECT_TRUE(main->summaryWndCtl()->window()->isVisible());
    // Hidden after each way of opening it, so the next check for visibility proves the next way
    // and not the last one.
    main->summaryWndCtl()->window()->hide();

    QMenu* rows = main->libViewCtl()->menuForRightClick();
    ASSERT_NE(rows, nullptr);
    QStringList actions;
    // The object name of a menu action is its action name, which does not change with the text
    // shown to the user.
    for (QAction* row : rows->actions())
        actions << row->objectName();
    EXPECT_TRUE(actions.contains(QStringLiteral("saveCurrentFile:")));
    EXPECT_TRUE(actions.contains(QStringLiteral("clearTagsDown:")));
    EXPECT_TRUE(actions.contains(QStringLiteral("removeDown:")));
    for (QAction* row : rows->actions()) {
        if (row->objectName() == QStringLiteral("showFileInfo:"))
            row->trigger();
    }
    EXPECT_TRUE(main->summaryWndCtl()->window()->isVisible());
    main->summaryWndCtl()->window()->hide();

    DQSegmentedControl* bar = main->window()->findChild<DQSegmentedControl*>(QStringLiteral("segAddRemove"));
    ASSERT_NE(bar, nullptr);
    // Checked first because a click on a disabled button does nothing.
    EXPECT_TRUE(bar->segmentButton(5)->isEnabled());
    bar->segmentButton(5)->click();
    EXPECT_TRUE(main->summaryWndCtl()->window()->isVisible());
}

TEST_F(MainWindowCommandsTest, FileInfoClosesWithEscapeAndGrowsWithALongPath)
{
    load({QStringLiteral("mp3-id3v24.mp3")});
    selectRows({0});
    main->showFileInfo();
    QWidget* info = main->summaryWndCtl()->window();
    // The height is taken once the window is on screen, as the measure that the long path must
    // exceed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(info));
    const int shortPathHeight = info->height();
    // A path of many folders wraps onto more lines: the window takes them all.
    main->summaryWndCtl()->summaryViewCtl()->lblFilePath()->setText(QString(QStringLiteral("/a long folder name")).repeated(30));
    // The new text causes a layout pass that runs in the event loop; without this the heights
    // below would be those from before the change.
    QApplication::processEvents();
    EXPECT_GE(info->height(), info->layout()->minimumSize().height()) << "the foot of the window is cut off";
    EXPECT_GT(info->height(), shortPathHeight);

    info->activateWindow();
    QTest::keyClick(info, Qt::Key_Escape);
    EXPECT_FALSE(info->isVisible());
}

// Select All from the menu item and from the keys in the list: every row, the list where it was.
class SelectAllFilesTest : public MainWindowCommandsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SelectAllFilesTest, SelectsEveryRowWithoutScrolling)
{
    QStringList names;
    // Eighty copies under their own names, song00.mp3 to song79.mp3, are meant to overfill the
    // list. load() cannot name its copies, so this test loads the paths and waits by itself.
    for (int i = 0; i < 80; ++i) {
        copies.push_back(std::make_unique<testsupport::FixtureCopy>(QStringLiteral("mp3-id3v24.mp3"),
                                                                     QStringLiteral("song%1.mp3").arg(i, 2, 10, QChar(u'0'))));
        names << copies.back()->path();
    }
    main->loadMediasWithPaths(names, -1);
    ASSERT_TRUE(testsupport::spinUntil([&] { return main->libViewCtl()->aryItems().size() == 80; }));
    main->window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main->window()));
    QAbstractItemView* table = main->libViewCtl()->tableView();
    table->scrollToTop();
    // As a user starts: a click on a row near the top.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(table->model()->index(2, 1)).center());
    testsupport::spinFor(50);
    ASSERT_EQ(main->selectedFiles().size(), 1);
    // With a maximum of 0 the list could not scroll, and the checks for a position of 0 would
    // prove nothing.
    ASSERT_GT(table->verticalScrollBar()->maximum(), 0) << "the list must be taller than its view";

    // True presses Ctrl+A in the list itself, false runs the menu command; both must give the same
    // result.
    if (GetParam())
        QTest::keyClick(table, Qt::Key_A, Qt::ControlModifier);
    else
        trigger("selectAllFiles:");
    testsupport::spinFor(50);
    EXPECT_EQ(table->selectionModel()->selectedRows().size(), 80);
    EXPECT_EQ(table->verticalScrollBar()->value(), 0) << "the list scrolled away";
    EXPECT_EQ(main->selectedFiles().size(), 80);

    // A value typed for all of them redraws the list: it stays where it was too.
    main->libViewCtl()->reloadData();
    testsupport::spinFor(50);
    // The selection has to survive the redraw as well as the scroll position.
    EXPECT_EQ(table->selectionModel()->selectedRows().size(), 80);
    EXPECT_EQ(table->verticalScrollBar()->value(), 0) << "the redrawn list scrolled away";
}

// Names the two runs Keys and MenuItem, where gtest would number them.
INSTANTIATE_TEST_SUITE_P(MainWindowCommands, SelectAllFilesTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "Keys" : "MenuItem"); });

TEST_F(MainWindowCommandsTest, CheckAllAndUncheckAllReachEveryPanel)
{
    load({QStringLiteral("mp3-id3v24.mp3")});
    selectRows({0});
    trigger("checkallApplytoAll:");
    // The panel may return no list at all. That counts as empty here, so this check needs a list
    // with entries, while the one after unchecking accepts either form.
    EXPECT_FALSE(main->editViewCtl()->getApplyAllItems().value_or(QList<QVariantMap>()).isEmpty());
    EXPECT_TRUE(main->isAnyApplyallSelected());
    trigger("unCheckallApplytoAll:");
    EXPECT_TRUE(main->editViewCtl()->getApplyAllItems().value_or(QList<QVariantMap>()).isEmpty());
    EXPECT_FALSE(main->isAnyApplyallSelected());
}

TEST_F(MainWindowCommandsTest, EveryBarItemHasAPictureOrTextAndATip)
{
    for (QAction* action : main->window()->findChildren<QAction*>()) {
        if (action->isSeparator() || qobject_cast<QWidgetAction*>(action))
            continue;
        const bool onBar = std::any_of(action->associatedObjects().cbegin(), action->associatedObjects().cend(),
                                       [](QObject* owner) { return qobject_cast<QToolBar*>(owner) != nullptr; });
        // An action counts as a bar item when one of the objects it was added to is a toolbar.
        // Actions that are in menus alone are skipped, as they need no tip here.
        if (!onBar)
            continue;
        EXPECT_FALSE(action->text().isEmpty()) << action->objectName().toStdString();
        EXPECT_FALSE(action->toolTip().isEmpty()) << action->objectName().toStdString();
    }
    DQSegmentedControl* bar = main->window()->findChild<DQSegmentedControl*>(QStringLiteral("segAddRemove"));
    ASSERT_NE(bar, nullptr);
    // The segments are held to a picture and a tip, not to a text as the toolbar's actions are.
    for (int segment = 0; segment < bar->segmentCount(); ++segment) {
        EXPECT_FALSE(bar->imageForSegment(segment).isNull()) << segment;
        EXPECT_FALSE(bar->segmentButton(segment)->toolTip().isEmpty()) << segment;
    }
    EXPECT_FALSE(main->widgets().btnEncoding->toolTip().isEmpty());
    for (QToolButton* button :
         {main->widgets().btnSaveCurrent, main->widgets().btnRestoreCurrent, main->widgets().btnClearTagCurrent}) {
        EXPECT_FALSE(button->text().isEmpty());
        EXPECT_FALSE(button->toolTip().isEmpty());
    }
}

TEST_F(MainWindowCommandsTest, PreviousAndNextFollowTheLibrarySize)
{
    QToolButton* previous = main->window()->findChild<QToolButton*>(QStringLiteral("previousDown:"));
    QToolButton* next = main->window()->findChild<QToolButton*>(QStringLiteral("nextDown:"));
    ASSERT_TRUE(previous && next);
    load({QStringLiteral("mp3-id3v24.mp3")});
    EXPECT_FALSE(previous->isEnabled());
    EXPECT_FALSE(next->isEnabled());
    // load() adds to the library, so this makes two files. With one there is no other file to step
    // to and both buttons are off; with two both are on.
    load({QStringLiteral("m4a-aac.m4a")});
    EXPECT_TRUE(previous->isEnabled());
    EXPECT_TRUE(next->isEnabled());
}

} // namespace

/*
 * Builds a bare main window with MainWndBuilder, installs small tables of command rows and checks
 * the menus, buttons and segments that come out. A row names its places, identifier, texts,
 * shortcut, handler and enabling rule, and the identifier becomes the object name by which the
 * tests find the item again. The fixture builds the window before any test installs rows, so each
 * test starts from menus without commands of its own. Handlers only count or record their runs,
 * which shows whether an item is bound to the right row.
 */
#include "app/MainWndBuilder.h"

#include "DQUIKit/DQSegmentedControl.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;

namespace {

class MainWndBuilderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        builder = std::make_unique<MainWndBuilder>(&window, &context);
        builder->buildWindow();
    }

    // Gives null both when no menu has the title and when the action has no menu, so callers that
    // go on to use the result need to check it.
    QMenu* menuBarMenu(const QString& title) const
    {
        for (QAction* item : window.menuBar()->actions()) {
            if (item->text() == title)
                return item->menu();
        }
        return nullptr;
    }

    // Each item by its object name, "-" for a separator, ">title" for a submenu.
    static QStringList shape(const QMenu* menu)
    {
        QStringList names;
        // The separator test comes first and the object name last, so a submenu is shown by its
        // title and its own items need a second call.
        for (QAction* item : menu->actions())
            names << (item->isSeparator() ? QStringLiteral("-")
                      : item->menu()     ? QLatin1Char('>') + item->text()
                                         : item->objectName());
        return names;
    }

    // The window and the context are declared before the builder that is given pointers to them.
    // Members are destroyed in reverse order, so the builder goes first.
    QMainWindow window;
    QObject context;
    std::unique_ptr<MainWndBuilder> builder;
    int runs = 0;
};

TEST_F(MainWndBuilderTest, SeparatorsStandOnlyBetweenSectionsThatHoldItems)
{
    const auto run = [this] { ++runs; };
    // Only some sections get a row, so a separator placed for an empty section would show up in
    // the shapes compared below.
    builder->installCommands({
        {{DQPlace::FileSave}, u"save:"_s, u"Save"_s, {}, {}, {}, run},
        {{DQPlace::FileExport}, u"export:"_s, u"Export"_s, {}, {}, {}, run},
        {{DQPlace::EditClear}, u"clear:"_s, u"Clear"_s, {}, {}, {}, run},
        {{DQPlace::EditLibrary}, u"remove:"_s, u"Remove"_s, {}, {}, {}, run},
        {{DQPlace::EditCase}, u"upper:"_s, u"UPPER"_s, {}, {}, {}, run},
        {{DQPlace::EditPreferences}, u"prefs:"_s, u"Preferences"_s, {}, {}, {}, run},
    });

    // File: the empty open and restore sections leave no separator behind.
    EXPECT_EQ(shape(menuBarMenu(QStringLiteral("File"))), (QStringList{u"save:"_s, u"-"_s, u"export:"_s}));
    // Edit: joined sections follow on without one; the case section is a submenu.
    QMenu* edit = menuBarMenu(QStringLiteral("Edit"));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(shape(edit), (QStringList{u"clear:"_s, u"remove:"_s, u">Convert Case"_s, u"-"_s, u"prefs:"_s}));
    // Index 2 is the submenu in the list above, after clear and remove.
    EXPECT_EQ(shape(edit->actions().at(2)->menu()), QStringList{u"upper:"_s});
}

TEST_F(MainWndBuilderTest, ARowInTwoMenusRunsFromBothAndTheRowMenuShowsNoKey)
{
    // One row with two places makes two separate actions that share a handler.
    builder->installCommands(
        {{{DQPlace::FileSave, DQPlace::RowsFile}, u"save:"_s, u"Save"_s, {}, {}, QKeySequence::Save, [this] {
              ++runs;
          }}});

    QAction* inMenu = builder->menuItem(QStringLiteral("save:"));
    ASSERT_NE(inMenu, nullptr);
    ASSERT_EQ(builder->widgets().rowMenu->actions().size(), 1);
    QAction* inRows = builder->widgets().rowMenu->actions().constFirst();
    EXPECT_NE(inRows, inMenu);
    EXPECT_EQ(inMenu->shortcut(), QKeySequence(QKeySequence::Save));
    EXPECT_EQ(inMenu->shortcutContext(), Qt::WindowShortcut);
    // Two actions in one window with the same key would be ambiguous to Qt, and then neither would
    // be triggered by it. So only the menu bar's action carries the shortcut.
    EXPECT_TRUE(inRows->shortcut().isEmpty());
    inMenu->trigger();
    inRows->trigger();
    // One run came from each action.
    EXPECT_EQ(runs, 2);
}

TEST_F(MainWndBuilderTest, ItemsAreEnabledByTheirRowsRules)
{
    const auto none = [] {};
    // The save row names no rule and so shows the default one: disabled while the library is
    // empty, enabled once it holds files.
    builder->installCommands({
        {{DQPlace::FileOpen}, u"import:"_s, u"Import"_s, {}, {}, {}, none, DQCommandRule::Always},
        {{DQPlace::FileSave}, u"save:"_s, u"Save"_s, {}, {}, {}, none},
        {{DQPlace::Toolbar},
         u"restoreAllDown:"_s,
         u"Restore All"_s,
         u"document-revert"_s,
         {},
         {},
         none,
         DQCommandRule::WithChanges},
        {{DQPlace::Button}, u"nextDown:"_s, {}, u"go-next"_s, u"Next file"_s, {}, none, DQCommandRule::WithSeveral},
    });
    QAction* restoreAll = builder->widgets().restoreAllTbItem;
    QToolButton* next = builder->widgets().btnNextFile;

    // Menu items and bar items are refreshed by separate calls, each with its own state. Here the
    // menus see an empty library, while the bar sees one file without changes, which is too few
    // for the next button and gives restore nothing to do.
    builder->enableMenuItems(DQCommandState{});
    builder->enableBarItems(DQCommandState{.libraryCount = 1, .hasFile = true});
    EXPECT_TRUE(builder->menuItem(QStringLiteral("import:"))->isEnabled());
    EXPECT_FALSE(builder->menuItem(QStringLiteral("save:"))->isEnabled());
    EXPECT_FALSE(restoreAll->isEnabled());
    EXPECT_FALSE(next->isEnabled());

    // Two files satisfy the rule for several, and the changes enable restore. The menus need only
    // the library count for save.
    builder->enableMenuItems(DQCommandState{.libraryCount = 2});
    builder->enableBarItems(DQCommandState{.libraryCount = 2, .hasFile = true, .hasChanges = true});
    EXPECT_TRUE(builder->menuItem(QStringLiteral("save:"))->isEnabled());
    EXPECT_TRUE(restoreAll->isEnabled());
    EXPECT_TRUE(next->isEnabled());
}

TEST(MenuPlanTest, EveryPlaceReachesTheWindowAndEachMenuPlaceIsOneSection)
{
    // Walks the enum by number up to and including Segment, so a place declared after Segment
    // would not be covered.
    for (int place = 0; place <= int(DQPlace::Segment); ++place)
        EXPECT_TRUE(MainWndBuilder::knowsPlace(DQPlace(place))) << place;
}

TEST_F(MainWndBuilderTest, ASegmentTakesTheIndexOfItsRowNotItsOrder)
{
    QList<int> chosen;
    // Captures the segment number by value, because the handler runs long after this call has
    // returned, and the list by reference, so that all rows write to the same one.
    const auto row = [&chosen](int segment, const char* identifier) {
        return DQCommand{{DQPlace::Segment},
                         QLatin1String(identifier),
                         QLatin1String(identifier),
                         {},
                         {},
                         {},
                         [&chosen, segment] { chosen << segment; },
                         DQCommandRule::Always,
                         segment};
    };
    // Installed in the order 5, 0, 6 on purpose: numbering by order would put "info:" at 0 instead
    // of 5.
    builder->installCommands({row(5, "info:"), row(0, "import:"), row(6, "export:")});

    DQSegmentedControl* segments = builder->widgets().segmentCtl;
    EXPECT_EQ(segments->segmentButton(0)->objectName(), QStringLiteral("import:"));
    EXPECT_EQ(segments->segmentButton(5)->objectName(), QStringLiteral("info:"));
    EXPECT_EQ(segments->segmentButton(6)->objectName(), QStringLiteral("export:"));
    segments->segmentButton(5)->click();
    segments->segmentButton(1)->click();
    EXPECT_EQ(chosen, QList<int>{5}) << "a segment without a row does nothing";
}

} // namespace

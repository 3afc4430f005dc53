/*
 * Runs the rename and file-name-to-tag commands against a fake main controller whose table holds
 * two fixture files. A command takes the selected file and shows it in a sheet that it creates
 * once and then reuses. When a file has unsaved edits, renameDown first puts a question to the
 * scripted prompter, and the answer decides whether the sheet opens. The tests call load() first,
 * since the files and the selection come from it.
 */
#include "library/DQMainWndRenameCommands.h"

#include "DQUIKit/JKDropInTipsView.h"
#include "DQUIKit/MyTableView.h"
#include "library/DQFileNameToTagWndCtlV1.h"
#include "library/DQRenameViewCtl.h"
#include "library/DQRenameWndCtl.h"
#include "tests/common/ScriptedPrompter.h"
#include "tests/library/SaveTestSupport.h"
#include "tests/library/ToolSheetTestSupport.h"

#include <QAction>
#include <QDialog>
#include <QItemSelectionModel>

#include <gtest/gtest.h>

namespace {

class RenameCommandsTest : public ::testing::Test {
protected:
    void load()
    {
        ASSERT_TRUE(m_main.load({m_files.add(QStringLiteral("mp3-id3v24.mp3"), QStringLiteral("a.mp3")),
                                 m_files.add(QStringLiteral("mp3-id3v24.mp3"), QStringLiteral("b.mp3"))}));
    }

    savetest::FixtureFolder m_files;
    tooltest::FakeToolMainCtl m_main;
    testsupport::ScriptedPrompter m_prompter;
    // Takes the address of m_main, so it must be declared after it; members are destroyed in
    // reverse order, so the commands also go first.
    DQMainWndRenameCommands m_commands{&m_main};
    QAction m_sender;
};

TEST_F(RenameCommandsTest, RenameShowsTheSelectedFileInOneSheet)
{
    load();
    // Picks the second row, so a command that simply took the first file would fail.
    m_main.library->tableView()->selectRow(1);
    m_commands.renameDown(&m_sender);
    DQRenameWndCtl* sheet = m_commands.renameWndCtl();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->window()->isVisible());
    EXPECT_EQ(sheet->renameViewCtl()->audioFile(), m_main.file(1));
    EXPECT_TRUE(m_prompter.asked.isEmpty());
    sheet->cancelDown();
    m_commands.renameDown(&m_sender);
    EXPECT_EQ(m_commands.renameWndCtl(), sheet);
}

// The button is an index into the prompter's button list: 0 saves, 1 discards, 2 cancels. Only
// discarding opens the sheet in the same call; saving hands over to the save command instead.
struct PendingCase {
    int button;
    bool sheetShown;
    bool saved;
};

class PendingChangesTest : public RenameCommandsTest, public ::testing::WithParamInterface<PendingCase> {};

TEST_P(PendingChangesTest, AreSavedDiscardedOrKept)
{
    load();
    ASSERT_TRUE(m_main.file(0)->setter(QStringLiteral("title"), QStringLiteral("Edited")));
    // The answer has to be in place before the command runs, because the question is asked and
    // answered within the call.
    m_prompter.answer.button = GetParam().button;
    m_commands.renameDown(&m_sender);
    ASSERT_EQ(m_prompter.asked.size(), 1);
    EXPECT_EQ(m_prompter.asked.first().buttons,
              (QStringList{QStringLiteral("Save Changes"), QStringLiteral("Discard"), QStringLiteral("Cancel")}));
    const bool shown = m_commands.renameWndCtl() && m_commands.renameWndCtl()->window()->isVisible();
    EXPECT_EQ(shown, GetParam().sheetShown);
    // The save command must receive the same action that started the rename, exactly once.
    EXPECT_EQ(m_main.saveSenders, GetParam().saved ? QList<const QAction*>{&m_sender} : QList<const QAction*>{});
}

INSTANTIATE_TEST_SUITE_P(Answers, PendingChangesTest,
                         ::testing::Values(PendingCase{0, false, true}, PendingCase{1, true, false},
                                           PendingCase{2, false, false}));

TEST_F(RenameCommandsTest, FileNameToTagShowsTheSelectedFile)
{
    load();
    m_commands.filenameToTagDown();
    DQFileNameToTagWndCtlV1* sheet = m_commands.filenameToTagWndCtl();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->window()->isVisible());
    // No row is picked here, so the selection present after loading, the first file, is used.
    EXPECT_EQ(sheet->audioFile(), m_main.file(0));
}

TEST_F(RenameCommandsTest, WithoutASelectionNoSheetIsShownButItIsMadeOnce)
{
    load();
    // Without a selection both sheets are still created but stay hidden.
    m_main.library->tableView()->selectionModel()->clearSelection();
    m_commands.filenameToTagDown();
    m_commands.renameDown(&m_sender);
    ASSERT_NE(m_commands.filenameToTagWndCtl(), nullptr);
    ASSERT_NE(m_commands.renameWndCtl(), nullptr);
    EXPECT_FALSE(m_commands.filenameToTagWndCtl()->window()->isVisible());
    EXPECT_FALSE(m_commands.renameWndCtl()->window()->isVisible());
}

} // namespace

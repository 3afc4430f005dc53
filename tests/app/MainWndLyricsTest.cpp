/*
 * Drives the lyrics panel, the lyrics editor and the save path of a real main window, on writable
 * copies of two audio fixtures. Set-up loads the copies, selects row 0 and waits until the panel
 * holds that file, so a test body starts from a settled selection. Edits then enter through the
 * panel, the editor or the apply-all box, and are checked in the file object, the mini player or
 * the saved file. The audio player is shared by the whole process, so it is emptied before and
 * after each test.
 */
#include "app/MainWndController.h"

#include "DQUIKit/JKDropInTipsView.h"
#include "DQUIKit/MyTableView.h"
#include "Editor/DQLyricsViewController.h"
#include "Editor/Quenlit/DQLRCTextView.h"
#include "Editor/Quenlit/DQQuenlitViewCtl.h"
#include "Editor/Quenlit/DQQuenlitWindowCtl.h"
#include "app/controls/DQMyTextView.h"
#include "engine/ZORAudioFileMgr.h"
#include "library/DQConfirmExportWndCtl.h"
#include "library/DQLibraryViewController.h"
#include "player/DQMiniPlayerViewController.h"
#include "player/RVAudioPlayer.h"
#include "tests/common/ScriptedPrompter.h"
#include "tests/common/TestSupport.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class MainWndLyricsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RVAudioPlayer::shareAudioPlayer().setPlayingMusic(nullptr);
        m_main.showWindow();
        for (const char* name : {"mp3-id3v24.mp3", "flac.flac"}) {
            const QString path = m_dir.filePath(QString::fromLatin1(name));
            ASSERT_TRUE(QFile::copy(testsupport::fixturePath(QString::fromLatin1(name)), path));
            // QFile::copy takes over the permissions of the source, so a read-only fixture would
            // give a copy that the save test could not write.
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
            m_paths << path;
        }
        m_main.loadMediasWithPaths(m_paths, -1);
        // Loading goes on after the call returns; the event loop has to run until both rows are
        // there, or file(1) would read past the end of the list.
        ASSERT_TRUE(testsupport::spinUntil([&] { return library()->aryItems().size() == 2; }, 20000));
        selectRow(0);
        // The panel may follow the selection late. Without this wait a test could type before the
        // panel holds file 0.
        ASSERT_TRUE(testsupport::spinUntil([&] { return lyrics()->audioFile() == file(0); }));
    }
    void TearDown() override { RVAudioPlayer::shareAudioPlayer().setPlayingMusic(nullptr); }

    DQLibraryViewController* library() const { return m_main.libViewCtl(); }
    void selectRow(int row)
    {
        QItemSelectionModel* selection = library()->tableView()->selectionModel();
        selection->setCurrentIndex(library()->tableView()->model()->index(row, 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    DQLyricsViewController* lyrics() const { return m_main.lyricViewCtl(); }
    ZORAudioFilePtr file(qsizetype i) const { return library()->aryItems().at(i); }

    // Members are destroyed in reverse order: the window goes first, then the prompter, and the
    // temporary folder last. m_dir needs m_tmp built before it.
    QTemporaryDir m_tmp;
    QDir m_dir{m_tmp.path()};
    QStringList m_paths;
    testsupport::ScriptedPrompter m_prompter;
    MainWndController m_main;
};

TEST_F(MainWndLyricsTest, TheLyricsPanelIsLiveOnTheGeneralTab)
{
    EXPECT_TRUE(m_main.widgets().tabView->widget(0)->isAncestorOf(lyrics()->view()));
    EXPECT_TRUE(m_main.widgets().tabView->isTabEnabled(0));
    EXPECT_TRUE(lyrics()->txtContent()->isEnabled());
    selectRow(1);
    ASSERT_TRUE(testsupport::spinUntil([&] { return lyrics()->audioFile() == file(1); }));
    EXPECT_EQ(lyrics()->audioFiles().size(), 1);
}

TEST_F(MainWndLyricsTest, TypingInThePanelKeepsTheCaretThroughTheWindowsRefreshes)
{
    DQMyTextView* text = lyrics()->txtContent();
    text->insertPlainText(QStringLiteral("typed"));
    // Gives delayed refreshes of the window time to run before the explicit flush below.
    testsupport::spinFor(400);
    m_main.flushEditPanelWithItem(file(0));
    EXPECT_EQ(text->toPlainText(), QStringLiteral("typed"));
    // "typed" has five characters, so the caret belongs at 5; setting the whole text again would
    // send it back to 0.
    EXPECT_EQ(text->textCursor().position(), 5);
    EXPECT_EQ(file(0)->lyric(), QStringLiteral("typed"));
    // Undo has to reach the file as well as the view, so the lyric is empty again.
    text->undo();
    EXPECT_EQ(file(0)->lyric(), QString());
}

TEST_F(MainWndLyricsTest, TheMenuItemOpensTheEditorAndItsLyricComesBack)
{
    QAction* item = m_main.menuItem(QStringLiteral("quenlitClicked:"));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_L));
    // The enabled state is worked out here, and trigger() does nothing on a disabled action.
    m_main.updateMenuStates();
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    ASSERT_TRUE(m_main.isEdittingLyric());
    DQQuenlitViewCtl* editor = lyrics()->editorCtl()->quenlitCtl();
    EXPECT_EQ(editor->audioFile(), file(0));
    EXPECT_EQ(lyrics()->editorCtl()->sheetParent(), m_main.window());
    // Opening it started the file in the shared player.
    EXPECT_EQ(RVAudioPlayer::shareAudioPlayer().playingMusic(), file(0));
    editor->textView()->insertPlainText(QStringLiteral("[00:01.00]first line"));
    EXPECT_EQ(file(0)->lyric(), QStringLiteral("[00:01.00]first line"));
    EXPECT_TRUE(file(0)->isDirty());
    EXPECT_EQ(lyrics()->txtContent()->toPlainText(), QStringLiteral("[00:01.00]first line"));
    // The mini player reads the written lyric again.
    ASSERT_TRUE(m_main.miniPlayerViewCtl()->song());
    ASSERT_EQ(m_main.miniPlayerViewCtl()->song()->aryLines().size(), 1);
    // The time tag sets when the line is due and is not part of its text.
    EXPECT_EQ(m_main.miniPlayerViewCtl()->song()->aryLines().first()->lineText(), QStringLiteral("first line"));
    editor->downClicked();
    EXPECT_FALSE(m_main.isEdittingLyric());
}

TEST_F(MainWndLyricsTest, SaveAllWritesTheLyricsApplyAllRecordIntoEveryShownFile)
{
    // Only row 0 is selected, yet the ticked box makes this lyric count for both shown files.
    lyrics()->transformer()->setLyric(QStringLiteral("one lyric\nfor all"));
    lyrics()->refreshViewCtl();
    lyrics()->chkApplyAll()->setChecked(true);
    ASSERT_TRUE(m_main.isAnyApplyallSelected());

    QAction saveAll(QStringLiteral("Save All"));
    m_main.saveToFileDown(&saveAll);
    // Saving continues after saveToFileDown returns, so the files may be read only once isSaving
    // turns false.
    ASSERT_TRUE(testsupport::spinUntil([&] { return !m_main.confirmWndCtl()->isSaving(); }, 20000));

    for (const QString& path : m_paths)
        EXPECT_EQ(ZORAudioFileMgr::createAudioFileWithPath(path, true)->lyric(), QStringLiteral("one lyric\nfor all"))
            << path.toStdString();
    EXPECT_FALSE(m_main.isAnyApplyallSelected());
}

} // namespace

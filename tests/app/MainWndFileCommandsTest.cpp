/*
 * Drives the main window controller through its file commands (saving, restoring, changing case,
 * file info and renaming) and checks the outcome in the window, in the file objects and on disk.
 * Each test starts with three audio files copied to a temporary folder and loaded into the
 * library, and reaches them by index. Commands that go on after their call returns are followed by
 * a wait that spins the event loop until the controller reports itself idle. Questions the window
 * would ask are answered by a scripted prompter, which also records how often it was asked.
 */
#include "app/MainWndController.h"

#include "DQUIKit/DQLoadingWndCtl.h"
#include "DQUIKit/JKDropInTipsView.h"
#include "DQUIKit/MyTableView.h"
#include "Editor/DQEditorViewController.h"
#include "Editor/DQStandardTagsTransformer.h"
#include "app/controls/DQStatusTipsLabel.h"
#include "app/controls/DQTokenField.h"
#include "engine/ZORAudioFileMgr.h"
#include "library/DQConfirmExportWndCtl.h"
#include "library/DQFileNameToTagWndCtlV1.h"
#include "library/DQLibraryViewController.h"
#include "library/DQMainWndRenameCommands.h"
#include "library/DQRenameNameBuilder.h"
#include "library/DQRenameViewCtl.h"
#include "library/DQRenameWndCtl.h"
#include "library/DQSummaryViewController.h"
#include "library/DQSummaryWndCtl.h"
#include "platform/core/DQLocalizedString.h"
#include "platform/core/UserDefaults.h"
#include "tests/common/AudioIntegrity.h"
#include "tests/common/ScriptedPrompter.h"
#include "tests/common/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <tuple>

namespace {

class MainWndFileCommandsTest : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, so the tests can count on three
    // loaded files.
    void SetUp() override
    {
        // The standard defaults are shared between tests, so a tick remembered by one would
        // otherwise silence the question that another one scripts and counts.
        platform::UserDefaults::standard().removeObject(QStringLiteral("DQ_RESTORE_ALL_TIP_CHECK_KEY1"));
        m_main.showWindow();
        // The order fixes the indices the tests use: 0 is the MP3, 1 the M4A and 2 the WMA.
        for (const char* name : {"mp3-id3v24.mp3", "m4a-aac.m4a", "wma.wma"}) {
            const QString path = m_dir.filePath(QString::fromLatin1(name));
            ASSERT_TRUE(QFile::copy(testsupport::fixturePath(QString::fromLatin1(name)), path));
            // QFile::copy carries the permissions over, so a read-only fixture would give a copy
            // that the save and rename tests could not write.
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
            m_paths << path;
        }
        m_main.loadMediasWithPaths(m_paths, -1);
        // Loading goes on after the call above returns; until the library holds all three items,
        // file(i) could index past its end.
        ASSERT_TRUE(testsupport::spinUntil([&] { return library()->aryItems().size() == 3; }, 20000));
    }

    DQLibraryViewController* library() const { return m_main.libViewCtl(); }
    // The index must be 0 to 2 and is looked up afresh on each call, so a test that needs to
    // follow one object has to keep the pointer itself.
    ZORAudioFilePtr file(qsizetype i) const { return library()->aryItems().at(i); }
    // Call this only after a save has been started: with none running, the condition already holds
    // and the wait ends at once.
    void waitForSave()
    {
        ASSERT_TRUE(testsupport::spinUntil([&] { return !m_main.confirmWndCtl()->isSaving(); }, 20000));
    }
    // Ticks the album's apply-to-all box in the edit panel, which shows the first file, and
    // types value there.
    void applyAlbumToAll(const QString& value)
    {
        m_main.editViewCtl()->flushWithAudioItems({file(0)});
        m_main.editViewCtl()->view();
        // Only the album box is ticked, so the other tags stay out of the apply-to-all.
        for (const DQTagEditorItemPtr& item : m_main.editViewCtl()->editorItems()) {
            if (item->tagKey() == QLatin1String("album"))
                item->setApplyAllChecked(true);
        }
        m_main.editViewCtl()->transformer()->setter(QStringLiteral("album"), value);
        // Stops here if no tick took hold, since the tests that follow would then fail for a
        // reason unrelated to saving.
        ASSERT_TRUE(m_main.isAnyApplyallSelected());
    }
    void expectAlbumOnDisk(const QString& album) const
    {
        // Each file is opened again as a new object, so a value that exists only in the window's
        // own objects cannot satisfy the check.
        for (const QString& path : m_paths)
            EXPECT_EQ(ZORAudioFileMgr::createAudioFileWithPath(path, true)->getter(QStringLiteral("album")), album)
                << path.toStdString();
    }

    // Members are built in this order and destroyed in reverse: the window goes first, then the
    // prompter, and the folder with the files last. The QDir below also needs the temporary path
    // to exist already.
    QTemporaryDir m_tmp;
    QDir m_dir{m_tmp.path()};
    QStringList m_paths;
    testsupport::ScriptedPrompter m_prompter;
    MainWndController m_main;
};

TEST_F(MainWndFileCommandsTest, EditInThePanelSaveAndReadBack)
{
    // Taken before anything is written, so that it can be compared with the saved file at the end.
    const auto audioBefore = testsupport::AudioIntegrity::of(m_paths.at(0));
    m_main.libraryDidSelectObj(library(), file(0));
    m_main.editViewCtl()->flushWithAudioItems({file(0)});
    m_main.editViewCtl()->transformer()->setter(QStringLiteral("artist"), QStringLiteral("Panel Artist"));
    ASSERT_TRUE(file(0)->isDirty());

    m_main.confirmWndCtl()->startWithItems({file(0)}, false, false);
    waitForSave();

    // Read back from the path, because file(0) held the new artist even before the save.
    const ZORAudioFilePtr fresh = ZORAudioFileMgr::createAudioFileWithPath(m_paths.at(0), true);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->getter(QStringLiteral("artist")), QStringLiteral("Panel Artist"));
    // The tag was rewritten, yet the audio must match what was measured before.
    EXPECT_EQ(testsupport::AudioIntegrity::of(m_paths.at(0)), audioBefore);
    EXPECT_FALSE(file(0)->isDirty());
}

TEST_F(MainWndFileCommandsTest, SaveAllWritesTheApplyAllValueIntoEveryShownFile)
{
    // An ASSERT that fails inside a helper returns from the helper only; this wrapper ends the
    // test as well.
    ASSERT_NO_FATAL_FAILURE(applyAlbumToAll(QStringLiteral("One Album")));

    QAction saveAll(QStringLiteral("Save All"));
    m_main.saveToFileDown(&saveAll);
    waitForSave();

    // Files 1 and 2 were never edited themselves, so the album can have reached them only through
    // the ticked box.
    expectAlbumOnDisk(QStringLiteral("One Album"));
    EXPECT_FALSE(m_main.isAnyApplyallSelected()); // the boxes are unchecked after the save
}

// The job merges once the edits on their way have landed; a refresh of the panels before that
// (a download or a replace landing, a load ending) unticks the boxes, and the save still
// writes what they said when Save All was pressed.
TEST_F(MainWndFileCommandsTest, SaveAllMergesTheBoxesAsTheyWereWhenItWasPressed)
{
    ASSERT_NO_FATAL_FAILURE(applyAlbumToAll(QStringLiteral("Pressed Album")));

    m_main.saveToFileDown(nullptr);
    // Nothing spins the event loop between the press and this refresh, so whatever the save has
    // posted to this thread is still waiting.
    m_main.flushEditPanelWithItem(file(0));
    // Without this the test could pass with the boxes still ticked, and would prove nothing about
    // when they are read.
    ASSERT_FALSE(m_main.isAnyApplyallSelected()) << "the refresh unticked the boxes";
    waitForSave();

    expectAlbumOnDisk(QStringLiteral("Pressed Album"));
}

TEST_F(MainWndFileCommandsTest, SaveAsIsToldApartByTheItemsActionNotItsTitle)
{
    file(0)->setter(QStringLiteral("title"), QStringLiteral("edited"));

    m_main.saveToFileDown(m_main.menuItem(QLatin1String(MainWndController::SaveAsAction)));
    EXPECT_TRUE(m_main.confirmWndCtl()->window()->isVisible()) << "Save As asks where to save first";
    EXPECT_FALSE(m_main.confirmWndCtl()->isSaving());
    m_main.confirmWndCtl()->cancelDown();
    // Cancelling saves nothing and keeps the edit, which also leaves the second half of the test
    // something to save.
    EXPECT_TRUE(file(0)->isDirty());

    // Carries only a title and no action name, unlike the menu item used above.
    QAction sameTitle(QStringLiteral("Save As..."));
    m_main.saveToFileDown(&sameTitle);
    waitForSave();
    EXPECT_FALSE(m_main.confirmWndCtl()->window()->isVisible());
    EXPECT_FALSE(file(0)->isDirty()) << "any other sender saves in place";
}

TEST_F(MainWndFileCommandsTest, RestoreAllAsksOnceTheBoxIsTicked)
{
    file(0)->setter(QStringLiteral("title"), QStringLiteral("x"));
    // Marks the second file without editing a tag, to show that the restore leaves such a file
    // alone.
    file(1)->setEncodingChanged(true);
    // One answer only: 0 lets the restore go ahead and true ticks the box.
    m_prompter.answers = {{0, true}};
    m_main.restoreAllDown();
    EXPECT_EQ(m_prompter.asked.size(), 1);
    // Checked without a wait: with a single edited file the restore is finished when the call
    // returns.
    EXPECT_FALSE(file(0)->isDirty());
    EXPECT_TRUE(file(1)->encodingChanged());

    file(0)->setter(QStringLiteral("title"), QStringLiteral("y"));
    m_main.restoreAllDown();
    // The count stays at 1, so the second restore ran on the remembered tick and needed no answer.
    EXPECT_EQ(m_prompter.asked.size(), 1);
    EXPECT_FALSE(file(0)->isDirty());
}

// More than one file is read again on workers under the progress sheet; the file objects the
// window holds take the values on disk.
TEST_F(MainWndFileCommandsTest, RestoreAllOfManyFilesRunsUnderTheProgressSheet)
{
    // The titles are noted before each edit, as the values the restore has to bring back.
    QStringList titles;
    for (qsizetype i = 0; i < 3; ++i) {
        titles << file(i)->getter(QStringLiteral("title"));
        file(i)->setter(QStringLiteral("title"), QStringLiteral("edited"));
    }
    // Keeps the object itself, so the comparison at the end is of identity and not of equal
    // contents.
    const ZORAudioFilePtr first = file(0);
    m_prompter.answers = {{0, false}};
    m_main.restoreAllDown();
    EXPECT_TRUE(m_main.isRestoring());
    ASSERT_TRUE(testsupport::spinUntil([&] { return !m_main.isRestoring(); }, 20000));
    for (qsizetype i = 0; i < 3; ++i) {
        EXPECT_FALSE(file(i)->isDirty()) << i;
        EXPECT_EQ(file(i)->getter(QStringLiteral("title")), titles[i]) << i;
    }
    EXPECT_EQ(file(0), first) << "the same object, so every holder sees the restore";
    EXPECT_TRUE(testsupport::sheetGone(m_main.loadWndCtl()->window()));
    // The message may still be queued or already be on show, so both places are searched. The list
    // is a copy, and appending to it leaves the label's own queue alone.
    const QStringList shown = QStringList(m_main.bottomTipsLbl()->aryTips())
        << m_main.bottomTipsLbl()->lblNotification()->text();
    EXPECT_TRUE(shown.contains(QStringLiteral("3 files have been restored from local file")))
        << shown.join(u'|').toStdString();
}

TEST_F(MainWndFileCommandsTest, CancelOfRestoreAllLeavesTheFilesAsTheyWere)
{
    for (qsizetype i = 0; i < 3; ++i)
        file(i)->setter(QStringLiteral("title"), QStringLiteral("edited"));
    m_prompter.answers = {{0, false}};
    m_main.restoreAllDown();
    // Cancelled before the event loop has turned, while the restore is still under way.
    m_main.loadWndCtl()->cancelDown();
    ASSERT_TRUE(testsupport::spinUntil([&] { return !m_main.isRestoring(); }, 20000));
    for (qsizetype i = 0; i < 3; ++i) {
        // All three files must keep their edits; a cancel that restored some of them would fail
        // here.
        EXPECT_TRUE(file(i)->isDirty()) << i;
        EXPECT_EQ(file(i)->getter(QStringLiteral("title")), QStringLiteral("edited")) << i;
    }
}

TEST_F(MainWndFileCommandsTest, UpperCaseChangesTheShownFiles)
{
    file(0)->setter(QStringLiteral("title"), QStringLiteral("lower words"));
    m_main.uppercaseClicked();
    EXPECT_EQ(file(0)->getter(QStringLiteral("title")), QStringLiteral("LOWER WORDS"));
    // The change is made in memory only, and the file stays dirty until it is saved.
    EXPECT_TRUE(file(0)->isDirty());
}

TEST_F(MainWndFileCommandsTest, FileInfoShowsTheSelectedFile)
{
    library()->tableView();
    m_main.showFileInfo();
    ASSERT_TRUE(m_main.summaryWndCtl());
    // The file is handed to the panel directly, so the result does not depend on the selection.
    // The M4A comes first and the MP3 second, which also shows that the panel replaces what it
    // displayed.
    m_main.summaryWndCtl()->summaryViewCtl()->flushWithAudioFile(file(1));
    EXPECT_EQ(m_main.summaryWndCtl()->summaryViewCtl()->lblTagVer()->text(), QStringLiteral("MP4"));
    m_main.summaryWndCtl()->summaryViewCtl()->flushWithAudioFile(file(0));
    EXPECT_TRUE(m_main.summaryWndCtl()->summaryViewCtl()->lblTagVer()->text().startsWith(QStringLiteral("ID3V2.4.0")));
    EXPECT_EQ(m_main.summaryWndCtl()->summaryViewCtl()->lblKind()->text(), QStringLiteral("MPEG File"));
}

TEST_F(MainWndFileCommandsTest, RenameAndFileNameToTagAreInTheEditMenu)
{
    // The selection has to come before the menu update, which is what the enabled checks below
    // look at.
    library()->tableView()->selectRow(1);
    m_main.updateMenuStates();
    QAction* rename = m_main.menuItem(QStringLiteral("renameDown:"));
    QAction* fileNameToTag = m_main.menuItem(QStringLiteral("filenameToTagDown:"));
    ASSERT_TRUE(rename && fileNameToTag);
    EXPECT_TRUE(rename->isEnabled());
    EXPECT_TRUE(fileNameToTag->isEnabled());
    EXPECT_EQ(rename->shortcut(), QKeySequence(Qt::Key_F2));

    // Triggering a disabled action does nothing, so the checks above have to hold first. The call
    // returns with the sheet open, which lets the test inspect it.
    fileNameToTag->trigger();
    DQFileNameToTagWndCtlV1* tagSheet = m_main.renameCommands()->filenameToTagWndCtl();
    ASSERT_TRUE(tagSheet && tagSheet->window()->isVisible());
    EXPECT_EQ(tagSheet->audioFile(), library()->selectedItem());
    tagSheet->cancelClicked();

    rename->trigger();
    DQRenameWndCtl* renameSheet = m_main.renameCommands()->renameWndCtl();
    ASSERT_TRUE(renameSheet && renameSheet->window()->isVisible());
    EXPECT_EQ(renameSheet->renameViewCtl()->audioFile(), library()->selectedItem());
    EXPECT_TRUE(m_prompter.asked.isEmpty());
}

TEST_F(MainWndFileCommandsTest, RenameFromTheWindowMovesTheSelectedFile)
{
    library()->tableView()->selectRow(0);
    const ZORAudioFilePtr selected = library()->selectedItem();
    ASSERT_TRUE(selected);
    m_main.menuItem(QStringLiteral("renameDown:"))->trigger();
    DQRenameWndCtl* sheet = m_main.renameCommands()->renameWndCtl();
    // Three pieces separated by commas: Title, a dash with a space on each side, and Artist.
    sheet->renameViewCtl()->tokenField()->setText(QStringLiteral("Title, - ,Artist"));
    sheet->mtrixOption()->button(DQRenameWndCtl::OwnFolderOption)->setChecked(true);
    // Limits the rename to the selected file.
    sheet->chkApplyAll()->setChecked(false);
    // Worked out before the rename and by the builder itself, so this test covers the path from
    // sheet to disk and not the format of the name.
    const QString expected = DQRenameNameBuilder::getDestNameWithTokenString(QStringLiteral("Title, - ,Artist"),
                                                                             *selected, QStringLiteral("x"));
    // With an empty name the last check would look up the folder itself, which exists, and pass
    // for nothing.
    ASSERT_FALSE(expected.isEmpty());
    sheet->renameDown();
    ASSERT_TRUE(testsupport::spinUntil([&] { return !sheet->isRenaming(); }, 20000));
    // The object held since before the rename must follow its file to the new path.
    EXPECT_EQ(selected->filePath(), m_dir.filePath(expected));
    EXPECT_TRUE(QFile::exists(m_dir.filePath(expected)));
}

// Keys typed in a tool window that opens over the library: none of them may step the library,
// which would change the file the window shows.
TEST_F(MainWndFileCommandsTest, KeysTypedInAToolWindowStayInIt)
{
    library()->tableView()->selectRow(0);
    const ZORAudioFilePtr selected = library()->selectedItem();
    ASSERT_TRUE(selected);
    DQMainWndRenameCommands* commands = m_main.renameCommands();
    // Each tool's window, its pattern and its action.
    using Parts = std::tuple<QDialog*, DQTokenField*, QPushButton*>;
    // The parts are fetched by a function, called after the action has opened the tool, so they
    // are those of the window now on screen.
    const std::pair<const char*, std::function<Parts()>> tools[] = {
        {"filenameToTagDown:",
         [&] {
             DQFileNameToTagWndCtlV1* tool = commands->filenameToTagWndCtl();
             return Parts{tool->window(), tool->tokenNameFmt(), tool->btnSave()};
         }},
        {"renameDown:",
         [&] {
             DQRenameWndCtl* tool = commands->renameWndCtl();
             return Parts{tool->window(), tool->renameViewCtl()->tokenField(), tool->btnRename()};
         }},
    };
    for (const auto& [action, tool] : tools) {
        // Opened twice, because the second opening must bring the caret back to the pattern from
        // wherever the first one left it.
        for (int opening = 0; opening < 2; ++opening) {
            m_main.menuItem(QLatin1String(action))->trigger();
            const auto [window, pattern, actionButton] = tool();
            window->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(window)) << action;
            // The caret reaches the pattern once the window system has made the window active.
            EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == pattern->editor(); }))
                << action << " opening " << opening;
            // The focus is looked up again for every key, so a key that moves it sends the next
            // one astray and the checks below notice. Ending on Up does not hide a leak: in a list
            // with all three rows in view, Down, PageDown and Up go from row 0 to 1, to 2 and back
            // to 1.
            for (const Qt::Key key : {Qt::Key_End, Qt::Key_Home, Qt::Key_Space, Qt::Key_Down, Qt::Key_PageDown, Qt::Key_Up})
                QTest::keyClick(QApplication::focusWidget(), key);
            ASSERT_TRUE(library()->selectedItem());
            EXPECT_EQ(library()->selectedItem()->filePath(), selected->filePath()) << action << " opening " << opening;
            EXPECT_EQ(QApplication::focusWidget(), pattern->editor()) << action << " opening " << opening;
            // Return ends a typed token and leaves the window open; with nothing typed it is for
            // the window's one default button, its action.
            QTest::keyClicks(pattern->editor(), QStringLiteral("x"));
            QTest::keyClick(pattern->editor(), Qt::Key_Return);
            EXPECT_TRUE(window->isVisible()) << action;
            // Home and Space above left a blank typed at the start.
            EXPECT_TRUE(pattern->text().startsWith(QLatin1String(" x,"))) << pattern->text().toStdString();
            // The finished token has left the editor and is now part of the pattern's text.
            EXPECT_TRUE(pattern->editor()->text().isEmpty());
            EXPECT_EQ(library()->selectedItem()->filePath(), selected->filePath()) << action << " Return";
            QStringList defaults;
            for (const QPushButton* button : window->findChildren<QPushButton*>()) {
                if (button->isDefault())
                    defaults << button->text();
            }
            // Comparing whole lists also fails when there is no default button or more than one.
            EXPECT_EQ(defaults, QStringList{actionButton->text()}) << action;
            // The next opening starts from wherever the keys were left.
            window->findChild<QPushButton*>()->setFocus();
            window->close();
        }
    }
    // After two openings of each tool, both must still hold the file selected at the start.
    EXPECT_EQ(commands->filenameToTagWndCtl()->audioFile(), selected);
    EXPECT_EQ(commands->renameWndCtl()->renameViewCtl()->audioFile(), selected);
}

} // namespace

/*
 * Renames copies of a real MP3 fixture through the rename sheet's own widgets, then checks the
 * files on disk, the loaded file objects and the messages the user was asked. A test usually
 * writes tags with addSong, loads the paths into the fake main controller and calls rename, which
 * fills in the sheet, clicks its button and waits for the job. Loading has to come first, because
 * rename shows file 0 of the controller. Patterns are comma-separated tokens: a token such as
 * Title stands for the file's value, other text is taken literally. The editor tests work on the
 * token field directly and read the preview, the warning and the stored defaults.
 */
#include "library/DQRenameWndCtl.h"

#include "DQBaseCore/Classes/GlobalFun.h"

#include "app/controls/DQTokenField.h"
#include "app/controls/QLStyledView.h"
#include "library/DQRenameViewCtl.h"
#include "platform/core/DQLocalizedString.h"
#include "platform/core/UserDefaults.h"
#include "tests/common/AudioIntegrity.h"
#include "tests/common/ScriptedPrompter.h"
#include "tests/common/TestSupport.h"
#include "tests/library/SaveTestSupport.h"
#include "tests/library/ToolSheetTestSupport.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using testsupport::AudioIntegrity;
using Tags = QMap<QString, QString>;

class RenameSheetTest : public ::testing::Test {
protected:
    // A copy of the MP3 fixture under that name, with those tags written by another program.
    QString addSong(const QString& name, const Tags& tags)
    {
        const QString path = m_files.add(QStringLiteral("mp3-id3v24.mp3"), name);
        // The fatal ASSERT macros compile only in functions returning void, so a failed tag write
        // is recorded here and the test still goes on with the path.
        EXPECT_TRUE(tooltest::writeID3Tags(path, tags));
        return path;
    }

    // Shows the first file, sets the pattern and the options, renames and waits for the end.
    void rename(const QString& pattern, bool all, const QString& outputFolder)
    {
        m_sheet.flushWithAudioItem(m_main.file(0));
        m_sheet.renameViewCtl()->tokenField()->setText(pattern);
        m_sheet.chkApplyAll()->setChecked(all);
        // An empty folder argument means that files are renamed where they lie, so it selects the
        // other radio button.
        const bool toFolder = !outputFolder.isEmpty();
        m_sheet.mtrixOption()->button(toFolder ? DQRenameWndCtl::OutputFolderOption : DQRenameWndCtl::OwnFolderOption)
            ->setChecked(true);
        // setChecked emits no clicked signal, so the option's handler is called by hand. The
        // browse button must then be enabled for the output folder option and disabled for the
        // other one.
        m_sheet.mtrixOutPathDown();
        EXPECT_EQ(m_sheet.btnBrowser()->isEnabled(), toFolder);
        // The job takes its target from this label's text, which lets a test name any folder, even
        // a missing one, without a file dialog.
        m_sheet.lblOutput()->setText(outputFolder);
        m_sheet.btnRename()->click();
        // The job can go on after click returns, so the event loop has to turn until it ends. A
        // timeout leaves only this helper, not the calling test, whose later checks would then run
        // on a half-finished state.
        ASSERT_TRUE(testsupport::spinUntil([&] { return !m_sheet.isRenaming(); }, 20000));
    }

    savetest::FixtureFolder m_files;
    tooltest::FakeToolMainCtl m_main;
    testsupport::ScriptedPrompter m_prompter;
    savetest::OpenedUrls m_opened;
    // Members are built in the order of their declaration and destroyed in reverse. The sheet is
    // given a pointer to m_main, so it has to stay below it.
    DQRenameWndCtl m_sheet{&m_main};
};

TEST_F(RenameSheetTest, MovesAllShownFilesIntoFoldersBuiltFromTheirTags)
{
    const QStringList titles{QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")};
    QStringList paths;
    QList<AudioIntegrity::Fingerprint> audio;
    for (int i = 0; i < titles.size(); ++i) {
        // Gives a.mp3, b.mp3 and c.mp3 with the track tags 1/3, 2/3 and 3/3.
        paths << addSong(QStringLiteral("%1.mp3").arg(char('a' + i)),
                         {{QStringLiteral("artist"), QStringLiteral("Band")},
                          {QStringLiteral("album"), QStringLiteral("Record")},
                          {QStringLiteral("title"), titles.at(i)},
                          {QStringLiteral("tracknumber"), QStringLiteral("%1/3").arg(i + 1)}});
        // The fingerprint is taken after the tags are written and before the rename, so a later
        // difference can only come from the rename.
        audio << AudioIntegrity::of(paths.last());
    }
    ASSERT_TRUE(m_main.load(paths));
    QTemporaryDir out;
    // The 0x style pads to two digits, and the total is left out of the name: the tag 1/3 becomes
    // 01.
    m_sheet.renameViewCtl()->trackNumFmtClicked(QStringLiteral("0x"));
    // The slash tokens split the name into folders, so the first file goes from a.mp3 to
    // Band/Record/01 One.mp3 below the output folder. Neither folder exists beforehand; the job
    // has to make both.
    rename(QStringLiteral("Artist,/,Album,/,Track Number, ,Title"), true, out.path());

    const QString folder = out.path() + QStringLiteral("/Band/Record");
    for (int i = 0; i < titles.size(); ++i) {
        const QString expected =
            QStringLiteral("%1/%2 %3.mp3").arg(folder).arg(i + 1, 2, 10, QLatin1Char('0')).arg(titles.at(i));
        EXPECT_TRUE(QFileInfo::exists(expected)) << expected.toStdString();
        EXPECT_EQ(AudioIntegrity::of(expected), audio.at(i));
        EXPECT_FALSE(QFileInfo::exists(paths.at(i)));
        EXPECT_EQ(m_main.file(i)->filePath(), expected);
        EXPECT_EQ(m_main.file(i)->title(), titles.at(i));
    }
    // Three files were moved, yet their common folder is opened once.
    EXPECT_EQ(m_opened.urls, QList<QUrl>{QUrl::fromLocalFile(folder)});
    // The library knows the files by their new paths.
    m_main.library->loadMediasWithPaths({m_main.file(0)->filePath()}, -1);
    // The count should stay at three, so there is no change to wait for and the test waits a fixed
    // time instead. A library that still held the old path would take the new one for another file
    // and count four.
    testsupport::spinFor(300);
    EXPECT_EQ(m_main.library->aryItems().size(), 3);
    EXPECT_TRUE(m_prompter.asked.isEmpty());
    EXPECT_FALSE(m_sheet.window()->isVisible());
}

TEST_F(RenameSheetTest, TwoFilesOfOneNameAndATagThatClimbsStayInsideTheFolder)
{
    const QString a = addSong(QStringLiteral("a.mp3"), {{QStringLiteral("title"), QStringLiteral("Song")}});
    const QString b = addSong(QStringLiteral("b.mp3"), {{QStringLiteral("title"), QStringLiteral("Song")}});
    // Used as a path, this title would lead two levels up from the output folder. The name is
    // expected to keep just its last part, x.
    const QString c = addSong(QStringLiteral("c.mp3"), {{QStringLiteral("title"), QStringLiteral("../../x")}});
    ASSERT_TRUE(m_main.load({a, b, c}));
    QTemporaryDir root;
    // The output folder lies one level below the temporary root, so that a file landing beside it
    // shows up in the listing of the root.
    const QString out = root.path() + QStringLiteral("/out");
    ASSERT_TRUE(QDir().mkpath(out));
    rename(QStringLiteral("Title"), true, out);

    EXPECT_EQ(m_main.file(0)->filePath(), out + QStringLiteral("/Song.mp3"));
    // The second file would also be called Song.mp3. It gets a counter before the suffix instead
    // of replacing the first.
    EXPECT_EQ(m_main.file(1)->filePath(), out + QStringLiteral("/Song(1).mp3"));
    EXPECT_EQ(m_main.file(2)->filePath(), out + QStringLiteral("/x.mp3"));
    EXPECT_EQ(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("out")});
    // QDir::Name compares by character code, and the opening bracket comes before the dot, so
    // Song(1).mp3 is listed before Song.mp3.
    EXPECT_EQ(QDir(out).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("Song(1).mp3"), QStringLiteral("Song.mp3"), QStringLiteral("x.mp3")}));
}

TEST_F(RenameSheetTest, ARenamedFileIsReadAgainAndLosesItsUnsavedEdits)
{
    const QString path = addSong(QStringLiteral("a.mp3"), {{QStringLiteral("title"), QStringLiteral("T")},
                                                           {QStringLiteral("album"), QStringLiteral("Disk")}});
    ASSERT_TRUE(m_main.load({path}));
    // This edit exists in memory only; the file on disk still has the album Disk. The pattern uses
    // the title alone, so the edit has no part in the new name.
    ASSERT_TRUE(m_main.file(0)->setter(QStringLiteral("album"), QStringLiteral("Unsaved")));
    rename(QStringLiteral("Title"), false, QString());
    EXPECT_EQ(m_main.file(0)->filePath(), m_files.path() + QStringLiteral("/T.mp3"));
    // Disk can only come from reading the file again at its new path. An object that merely had
    // its path changed would still say Unsaved.
    EXPECT_EQ(m_main.file(0)->album(), QStringLiteral("Disk"));
    EXPECT_FALSE(m_main.file(0)->isDirty());
}

TEST_F(RenameSheetTest, AFileThatHasItsNameAlreadyStays)
{
    const QString path = addSong(QStringLiteral("Song.mp3"), {{QStringLiteral("title"), QStringLiteral("Song")}});
    ASSERT_TRUE(m_main.load({path}));
    // The pattern gives Song.mp3, the name the file already has. The file must not count as a
    // clash with itself, or it would become Song(1).mp3.
    rename(QStringLiteral("Title"), false, QString());
    EXPECT_EQ(m_main.file(0)->filePath(), path);
    EXPECT_EQ(QDir(m_files.path()).entryList(QDir::Files), QStringList{QStringLiteral("Song.mp3")});
}

TEST_F(RenameSheetTest, AFileWithoutANameIsSkippedAndReported)
{
    const QString named = addSong(QStringLiteral("a.mp3"), {{QStringLiteral("title"), QStringLiteral("Named")}});
    const QString unnamed = addSong(QStringLiteral("b.mp3"), {});
    ASSERT_TRUE(m_main.load({named, unnamed}));
    // The second file has no title, so the pattern gives it an empty name. It is left alone, and
    // the job still renames the first.
    rename(QStringLiteral("Title"), true, QString());

    EXPECT_EQ(m_main.file(0)->filePath(), m_files.path() + QStringLiteral("/Named.mp3"));
    EXPECT_EQ(m_main.file(1)->filePath(), unnamed);
    EXPECT_TRUE(QFileInfo::exists(unnamed));
    // A fatal check, because first() on an empty list is undefined. The size also shows that the
    // skipped files are reported together in one message, not one by one.
    ASSERT_EQ(m_prompter.asked.size(), 1);
    EXPECT_EQ(m_prompter.asked.first().message,
              QStringLiteral("1 file kept its name, as the pattern gives no text from its tags:\nb.mp3"));
}

// Untagged files under a pattern of tags and a separator keep their own names; no file is
// named after the separator alone.
TEST_F(RenameSheetTest, UntaggedFilesKeepTheirNamesAndAreListed)
{
    const QString tagged = addSong(QStringLiteral("a.mp3"), {{QStringLiteral("artist"), QStringLiteral("Band")},
                                                             {QStringLiteral("title"), QStringLiteral("Song")}});
    QStringList untagged;
    for (const char* name : {"b.mp3", "c.mp3", "d.mp3"})
        untagged << addSong(QString::fromLatin1(name), {});
    ASSERT_TRUE(m_main.load(QStringList{tagged} + untagged));
    // The spaces around the dash belong to the separator token and are kept, so the tagged file
    // becomes Band - Song.mp3. For the others both tags are empty and only the separator would
    // remain.
    rename(QStringLiteral("Artist, - ,Title"), true, QString());

    EXPECT_EQ(m_main.file(0)->filePath(), m_files.path() + QStringLiteral("/Band - Song.mp3"));
    for (int i = 0; i < untagged.size(); ++i)
        EXPECT_EQ(m_main.file(i + 1)->filePath(), untagged.at(i));
    // Without a sort flag entryList uses QDir's default order, by name with case ignored. That
    // puts Band - Song.mp3 between b.mp3 and c.mp3.
    EXPECT_EQ(QDir(m_files.path()).entryList(QDir::Files),
              (QStringList{QStringLiteral("b.mp3"), QStringLiteral("Band - Song.mp3"), QStringLiteral("c.mp3"),
                           QStringLiteral("d.mp3")}));
    ASSERT_EQ(m_prompter.asked.size(), 1);
    EXPECT_EQ(m_prompter.asked.first().style, DQPromptRequest::Informational);
    EXPECT_EQ(m_prompter.asked.first().message,
              QStringLiteral("3 files kept their names, as the pattern gives no text from their tags:\nb.mp3\nc.mp3\nd.mp3"));
}

// This test stands outside the fixture because the label is read right after construction. The
// fixture's sheet is built before the test body runs, too early for the home folder and the
// cleared default set up here.
TEST(RenameSheetDefaults, TheOutputFolderIsInTheDesktopsMusicFolder)
{
    const testsupport::LocalisedHome home;
    // Removes a stored output path, so that the sheet has to fall back on the default folder.
    platform::UserDefaults::standard().removeObject(QStringLiteral("DefaultRenameOutputPathKey"));
    tooltest::FakeToolMainCtl main;
    DQRenameWndCtl sheet{&main};
    EXPECT_EQ(sheet.lblOutput()->text(), home.path() + QStringLiteral("/Musik/Orrelby"));
}

// The default folder is the application's own: the first rename into it makes it.
TEST_F(RenameSheetTest, AFirstRenameIntoTheDefaultFolderMakesIt)
{
    const testsupport::LocalisedHome home;
    const QString path = addSong(QStringLiteral("a.mp3"), {{QStringLiteral("title"), QStringLiteral("T")}});
    const AudioIntegrity::Fingerprint audio = AudioIntegrity::of(path);
    ASSERT_TRUE(m_main.load({path}));
    const QString folder = home.path() + QStringLiteral("/Musik/Orrelby");
    // The default is worked out at the time of the call and so follows the home set up above. The
    // fixture's sheet was built before that, which is why the folder is passed to rename
    // explicitly.
    ASSERT_EQ(GlobalFun::defaultOutputFolder(), folder);
    // The folder must be absent at this point, or the test would not show that the rename makes
    // it.
    ASSERT_FALSE(QFileInfo::exists(folder));
    rename(QStringLiteral("Title"), false, folder);
    EXPECT_TRUE(m_prompter.asked.isEmpty());
    EXPECT_EQ(m_main.file(0)->filePath(), folder + QStringLiteral("/T.mp3"));
    EXPECT_EQ(AudioIntegrity::of(folder + QStringLiteral("/T.mp3")), audio);
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(RenameSheetTest, AMissingOutputFolderRenamesNothingAndKeepsTheSheet)
{
    const QString path = addSong(QStringLiteral("a.mp3"), {{QStringLiteral("title"), QStringLiteral("T")}});
    ASSERT_TRUE(m_main.load({path}));
    // The sheet is shown first so that the visibility check at the end means something: after a
    // refused rename it has to be still open.
    m_sheet.window()->show();
    rename(QStringLiteral("Title"), false, m_files.path() + QStringLiteral("/missing"));
    ASSERT_EQ(m_prompter.asked.size(), 1);
    EXPECT_EQ(m_prompter.asked.first().message, QStringLiteral("The output folder does not exist."));
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_TRUE(m_sheet.window()->isVisible());
}

TEST_F(RenameSheetTest, ThePreviewWarnsOfAnEmptyNameAndCanShowTheNameAsItIs)
{
    const QString path = addSong(QStringLiteral("a.mp3"), {{QStringLiteral("title"), QStringLiteral("T")}});
    ASSERT_TRUE(m_main.load({path}));
    DQRenameViewCtl* editor = m_sheet.renameViewCtl();
    m_sheet.flushWithAudioItem(m_main.file(0));
    EXPECT_EQ(m_sheet.bottomView()->borderType(), 3);
    EXPECT_EQ(editor->view()->parentWidget(), m_sheet.editorView());
    // The file has no album, so this pattern gives an empty name: the preview goes blank and the
    // warning takes the job's own error text.
    editor->tokenField()->setText(QStringLiteral("Album"));
    editor->flushPreview();
    EXPECT_EQ(editor->lblPreview()->text(), QString());
    EXPECT_EQ(editor->lblWarning()->text(), DQRenameJob::noNameError());
    editor->tokenField()->setText(QStringLiteral("Title"));
    // The first click switches the pattern off, and the preview shows the file's present name
    // without a warning. The second switches it on again and gives T.mp3.
    editor->chkEnabled()->click();
    EXPECT_EQ(editor->lblPreview()->text(), QStringLiteral("a.mp3"));
    EXPECT_EQ(editor->lblWarning()->text(), QString());
    editor->chkEnabled()->click();
    EXPECT_EQ(editor->lblPreview()->text(), QStringLiteral("T.mp3"));
}

TEST_F(RenameSheetTest, StepsOnlyThroughALibraryOfSeveralFiles)
{
    const QString a = addSong(QStringLiteral("a.mp3"), {});
    ASSERT_TRUE(m_main.load({a}));
    m_sheet.flushWithAudioItem(m_main.file(0));
    EXPECT_FALSE(m_sheet.btnPrev()->isEnabled());
    EXPECT_FALSE(m_sheet.btnNext()->isEnabled());
    const QString b = addSong(QStringLiteral("b.mp3"), {});
    // The second load adds to the library instead of replacing it: a.mp3 stays at 0 and b.mp3
    // becomes file 1. The sheet is flushed again before its buttons are read.
    ASSERT_TRUE(m_main.load({b}));
    m_sheet.flushWithAudioItem(m_main.file(0));
    ASSERT_TRUE(m_sheet.btnNext()->isEnabled());
    m_sheet.nextDown();
    EXPECT_EQ(m_sheet.lblTitle()->text(), QStringLiteral("b.mp3"));
    EXPECT_EQ(m_sheet.renameViewCtl()->audioFile(), m_main.file(1));
}

TEST_F(RenameSheetTest, TheEditorRemembersThePatternAndHintsAtAnEmptyOne)
{
    const QString path = addSong(QStringLiteral("a.mp3"), {{QStringLiteral("title"), QStringLiteral("T")}});
    ASSERT_TRUE(m_main.load({path}));
    DQRenameViewCtl* editor = m_sheet.renameViewCtl();
    m_sheet.flushWithAudioItem(m_main.file(0));
    // This is the pattern used when none is stored, so the check depends on no earlier pattern
    // being left in the defaults.
    EXPECT_EQ(editor->tokenField()->text(), QStringLiteral("Track Number,_,Disc Number,_,File Name"));

    editor->tokenField()->setText(QStringLiteral("Title"));
    // No flushPreview follows: inserting tokens must bring the preview up to date and store the
    // pattern by itself.
    editor->tokenField()->insertTokens({QStringLiteral("!")});
    EXPECT_EQ(editor->lblPreview()->text(), QStringLiteral("T!.mp3"));
    // The second editor shares no object with the first, so it can know the pattern Title,! only
    // from the stored defaults.
    DQRenameViewCtl other;
    other.flushWithAudioFile(m_main.file(0));
    EXPECT_EQ(other.tokenField()->text(), QStringLiteral("Title,!"));

    ASSERT_TRUE(m_sheet.btnRename()->isEnabled());
    // The tokens are removed from the end, because removing token 0 first would move the other one
    // to index 0.
    editor->tokenField()->removeTokenAt(1);
    editor->tokenField()->removeTokenAt(0);
    EXPECT_TRUE(m_prompter.asked.isEmpty()) << "an empty pattern asks nothing";
    EXPECT_EQ(editor->tokenField()->text(), QString());
    // An empty pattern is answered with a hint in the field and a disabled button. Both must go
    // again once a token is inserted.
    EXPECT_EQ(editor->tokenField()->editor()->placeholderText(), DQLocalizedString(QStringLiteral("alert_rename_format_empty")));
    EXPECT_FALSE(m_sheet.btnRename()->isEnabled());
    EXPECT_EQ(other.tokenField()->text(), QStringLiteral("Title,!")) << "nothing reset the other editor";

    editor->tokenField()->insertTokens({QStringLiteral("Title")});
    EXPECT_TRUE(m_sheet.btnRename()->isEnabled());
    EXPECT_TRUE(editor->tokenField()->editor()->placeholderText().isEmpty());
    EXPECT_EQ(editor->lblPreview()->text(), QStringLiteral("T.mp3"));
}

TEST_F(RenameSheetTest, TokenMenusSetTheStyles)
{
    const QString path = addSong(QStringLiteral("a.mp3"), {{QStringLiteral("tracknumber"), QStringLiteral("3")}});
    ASSERT_TRUE(m_main.load({path}));
    DQRenameViewCtl* editor = m_sheet.renameViewCtl();
    m_sheet.flushWithAudioItem(m_main.file(0));
    editor->tokenField()->setText(QStringLiteral("Track Number,Title"));

    QMenu* numbers = editor->tokenField()->menuForToken(0);
    ASSERT_NE(numbers, nullptr);
    QStringList titles;
    for (QAction* item : numbers->actions())
        titles << item->text();
    EXPECT_EQ(titles.mid(0, 3), (QStringList{QStringLiteral("x"), QStringLiteral("0x"), QStringLiteral("00x")}));
    // The third entry pads to three digits, so track 3 gives 003. The file has no title, and that
    // token adds nothing to the name.
    numbers->actions().at(2)->trigger();
    EXPECT_EQ(editor->trackNumFmt(), QStringLiteral("00x"));
    EXPECT_EQ(editor->lblPreview()->text(), QStringLiteral("003.mp3"));
    EXPECT_EQ(platform::UserDefaults::standard().stringForKey(DQ_LAST_TRACK_NUM_FMT), QStringLiteral("00x"));

    editor->tokenField()->setText(QStringLiteral("Date Modified"));
    QMenu* dates = editor->tokenField()->menuForToken(0);
    ASSERT_NE(dates, nullptr);
    EXPECT_EQ(dates->actions().size(), 8 + 2); // the styles, a separator and Remove
    // Index 3 is the fourth date style. Choosing it has to reach the file object itself as well as
    // the stored default.
    dates->actions().at(3)->trigger();
    EXPECT_EQ(m_main.file(0)->dateFmt(), QStringLiteral("yy/MM/dd"));
    EXPECT_EQ(platform::UserDefaults::standard().stringForKey(DQ_LAST_RENAME_DATE_STYLE), QStringLiteral("yy/MM/dd"));
    // The menu is asked for again after the choice, and it has to show the chosen style checked.
    EXPECT_TRUE(editor->tokenField()->menuForToken(0)->actions().at(3)->isChecked());
}

} // namespace

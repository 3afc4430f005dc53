/*
 * Runs whole save jobs and checks what ends up on disk, in the loaded file objects and in the
 * messages to the user. The shared fixture joins the worker to a fake main controller, which holds
 * the library and records merges, notes and after-save calls, while a scripted prompter answers in
 * place of a user. The usual path is to copy fixtures, load them, edit tags, run a job to its end
 * in the event loop and read the result from disk. Saves in place start at once; Save As jobs go
 * through the options sheet first.
 */
#include "library/DQConfirmExportWndCtl.h"

#include "app/core/ZORExtension.h"
#include "engine/ZORAudioFileMgr.h"
#include "engine/ZORMp3TagSettings.h"
#include "engine/save/ZORSafeSave.h"
#include "library/DQSummaryViewController.h"
#include "library/DQSummaryWndCtl.h"
#include "platform/core/DQLocalizedString.h"
#include "platform/core/UserDefaults.h"
#include "tests/common/AudioFileTestAccess.h"
#include "tests/common/AudioIntegrity.h"
#include "tests/common/NativeTags.h"
#include "tests/common/ScriptedPrompter.h"
#include "tests/common/TestSupport.h"
#include "tests/library/SaveTestSupport.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Qt::Literals::StringLiterals;

namespace {

using savetest::FakeMainCtl;
using savetest::FixtureFolder;
using savetest::OpenedUrls;
using savetest::reread;
using testsupport::AudioIntegrity;
using testsupport::ScriptedPrompter;

// m_worker is declared last, so it is destroyed first, while the fake controller and the prompter
// it works with still exist. Keep it below them when adding members.
class SaveWorkerTest : public ::testing::Test {
protected:
    void SetUp() override { m_worker.setMainCtl(&m_main); }

    // Runs a save and waits for its end.
    void save(const QList<ZORAudioFilePtr>& items, bool saveAll)
    {
        // The last argument is false here, so the job starts without the options sheet; saveAsInto
        // passes true and has to press Save itself.
        m_worker.startWithItems(items, saveAll, false);
        // The job runs in the event loop, so the test spins it, with a time limit. A fatal
        // assertion in a helper returns from the helper alone, and the calling test goes on to its
        // own checks.
        ASSERT_TRUE(testsupport::spinUntil([&] { return !m_worker.isSaving(); }, 20000));
    }

    // Save As into the folder, through the options sheet.
    void saveAsInto(const QString& folder)
    {
        m_worker.startWithItems(m_main.library->filteredItems(), true, true);
        ASSERT_TRUE(m_worker.window()->isVisible());
        m_worker.lblOutput()->setText(folder);
        m_worker.mtrixOption()->button(1)->setChecked(true);
        // setChecked does not emit clicked, so the handler for the choice is called by hand before
        // Save is pressed.
        m_worker.mtrixOutPathDown();
        m_worker.saveDown();
        ASSERT_TRUE(testsupport::spinUntil([&] { return !m_worker.isSaving(); }, 20000));
    }

    ZORAudioFilePtr loaded(qsizetype index) const { return m_main.library->aryItems().at(index); }

    FixtureFolder m_files;
    FakeMainCtl m_main;
    ScriptedPrompter m_prompter;
    OpenedUrls m_opened;
    DQConfirmExportWndCtl m_worker;
};

class SaveCurrentTest : public SaveWorkerTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(SaveCurrentTest, WritesTheFileInPlaceAndKeepsItsAudio)
{
    const QString path = m_files.add(QString::fromLatin1(GetParam()));
    const auto audioBefore = AudioIntegrity::of(path);
    ASSERT_TRUE(m_main.load({path}));
    const ZORAudioFilePtr file = loaded(0);
    ASSERT_TRUE(file->setter(QStringLiteral("title"), QStringLiteral("Saved Title")));
    ASSERT_TRUE(file->isDirty());

    save({file}, false);

    EXPECT_FALSE(file->isDirty());
    EXPECT_EQ(m_main.merges, 0); // a single file never takes the apply-to-all values
    EXPECT_EQ(m_main.notes, QStringList{DQLocalizedString(QStringLiteral("SingleFileSaved")).arg(file->fileName())});
    // The recorded value tells whether the library is to be cleared after the job; this save of a
    // single file reports false.
    EXPECT_EQ(m_main.afterSaves, QList<bool>{false});
    EXPECT_TRUE(m_prompter.asked.isEmpty());
    EXPECT_TRUE(testsupport::sheetGone(m_main.progress->window()));
    // The title is read by a new object from disk, since the loaded one would show the edit even
    // if nothing had been written.
    const ZORAudioFilePtr fresh = reread(path);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->getter(QStringLiteral("title")), QStringLiteral("Saved Title"));
    EXPECT_EQ(AudioIntegrity::of(path), audioBefore);
}

INSTANTIATE_TEST_SUITE_P(Containers, SaveCurrentTest, ::testing::Values("mp3-id3v24.mp3", "m4a-aac.m4a", "wma.wma"));

TEST_F(SaveWorkerTest, CleanSingleFileIsNotWrittenButStillReported)
{
    const QString path = m_files.add(QStringLiteral("mp3-id3v23.mp3"));
    const QByteArray before = testsupport::readBytes(path);
    ASSERT_TRUE(m_main.load({path}));

    save({loaded(0)}, false);

    EXPECT_EQ(testsupport::readBytes(path), before);
    EXPECT_EQ(m_main.notes, QStringList{DQLocalizedString(QStringLiteral("SingleFileSaved")).arg(loaded(0)->fileName())});
}

TEST_F(SaveWorkerTest, SaveAllMergesFirstAndWritesOnlyFilesWithSomethingToWrite)
{
    // Each file plays one part: a.mp3 is edited, b.m4a is only marked by the merge, and c.wma is
    // left clean.
    const QStringList paths{m_files.add(QStringLiteral("mp3-id3v24.mp3"), QStringLiteral("a.mp3")),
                            m_files.add(QStringLiteral("m4a-aac.m4a"), QStringLiteral("b.m4a")),
                            m_files.add(QStringLiteral("wma.wma"), QStringLiteral("c.wma"))};
    const QByteArray markedBefore = testsupport::readBytes(paths.at(1));
    const QByteArray cleanBefore = testsupport::readBytes(paths.at(2));
    ASSERT_TRUE(m_main.load(paths));
    ASSERT_TRUE(loaded(0)->setter(QStringLiteral("album"), QStringLiteral("Edited")));
    // The merge marks a file for writing without changing a value of it.
    m_main.onMerge = [this] { loaded(1)->setEncodingChanged(true); };

    save(m_main.library->filteredItems(), true);

    EXPECT_EQ(m_main.merges, 1);
    EXPECT_EQ(m_main.notes, QStringList{QStringLiteral("1 file saved.")}) << "the count is of the files written";
    // The mark alone leads to no change on disk, so b.m4a is missing from the count above, but the
    // job still clears the mark.
    EXPECT_EQ(testsupport::readBytes(paths.at(1)), markedBefore);
    EXPECT_EQ(reread(paths.at(0))->getter(QStringLiteral("album")), QStringLiteral("Edited"));
    EXPECT_FALSE(loaded(1)->encodingChanged());
    EXPECT_EQ(testsupport::readBytes(paths.at(2)), cleanBefore);
}

// ID3v1 tags of Windows-1251 text, no encoding chosen: each stays as it was, and the status
// line says so once for the job; decoded in the encoding chosen, the text is saved.
TEST_F(SaveWorkerTest, ID3v1TextInAnEncodingNotChosenStaysAndIsToldOnce)
{
    const QStringList paths{m_files.add(u"legacy-cyrillic-id3v1.mp3"_s, u"a.mp3"_s),
                            m_files.add(u"legacy-cyrillic-id3v1.mp3"_s, u"b.mp3"_s)};
    // An ID3v1 tag takes up the last 128 bytes of an MP3 file.
    const QByteArray tagBefore = testsupport::readBytes(paths.at(0)).right(128);
    ASSERT_TRUE(m_main.load(paths));
    for (qsizetype i = 0; i < paths.size(); ++i)
        ASSERT_TRUE(loaded(i)->setter(u"title"_s, u"Saved Title"_s));

    save(m_main.library->filteredItems(), true);

    EXPECT_EQ(m_main.notes,
              QStringList{u"2 files saved. 2 files kept the 8-bit text of their ID3v1 tags: choose "
                          u"their encoding in the toolbar's “Unicode (UTF-8)” menu to convert it."_s});
    // The kept tags take the new title, which is ASCII, and keep the rest.
    QByteArray tagAfter = tagBefore;
    // The title field starts at byte 3, after the letters TAG, and is 30 bytes wide. "Saved Title"
    // has 11 characters, so 19 zero bytes fill the rest; a shorter replacement would shift the
    // artist and the fields after it.
    tagAfter.replace(3, 30, QByteArray("Saved Title").leftJustified(30, '\0'));
    for (const QString& path : paths) {
        EXPECT_EQ(testsupport::readBytes(path).right(128), tagAfter);
        EXPECT_EQ(reread(path)->getter(u"title"_s), u"Saved Title"_s);
    }

    m_main.notes.clear();
    // With the encoding named before the edit and the save, the legacy text can be converted, and
    // the note about kept tags no longer appears.
    setGEncoding(u"windows-1251"_s);
    ASSERT_TRUE(loaded(0)->setter(u"title"_s, u"Another Title"_s));
    save({loaded(0)}, false);
    // The choice is shared by the whole program, so it is set to UTF-8 again for later tests. The
    // artist read below therefore has to come out right without the help of windows-1251.
    setGEncoding(u"UTF-8"_s);
    EXPECT_EQ(m_main.notes, QStringList{DQLocalizedString(u"SingleFileSaved"_s).arg(loaded(0)->fileName())});
    EXPECT_EQ(reread(paths.at(0))->getter(u"artist"_s), u"Кино"_s);
}

TEST_F(SaveWorkerTest, ClearLibraryBoxCountsOnlyForSaveAll)
{
    const QString path = m_files.add(QStringLiteral("mp3-id3v24.mp3"));
    ASSERT_TRUE(m_main.load({path}));
    m_worker.startWithItems({loaded(0)}, false, true);
    // isHidden asks whether the box itself was hidden, while isVisible would also depend on the
    // window around it.
    EXPECT_TRUE(m_worker.chkClear()->isHidden());
    // The hidden box is checked on purpose: afterSaves must still record false, because the box
    // does not count when saveAll is false.
    m_worker.chkClear()->setChecked(true);
    m_worker.saveDown();
    ASSERT_TRUE(testsupport::spinUntil([&] { return !m_worker.isSaving(); }, 20000));
    EXPECT_EQ(m_main.afterSaves, QList<bool>{false});

    m_worker.startWithItems({loaded(0)}, true, true);
    EXPECT_FALSE(m_worker.chkClear()->isHidden());
    // The box was left checked by the first job, so opening the sheet has to clear it, or an old
    // choice could empty the library.
    EXPECT_FALSE(m_worker.chkClear()->isChecked());
    m_worker.chkClear()->setChecked(true);
    m_worker.saveDown();
    ASSERT_TRUE(testsupport::spinUntil([&] { return !m_worker.isSaving(); }, 20000));
    EXPECT_EQ(m_main.afterSaves, (QList<bool>{false, true}));
}

TEST_F(SaveWorkerTest, SaveAsIntoAFolderWritesCopiesAndLeavesTheSourcesAlone)
{
    const QStringList paths{m_files.add(QStringLiteral("mp3-id3v24.mp3"), QStringLiteral("a.mp3")),
                            m_files.add(QStringLiteral("m4a-aac.m4a"), QStringLiteral("b.m4a"))};
    const QByteArray sourceBefore = testsupport::readBytes(paths.at(0));
    ASSERT_TRUE(m_main.load(paths));
    ASSERT_TRUE(loaded(0)->setter(QStringLiteral("title"), QStringLiteral("Copy Title")));
    QTemporaryDir out;

    saveAsInto(out.path());

    const QString copy = QDir(out.path()).filePath(QStringLiteral("a.mp3"));
    EXPECT_EQ(reread(copy)->getter(QStringLiteral("title")), QStringLiteral("Copy Title"));
    EXPECT_EQ(AudioIntegrity::of(copy), AudioIntegrity::of(paths.at(0)));
    EXPECT_TRUE(QFileInfo::exists(QDir(out.path()).filePath(QStringLiteral("b.m4a")))); // clean files are copied too
    EXPECT_EQ(testsupport::readBytes(paths.at(0)), sourceBefore);
    // The source's own file still holds the old tags, so its object stays unsaved.
    EXPECT_TRUE(loaded(0)->isDirty());
    // If the job had taken the source for saved, the edited title would have become its original
    // value.
    EXPECT_NE(loaded(0)->originalGetter(QStringLiteral("title")), QStringLiteral("Copy Title"));
    // Every file that reached the folder counts, the clean copy too.
    EXPECT_EQ(m_main.notes, QStringList{QStringLiteral("2 files saved.")});
    EXPECT_EQ(m_opened.urls, QList<QUrl>{QUrl::fromLocalFile(out.path())});
    EXPECT_EQ(platform::UserDefaults::standard().stringForKey(DQConfirmExportDefaultPathKey), out.path());
}

TEST_F(SaveWorkerTest, ReplacePutsACopyOfThisFileOverTheOtherOne)
{
    const QString path = m_files.add(QStringLiteral("mp3-id3v24.mp3"), QStringLiteral("a.mp3"));
    ASSERT_TRUE(m_main.load({path}));
    ASSERT_TRUE(loaded(0)->setter(QStringLiteral("title"), QStringLiteral("Replaced")));
    QTemporaryDir out;
    const QString taken = QDir(out.path()).filePath(QStringLiteral("a.mp3"));
    // An M4A file lies under the name a.mp3, so its audio differs from that of the file to be
    // saved; the assertion below makes sure the later comparison can tell them apart.
    ASSERT_TRUE(QFile::copy(testsupport::fixturePath(QStringLiteral("m4a-aac.m4a")), taken));
    ASSERT_NE(AudioIntegrity::of(taken), AudioIntegrity::of(path));
    // Each answer pairs a button with the state of the checkbox: button 0 replaces, 1 stops, 2
    // keeps both.
    m_prompter.answers = {{0, false}};

    saveAsInto(out.path());

    ASSERT_EQ(m_prompter.asked.size(), 1);
    EXPECT_EQ(m_prompter.asked.first().message, DQLocalizedString(QStringLiteral("SingleReplaceTip")).arg(QStringLiteral("a.mp3")));
    EXPECT_EQ(m_prompter.asked.first().checkboxTitle, DQLocalizedString(QStringLiteral("Apply all")));
    EXPECT_EQ(AudioIntegrity::of(taken), AudioIntegrity::of(path));
    EXPECT_EQ(reread(taken)->getter(QStringLiteral("title")), QStringLiteral("Replaced"));
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files), QStringList{QStringLiteral("a.mp3")});
}

TEST_F(SaveWorkerTest, KeepBothWithApplyAllNamesCopiesFreelyWithoutAskingAgain)
{
    const QStringList paths{m_files.add(QStringLiteral("mp3-id3v24.mp3"), QStringLiteral("a.mp3")),
                            m_files.add(QStringLiteral("mp3-id3v23.mp3"), QStringLiteral("free.mp3")),
                            m_files.add(QStringLiteral("m4a-aac.m4a"), QStringLiteral("b.m4a"))};
    ASSERT_TRUE(m_main.load(paths));
    QTemporaryDir out;
    for (const char* name : {"a.mp3", "b.m4a"})
        ASSERT_TRUE(QFile::copy(testsupport::fixturePath(QStringLiteral("mp3-id3v1.mp3")), QDir(out.path()).filePath(QString::fromLatin1(name))));
    // The true checks Apply all, so the answer given for a.mp3 also covers b.m4a. One answer is
    // queued and one question expected, though two names are taken.
    m_prompter.answers = {{2, true}};

    saveAsInto(out.path());

    EXPECT_EQ(m_prompter.asked.size(), 1);
    QStringList names = QDir(out.path()).entryList(QDir::Files);
    // Plain string order puts a(1).mp3 before a.mp3, because the bracket has a lower code than the
    // dot; the expected list is written in that order.
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("a(1).mp3"), QStringLiteral("a.mp3"), QStringLiteral("b(1).m4a"),
                                  QStringLiteral("b.m4a"), QStringLiteral("free.mp3")}));
    EXPECT_EQ(AudioIntegrity::of(QDir(out.path()).filePath(QStringLiteral("a(1).mp3"))), AudioIntegrity::of(paths.at(0)));
}

TEST_F(SaveWorkerTest, StopLeavesTheRestUnsavedAndSaysHowMany)
{
    // a.mp3 has a free name, b.mp3 is taken and brings up the question, and c.m4a is never
    // reached.
    const QStringList paths{m_files.add(QStringLiteral("mp3-id3v24.mp3"), QStringLiteral("a.mp3")),
                            m_files.add(QStringLiteral("mp3-id3v23.mp3"), QStringLiteral("b.mp3")),
                            m_files.add(QStringLiteral("m4a-aac.m4a"), QStringLiteral("c.m4a"))};
    ASSERT_TRUE(m_main.load(paths));
    QTemporaryDir out;
    const QString taken = QDir(out.path()).filePath(QStringLiteral("b.mp3"));
    ASSERT_TRUE(QFile::copy(testsupport::fixturePath(QStringLiteral("mp3-id3v1.mp3")), taken));
    const QByteArray takenBefore = testsupport::readBytes(taken);
    m_prompter.answers = {{1, false}};

    saveAsInto(out.path());

    EXPECT_EQ(testsupport::readBytes(taken), takenBefore);
    EXPECT_FALSE(QFileInfo::exists(QDir(out.path()).filePath(QStringLiteral("c.m4a"))));
    // Three files minus one saved leaves two: the file whose question was answered with Stop
    // counts as unsaved along with c.m4a.
    EXPECT_EQ(m_main.notes, QStringList{QStringLiteral("1 file saved.\n2 files were not saved because saving was stopped.")});
    EXPECT_EQ(m_opened.urls.size(), 1);
}

TEST_F(SaveWorkerTest, StopAtTheFirstFileDoesNotOpenTheFolder)
{
    const QString path = m_files.add(QStringLiteral("mp3-id3v24.mp3"), QStringLiteral("a.mp3"));
    ASSERT_TRUE(m_main.load({path}));
    QTemporaryDir out;
    ASSERT_TRUE(QFile::copy(testsupport::fixturePath(QStringLiteral("mp3-id3v1.mp3")), QDir(out.path()).filePath(QStringLiteral("a.mp3"))));
    m_prompter.answers = {{1, false}};

    saveAsInto(out.path());

    EXPECT_TRUE(m_opened.urls.isEmpty());
}

TEST_F(SaveWorkerTest, MissingReadOnlyAndFailedFilesAreNamedInOneAlert)
{
    // The third file is an M4A under an .mp3 name: it loads, but its save fails.
    const QStringList paths{m_files.add(QStringLiteral("mp3-id3v24.mp3"), QStringLiteral("gone.mp3")),
                            m_files.add(QStringLiteral("mp3-id3v23.mp3"), QStringLiteral("locked.mp3")),
                            m_files.add(QStringLiteral("m4a-aac.m4a"), QStringLiteral("wrong.mp3"))};
    ASSERT_TRUE(m_main.load(paths));
    for (qsizetype i = 0; i < paths.size(); ++i)
        ASSERT_TRUE(loaded(i)->setter(QStringLiteral("title"), QStringLiteral("New")));
    const QByteArray wrongBefore = testsupport::readBytes(paths.at(2));
    QFile::remove(paths.at(0));
    testsupport::setImmutable(paths.at(1), true);

    save(m_main.library->filteredItems(), true);
    // The lock comes off before the first assertion, because a failed one would leave the test
    // with the file still locked.
    testsupport::setImmutable(paths.at(1), false);

    ASSERT_EQ(m_prompter.asked.size(), 1);
    const QString message = m_prompter.asked.first().message;
    // The count of saved files leads even when it is zero, then come read-only, missing and failed
    // files. Only the start is compared, as the reason for the failure may follow the last name.
    EXPECT_TRUE(message.startsWith(QStringLiteral("0 files saved.\n\n1 file is not writable:\nlocked.mp3\n"
                                                  "\n1 file is missing:\ngone.mp3\n"
                                                  "\n\n1 file could not be saved:\nwrong.mp3")))
        << message.toStdString();
    EXPECT_TRUE(m_main.notes.isEmpty());
    EXPECT_EQ(testsupport::readBytes(paths.at(2)), wrongBefore);
    EXPECT_TRUE(loaded(2)->isDirty());
}

// Save All in place runs its saves together, their journals in one file: one of them killed
// once its journal is written is the one failure reported, and the next start leaves every
// file as it was or as saved, the killed one as it was.
TEST_F(SaveWorkerTest, SaveAllSurvivesASaveKilledInsideItsGroup)
{
    QStringList paths;
    QList<QByteArray> before;
    for (int i = 0; i < 6; ++i) {
        paths << m_files.add(QStringLiteral("wav-id3.wav"), QStringLiteral("f%1.wav").arg(i));
        before << testsupport::readBytes(paths.last());
    }
    ASSERT_TRUE(m_main.load(paths));
    for (qsizetype i = 0; i < paths.size(); ++i)
        ASSERT_TRUE(loaded(i)->setter(QStringLiteral("title"), QStringLiteral("Saved %1").arg(i)));
    // The hook is handed a file descriptor and no path, so the chosen file is recognised by its
    // inode number, read before the job starts.
    struct stat killed {};
    ASSERT_EQ(::stat(QFile::encodeName(paths.at(2)).constData(), &killed), 0);
    // Returning false breaks the save off at that stage. That happens when the stage is
    // GroupJournalWritten and the descriptor can be read and belongs to f2.wav; in any other case
    // the result is true and the save goes on.
    ZORSafeSave::setStageHook([inode = killed.st_ino](ZORSafeSave::Stage stage, int fd) {
        struct stat status {};
        return stage != ZORSafeSave::Stage::GroupJournalWritten || ::fstat(fd, &status) != 0 || status.st_ino != inode;
    });
    save(m_main.library->filteredItems(), true);
    // The hook is static and would act on the saves of later tests if it stayed.
    ZORSafeSave::setStageHook({});

    EXPECT_TRUE(m_worker.failedFilesTip().contains(QStringLiteral("1 file could not be saved:\nf2.wav: ")))
        << m_worker.failedFilesTip().toStdString();
    EXPECT_TRUE(loaded(2)->isDirty());
    // Plays the recovery at the next program start. It has to run before the bytes are compared,
    // because until then the leftovers of the killed save have not been dealt with.
    EXPECT_EQ(ZORSafeSave::recoverLeftovers(), QStringList());
    EXPECT_EQ(testsupport::readBytes(paths.at(2)), before.at(2));
    for (qsizetype i = 0; i < paths.size(); ++i) {
        if (i == 2)
            continue;
        EXPECT_FALSE(loaded(i)->isDirty()) << i;
        // For the other five files both results are accepted, but nothing in between: the bytes
        // from before the job, or the new title.
        const bool old = testsupport::readBytes(paths.at(i)) == before.at(i);
        EXPECT_TRUE(old || reread(paths.at(i))->getter(QStringLiteral("title")) == QStringLiteral("Saved %1").arg(i)) << i;
        EXPECT_EQ(AudioIntegrity::of(paths.at(i)), AudioIntegrity::of(testsupport::fixturePath(QStringLiteral("wav-id3.wav"))));
    }
}

// Edits still on their way when Save All is pressed (a replace waiting for its search) land
// while the job would already be past the first file: the job waits for them, writes them
// and names the file it could not write.
TEST_F(SaveWorkerTest, ASaveWaitsForEditsOnTheirWayAndReportsWhatTheyCouldNotWrite)
{
    const QStringList paths{m_files.add(QStringLiteral("mp3-id3v24.mp3"), QStringLiteral("first.mp3")),
                            m_files.add(QStringLiteral("mp3-id3v23.mp3"), QStringLiteral("locked.mp3"))};
    ASSERT_TRUE(m_main.load(paths));
    bool landed = false;
    // The job asks this whether edits are pending; it answers yes until the timer below has fired.
    m_main.pendingEdits = [&landed] { return !landed; };
    QTimer::singleShot(300, [&] {
        for (qsizetype i = 0; i < paths.size(); ++i)
            loaded(i)->setter(QStringLiteral("title"), QStringLiteral("Replaced"));
        // Set after the loop, so the job is held until both files have their new title.
        landed = true;
    });
    testsupport::setImmutable(paths.at(1), true);

    save(m_main.library->filteredItems(), true);
    testsupport::setImmutable(paths.at(1), false);

    // If this fails, the job ended before the edits arrived and the checks below would mean
    // nothing.
    ASSERT_TRUE(landed);
    ASSERT_EQ(m_prompter.asked.size(), 1);
    EXPECT_TRUE(m_prompter.asked.first().message.startsWith(QStringLiteral("1 file saved.\n\n1 file is not writable:\nlocked.mp3\n")))
        << m_prompter.asked.first().message.toStdString();
    EXPECT_EQ(reread(paths.at(0))->title(), QStringLiteral("Replaced"));
    EXPECT_FALSE(loaded(0)->isDirty());
    EXPECT_TRUE(loaded(1)->isDirty());
}

TEST_F(SaveWorkerTest, ACancelWhileEditsAreOnTheirWayEndsTheJobWithoutAReport)
{
    const QString path = m_files.add(QStringLiteral("mp3-id3v24.mp3"));
    ASSERT_TRUE(m_main.load({path}));
    ASSERT_TRUE(loaded(0)->setter(QStringLiteral("title"), QStringLiteral("Kept in memory")));
    const QByteArray before = testsupport::readBytes(path);
    // The edits never arrive, so the cancel from the timer is what can end the wait.
    m_main.pendingEdits = [] { return true; };
    QTimer::singleShot(200, [&] { m_worker.setBSaveCanceled(true); });

    save(m_main.library->filteredItems(), true);

    EXPECT_TRUE(m_prompter.asked.isEmpty());
    EXPECT_TRUE(m_main.notes.isEmpty());
    EXPECT_TRUE(m_main.afterSaves.isEmpty());
    EXPECT_EQ(testsupport::readBytes(path), before);
    EXPECT_TRUE(loaded(0)->isDirty());
}

TEST_F(SaveWorkerTest, AFailedSingleSaveNeverSaysSaved)
{
    const QString path = m_files.add(QStringLiteral("m4a-aac.m4a"), QStringLiteral("wrong.mp3"));
    ASSERT_TRUE(m_main.load({path}));
    ASSERT_TRUE(loaded(0)->setter(QStringLiteral("title"), QStringLiteral("New")));

    save({loaded(0)}, false);

    ASSERT_EQ(m_prompter.asked.size(), 1);
    EXPECT_FALSE(m_prompter.asked.first().message.contains(DQLocalizedString(QStringLiteral("SingleFileSaved")).arg(QStringLiteral("wrong.mp3"))));
    EXPECT_TRUE(m_prompter.asked.first().message.startsWith(QStringLiteral("1 file could not be saved:\nwrong.mp3")));
    EXPECT_TRUE(m_main.notes.isEmpty());
}

TEST_F(SaveWorkerTest, LostListShowsFourNamesAndThenDots)
{
    QStringList paths;
    for (int i = 1; i <= 5; ++i)
        paths << m_files.add(QStringLiteral("mp3-id3v24.mp3"), QStringLiteral("f%1.mp3").arg(i));
    ASSERT_TRUE(m_main.load(paths));
    for (qsizetype i = 0; i < paths.size(); ++i) {
        loaded(i)->setter(QStringLiteral("title"), QStringLiteral("x"));
        QFile::remove(paths.at(i));
    }

    save(m_main.library->filteredItems(), true);

    // Five files are lost: the count is complete, but the names stop after f4.mp3 and dots stand
    // for f5.mp3.
    EXPECT_EQ(m_worker.lostFilesTip(), QStringLiteral("\n5 files are missing, including:\nf1.mp3\nf2.mp3\nf3.mp3\nf4.mp3\n\n...\n"));
    EXPECT_TRUE(m_worker.readonlyFilesTip().isEmpty());
}

TEST_F(SaveWorkerTest, CancelStopsBeforeTheNextFileWithoutAReport)
{
    const QStringList paths{m_files.add(QStringLiteral("mp3-id3v24.mp3"), QStringLiteral("a.mp3")),
                            m_files.add(QStringLiteral("mp3-id3v23.mp3"), QStringLiteral("b.mp3")),
                            m_files.add(QStringLiteral("m4a-aac.m4a"), QStringLiteral("c.m4a"))};
    ASSERT_TRUE(m_main.load(paths));
    QTemporaryDir out;
    ASSERT_TRUE(QFile::copy(testsupport::fixturePath(QStringLiteral("mp3-id3v1.mp3")), QDir(out.path()).filePath(QStringLiteral("b.mp3"))));
    // The user presses Cancel while the second file is being asked about.
    m_prompter.answers = {{2, false}};
    // The cancel arrives during the question, yet the answer, keep both, is still carried out:
    // b(1).mp3 appears, and the job stops ahead of c.m4a.
    m_prompter.onAlert = [this](const DQPromptRequest&) { m_worker.setBSaveCanceled(true); };

    saveAsInto(out.path());

    EXPECT_TRUE(QFileInfo::exists(QDir(out.path()).filePath(QStringLiteral("b(1).mp3"))));
    EXPECT_FALSE(QFileInfo::exists(QDir(out.path()).filePath(QStringLiteral("c.m4a"))));
    EXPECT_TRUE(m_main.notes.isEmpty());
    EXPECT_TRUE(m_main.afterSaves.isEmpty());
    EXPECT_EQ(m_worker.savingItmes().size(), 3);
    EXPECT_TRUE(testsupport::sheetGone(m_main.progress->window()));
}

TEST_F(SaveWorkerTest, AutomaticTrackNumbersFollowTheShownListOnce)
{
    QStringList paths;
    for (int i = 1; i <= 5; ++i)
        paths << m_files.add(QStringLiteral("mp3-id3v24.mp3"), QStringLiteral("t%1.mp3").arg(i));
    ASSERT_TRUE(m_main.load(paths));
    // With this format a number below ten gets a leading zero, so 5 becomes 05.
    ZORMp3TagSettings::sharedSettings().setTrackNumFmt(QStringLiteral("0x"));
    const ZORAudioFilePtr fifth = loaded(4);
    // The old value shows which half is replaced: 3 gives way to the place in the list, while the
    // total 12 stays.
    asRead(*fifth).setTrack(QStringLiteral("3/12"));
    fifth->setBTrackNumAuto(true);
    fifth->setEncodingChanged(true);

    // The file is saved alone, yet its number comes from the library list: index 4 is the fifth
    // place, so the track becomes 05/12.
    save({fifth}, false);

    EXPECT_EQ(reread(paths.at(4))->getter(QStringLiteral("track")), QStringLiteral("05/12"));
    // The flag goes once the number is written, so another save does not number the file again.
    EXPECT_FALSE(fifth->bTrackNumAuto());
}

// The track text an independent reader finds in the file.
QString trackOnDisk(const QString& path)
{
    const std::optional<QJsonObject> fields = testsupport::nativeTagFields(path);
    // Unreadable tags give an empty string, so a comparison with an expected number fails rather
    // than crashes.
    if (!fields)
        return {};
    // Takes the first text of the first TRCK entry. Qt gives an undefined value for a missing key
    // or index, and that turns into an empty array, object or string, so no step needs its own
    // check.
    return fields->value(u"TRCK"_s).toArray().at(0).toObject().value(u"text"_s).toArray().at(0).toString();
}

// Save All plans the new track numbers of all its files at once. A file it then does not
// write, read-only or not reached before a cancel, takes its values from before the plan back,
// the user's own edit with them, and stays dirty; a file it wrote shows what is on disk.
class SaveAllPlanTest : public SaveWorkerTest {
protected:
    void SetUp() override
    {
        SaveWorkerTest::SetUp();
        for (const char* name : {"a.mp3", "b.mp3", "c.mp3"})
            m_paths << m_files.add(u"mp3-id3v24.mp3"_s, QString::fromLatin1(name));
        ASSERT_TRUE(m_main.load(m_paths));
        // The numbers come from the place in the shown list and expectWritten counts by library
        // index, so the two lists have to match.
        ASSERT_EQ(m_main.library->filteredItems(), m_main.library->aryItems());
        ZORMp3TagSettings::sharedSettings().setTrackNumFmt(u"0x"_s);
        for (qsizetype i = 0; i < m_paths.size(); ++i) {
            ASSERT_EQ(loaded(i)->getter(u"track"_s), u"3/12"_s);
            ASSERT_TRUE(loaded(i)->setter(u"title"_s, u"Mine %1"_s.arg(i)));
            loaded(i)->setBTrackNumAuto(true);
            m_before << testsupport::nativeTagFields(m_paths.at(i)).value_or(QJsonObject());
        }
    }

    // Each file either shows, and holds on disk, its place in the list, or shows its values
    // from before the job with its disk left as it was.
    void expectWritten(const QList<bool>& written)
    {
        // The list needs one entry for each path. For {true, false, true} the tracks are expected
        // as 01/12, 3/12 and 03/12: the file left out takes the old value back, and the last one
        // keeps its planned place.
        for (qsizetype i = 0; i < m_paths.size(); ++i) {
            const QString newTrack = u"0%1/12"_s.arg(i + 1);
            EXPECT_EQ(loaded(i)->getter(u"track"_s), written.at(i) ? newTrack : u"3/12"_s) << i;
            // The user's title must survive in both cases, since taking the plan back must not
            // take the edit with it.
            EXPECT_EQ(loaded(i)->getter(u"title"_s), u"Mine %1"_s.arg(i)) << i;
            // Dirty and the automatic number go together: a written file loses both, an unwritten
            // one keeps both for a later save.
            EXPECT_EQ(loaded(i)->isDirty(), !written.at(i)) << i;
            EXPECT_EQ(loaded(i)->bTrackNumAuto(), !written.at(i)) << i;
            if (written.at(i))
                EXPECT_EQ(trackOnDisk(m_paths.at(i)), newTrack) << i;
            else
                EXPECT_EQ(testsupport::nativeFieldDifferences(
                              m_before.at(i), testsupport::nativeTagFields(m_paths.at(i)).value_or(QJsonObject())),
                          QString())
                    << i;
        }
    }

    QStringList m_paths;
    QList<QJsonObject> m_before;
};

TEST_F(SaveAllPlanTest, AReadOnlyFileTakesItsNumberBack)
{
    testsupport::setImmutable(m_paths.at(1), true);
    save(m_main.library->filteredItems(), true);
    testsupport::setImmutable(m_paths.at(1), false);

    ASSERT_EQ(m_prompter.asked.size(), 1);
    EXPECT_TRUE(m_prompter.asked.first().message.contains(u"b.mp3"_s))
        << m_prompter.asked.first().message.toStdString();
    expectWritten({true, false, true});
}

TEST_F(SaveAllPlanTest, ACancelledJobGivesEveryFileItsNumberBack)
{
    // Cancel is pressed while the job opens: its plan is made, but it writes no file.
    m_main.onMerge = [this] { m_worker.setBSaveCanceled(true); };
    save(m_main.library->filteredItems(), true);

    EXPECT_EQ(m_main.merges, 1);
    EXPECT_TRUE(m_main.notes.isEmpty());
    expectWritten({false, false, false});
}

TEST_F(SaveWorkerTest, TheFileInfoWindowFollowsTheFileItShows)
{
    const QString path = m_files.add(QStringLiteral("mp3-id3v24.mp3"));
    ASSERT_TRUE(m_main.load({path}));
    DQSummaryWndCtl summary;
    m_main.summary = &summary;
    // The window is filled before the edit, so the new title has to reach it later.
    summary.summaryViewCtl()->flushWithAudioFile(loaded(0));
    loaded(0)->setter(QStringLiteral("title"), QStringLiteral("Shown Title"));

    save({loaded(0)}, false);

    EXPECT_TRUE(summary.summaryViewCtl()->lblSummary()->text().startsWith(QStringLiteral("Shown Title\n")));
}

TEST_F(SaveWorkerTest, FolderChecksOfTheOptionsSheet)
{
    QTemporaryDir out;
    EXPECT_TRUE(m_worker.checkFolderAvalable(out.path(), true));
    // The folder does not exist, so the check fails and the user is told; the good folder above
    // asked nothing, which keeps the count at one.
    EXPECT_FALSE(m_worker.checkFolderAvalable(out.path() + QStringLiteral("/missing"), true));
    ASSERT_EQ(m_prompter.asked.size(), 1);
    EXPECT_EQ(m_prompter.asked.last().title, DQLocalizedString(QStringLiteral("NotWritablePath")));
    m_prompter.answers = {{1, false}};
    EXPECT_FALSE(m_worker.checkFolderAvalable(QString(), true));
    EXPECT_EQ(m_prompter.asked.last().message, QStringLiteral("You must specify an output path to Save to new place!"));
}

} // namespace

namespace {

TEST_F(SaveWorkerTest, TheOptionsSheetCountsTheFilesInWords)
{
    const QStringList paths{m_files.add(QStringLiteral("mp3-id3v24.mp3"), QStringLiteral("a.mp3")),
                            m_files.add(QStringLiteral("m4a-aac.m4a"), QStringLiteral("b.m4a"))};
    ASSERT_TRUE(m_main.load(paths));
    ASSERT_TRUE(loaded(0)->setter(QStringLiteral("title"), QStringLiteral("Changed")));
    m_worker.startWithItems(m_main.library->filteredItems(), true, true);
    EXPECT_EQ(m_worker.lblTopTip()->text(), QStringLiteral("Saving 2 files in the library (1 modified)"));
    m_worker.cancelDown();
}

TEST_F(SaveWorkerTest, TheFolderPanelOpensBesideTheFilesNotWhereTheProgramStarted)
{
    // A folder remembered from an earlier Save As could be offered instead, so it is removed.
    platform::UserDefaults::standard().removeObject(DQConfirmExportDefaultPathKey);
    const QString path = m_files.add(QStringLiteral("mp3-id3v24.mp3"), QStringLiteral("a.mp3"));
    ASSERT_TRUE(m_main.load({path}));
    m_worker.startWithItems(m_main.library->filteredItems(), true, true);
    // With the output field empty too, the folder of the loaded file is what remains as a start.
    m_worker.lblOutput()->clear();

    m_worker.browseDown();

    ASSERT_FALSE(m_prompter.folderPanelStarts.isEmpty());
    EXPECT_EQ(m_prompter.folderPanelStarts.last(), QFileInfo(path).absolutePath());
    m_worker.cancelDown();
}

} // namespace

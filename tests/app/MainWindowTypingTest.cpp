/*
 * Types into the album field over a selection of 1500 files and checks that a commit running in
 * steps still gives every file the final text. The fixture loads the copies, selects all rows and
 * focuses the field; each test then types and asserts that DQCommonValueCache is still writing,
 * since otherwise nothing would be in flight to test. One test lets the commit run out and undoes
 * it. The parameterized one interrupts it with a click or a save, then reads the result back from
 * the library and from disk. The cache is a shared object, so the step size set for these tests is
 * put back afterwards.
 */
#include "tests/app/MainWindowFixture.h"

#include "Editor/DQBaseTagsTransformer.h"
#include "Editor/DQCommonValueCache.h"
#include "Editor/DQEditorViewController.h"
#include "app/controls/DQMyTextField.h"
#include "engine/ZOREngineNotifications.h"
#include "library/DQConfirmExportWndCtl.h"
#include "platform/core/NotificationCenter.h"
#include "tests/common/NativeTags.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

using namespace Qt::Literals::StringLiterals;

// Enough files that a commit goes on in several steps of this many while the test types on.
constexpr int kFiles = 1500;
// 1500 files at 100 per step make 15 steps, so the commit is still going when the typing helper
// returns.
constexpr qsizetype kFilesPerStep = 100;

// A library of copies of one file, all selected with the keys, and the album field of the
// general panel with the keyboard's focus and its text selected: what a user has before typing
// a new album over many files.
class MainWindowTypingTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // Has to be set before the first key is typed, because the tests depend on a commit being
        // split.
        DQCommonValueCache::shared().setFilesWrittenPerStep(kFilesPerStep);
        QStringList paths;
        for (int i = 0; i < kFiles; ++i) {
            paths << u"%1/%2.mp3"_s.arg(dir.path()).arg(i, 4, 10, QLatin1Char('0'));
            ASSERT_TRUE(QFile::copy(testsupport::fixturePath(u"mp3-id3v24.mp3"_s), paths.last()));
            ASSERT_TRUE(QFile::setPermissions(paths.last(), QFile::ReadOwner | QFile::WriteOwner));
        }
        main->loadMediasWithPaths(paths, -1);
        ASSERT_TRUE(testsupport::spinUntil([&] { return main->libViewCtl()->aryItems().size() == kFiles; }, 120000));
        testsupport::spinFor(50);
        // Kept for the undo check. It must not be empty, or selecting the field's text would
        // select nothing and an undo to it would prove little.
        original = file(0)->getter(u"album"_s);
        ASSERT_FALSE(original.isEmpty());
        QTest::keyClick(main->libViewCtl()->tableView(), Qt::Key_A, Qt::ControlModifier);
        ASSERT_EQ(main->libViewCtl()->selectedCount(), kFiles);
        ASSERT_EQ(field()->text(), original);
        QTest::mouseClick(field(), Qt::LeftButton);
        // With the whole text selected, the first typed letter replaces the old album instead of
        // being added to it.
        field()->selectAll();
    }

    void TearDown() override
    {
        // Ends a commit that a failed test may have left half done, while the window and its files
        // still exist.
        DQCommonValueCache::shared().finishWrites();
        DQCommonValueCache::shared().setFilesWrittenPerStep(0);
        MainWindowFixture::TearDown();
    }

    // Looks the field up by object name on each call. EXPECT does not stop the test, so a missing
    // field is reported here and null is returned.
    DQMyTextField* field() const
    {
        auto* found = main->editViewCtl()->view()->findChild<DQMyTextField*>(u"album"_s);
        EXPECT_TRUE(found);
        return found;
    }

    // The albums the files hold, each counted once.
    QStringList albums() const
    {
        // Stays at one entry while all files agree, so comparing it with a one-item list checks
        // all 1500 files. A half-finished commit would show two entries.
        QStringList values;
        for (const ZORAudioFilePtr& file : main->libViewCtl()->aryItems()) {
            if (!values.contains(file->getter(u"album"_s)))
                values << file->getter(u"album"_s);
        }
        return values;
    }

    // The album a file holds on disk, read by another program.
    static QString albumOnDisk(const QString& path)
    {
        const std::optional<QJsonObject> fields = testsupport::nativeTagFields(path);
        if (!fields)
            return u"(unreadable)"_s;
        // Takes the first text of the first TALB frame. Qt's JSON getters give empty values for
        // missing parts, so a file without the frame yields an empty string, distinct from the
        // unreadable one.
        return fields->value(u"TALB"_s).toArray().at(0).toObject().value(u"text"_s).toArray().at(0).toString();
    }

    // Call it once a save has been requested. It waits for the save to end, then checks the
    // library in memory and samples rows 0, 750 and 1499 on disk, as reading every file back would
    // be slow.
    void expectSavedWith(const QString& album)
    {
        ASSERT_TRUE(testsupport::spinUntil([&] { return !main->confirmWndCtl()->isSaving(); }, 120000));
        testsupport::spinFor(50);
        EXPECT_EQ(main->getLibraryDirtyCount(), 0);
        EXPECT_EQ(albums(), QStringList{album});
        for (int row : {0, kFiles / 2, kFiles - 1})
            EXPECT_EQ(albumOnDisk(file(row)->filePath()), album) << row;
    }

    QTemporaryDir dir;
    QString original;
};

TEST_F(MainWindowTypingTest, LettersTypedQuicklyLandInEveryFileOnceAndUndoTakesThemBack)
{
    // Counts the status notifications per file. A file that turned dirty again for a later letter
    // would show 2 or more.
    QHash<const ZORAudioFile*, int> flips;
    const platform::ScopedObserver observer(DQAudioItemStatusChangeNotification, nullptr,
                                            [&](const platform::Notification& note) {
                                                for (const ZORAudioFilePtr& changed : statusChangedFiles(note))
                                                    ++flips[changed.get()];
                                            });

    QTest::keyClicks(field(), u"New"_s);
    ASSERT_TRUE(DQCommonValueCache::shared().isWriting()) << "the letters came faster than the commit's steps";
    // While the commit goes on, the panel already stands for what was typed.
    EXPECT_EQ(main->editViewCtl()->transformer()->getter(u"album"_s), u"New"_s);
    EXPECT_TRUE(main->editViewCtl()->transformer()->isDirtyWithKey(u"album"_s));
    // The S arrives while the commit of "New" is under way, and the short spin lets some steps run
    // before the T. Files may thus have been reached with different texts, yet all must end with
    // "Newst".
    QTest::keyClick(field(), Qt::Key_S);
    testsupport::spinFor(5);
    QTest::keyClick(field(), Qt::Key_T);

    ASSERT_TRUE(testsupport::spinUntil([&] { return !DQCommonValueCache::shared().isWriting(); }));
    testsupport::spinFor(300);
    EXPECT_EQ(field()->text(), u"Newst"_s);
    EXPECT_EQ(albums(), QStringList{u"Newst"_s});
    EXPECT_EQ(main->getLibraryDirtyCount(), kFiles);
    // Checked before the undo, since the observer is still listening and would count the files
    // turning clean again.
    EXPECT_EQ(flips.size(), kFiles);
    EXPECT_TRUE(std::all_of(flips.cbegin(), flips.cend(), [](int count) { return count == 1; }))
        << "each file turned dirty once";

    // A single undo must take back all five letters, not just the last one, and leave no file
    // dirty.
    QTest::keyClick(field(), Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(testsupport::spinUntil([&] { return !DQCommonValueCache::shared().isWriting(); }));
    testsupport::spinFor(300);
    EXPECT_EQ(field()->text(), original);
    EXPECT_EQ(albums(), QStringList{original});
    EXPECT_EQ(main->getLibraryDirtyCount(), 0);
    EXPECT_FALSE(main->editViewCtl()->transformer()->isDirtyWithKey(u"album"_s));
}

// What ends the commit early, while its steps are still under way.
struct InFlightCase {
    const char* name;
    // Runs while steps are pending and must leave none behind when it returns.
    std::function<void(MainWndController& main)> act;
    // GoogleTest finds this friend by argument lookup and prints the case's name instead of its
    // raw bytes.
    friend void PrintTo(const InFlightCase& c, std::ostream* out) { *out << c.name; }
};

class MainWindowTypingInFlightTest : public MainWindowTypingTest, public ::testing::WithParamInterface<InFlightCase> {};

TEST_P(MainWindowTypingInFlightTest, SavesWhatWasTyped)
{
    QTest::keyClicks(field(), u"Typed"_s);
    ASSERT_TRUE(DQCommonValueCache::shared().isWriting());

    GetParam().act(*main);
    // Checked without spinning the event loop: the action itself has to finish the commit, not
    // later steps.
    EXPECT_FALSE(DQCommonValueCache::shared().isWriting());
    EXPECT_EQ(albums(), QStringList{u"Typed"_s});
    // For the selection case this is the first save. The other two cases have already asked for
    // one from inside the action.
    main->saveToFileDown(main->widgets().saveAllTbItem);
    expectSavedWith(u"Typed"_s);
}

INSTANTIATE_TEST_SUITE_P(
    Commit, MainWindowTypingInFlightTest,
    ::testing::Values(InFlightCase{"SelectionOfOneFile",
                                   [](MainWndController& main) {
                                       // A plain click without modifiers on row 0 reduces the
                                       // selection from 1500 files to one. The typed album must
                                       // still reach the files that are no longer selected.
                                       QTest::mouseClick(
                                           main.libViewCtl()->tableView()->viewport(), Qt::LeftButton, {},
                                           main.libViewCtl()
                                               ->tableView()
                                               ->visualRect(main.libViewCtl()->tableView()->model()->index(0, 2))
                                               .center());
                                       ASSERT_EQ(main.libViewCtl()->selectedCount(), 1);
                                   }},
                      InFlightCase{"SaveAll",
                                   [](MainWndController& main) { main.saveToFileDown(main.widgets().saveAllTbItem); }},
                      InFlightCase{"SaveMenuItem",
                                   [](MainWndController& main) {
                                       // Brings the item's enabled state up to date first, because
                                       // a QAction that has been disabled ignores trigger().
                                       main.updateMenuStates();
                                       main.menuItem(u"saveToFileDown:"_s)->trigger();
                                   }}),
    [](const ::testing::TestParamInfo<InFlightCase>& info) { return std::string(info.param.name); });

} // namespace

/*
 * Drives the trusted folder pane from outside and checks three views of the same data: the pane's
 * own list, the bookmarks in the settings store, and the prompts raised on the way. The fixture
 * clears the store entry and the writable test first, because both outlive a single pane. Adding
 * is expected to reach the store at once, removal only at commit, and restoring happens when the
 * view is first asked for. The last, parameterised test feeds scripted answers to the
 * authorisation dialogue and compares the folders asked about with those granted.
 */
#include "DQUIKit/DQTrustedPathViewCtl.h"
#include "UIKitTestSupport.h"
#include "tests/common/LogCapture.h"
#include "tests/common/ScriptedPrompter.h"
#include "tests/common/TestSupport.h"
#include "platform/Bookmark/Bookmark.h"
#include "platform/core/UserDefaults.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>

#include <thread>

namespace {

using testsupport::ScriptedPrompter;

platform::UserDefaults& defaults()
{
    return platform::UserDefaults::standard();
}

// The folders the store names, in stored order.
QStringList storedPaths()
{
    QStringList paths;
    for (const QVariant& item : defaults().objectForKey(BookmarksKey).toList()) {
        bool stale = false;
        // A bookmark that cannot be resolved becomes "?", so it keeps its place and spoils the
        // comparison instead of vanishing from it.
        paths << platform::Bookmark::resolve(item.toByteArray(), &stale).value_or(QStringLiteral("?"));
    }
    return paths;
}

QStringList itemPaths(const DQTrustedPathViewCtl& pane)
{
    QStringList paths;
    for (const QUrl& url : pane.items())
        paths << url.toLocalFile();
    return paths;
}

class TrustedPathViewCtlTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so folder names such as "a" can be reused
    // without meeting leftovers.
    QTemporaryDir root;

    void SetUp() override
    {
        // The store is shared by the whole process, so a bookmark left by an earlier test would
        // otherwise be restored into this one's pane.
        defaults().removeObject(BookmarksKey);
        DQTrustedPathViewCtl::setFolderWritableTest(nullptr);
    }
    // A test may install a lambda that refers to its own locals, so it must be dropped before the
    // next test can call it.
    void TearDown() override { DQTrustedPathViewCtl::setFolderWritableTest(nullptr); }

    // Creates the folder if needed and returns its full path; calling it for a folder that already
    // exists is harmless.
    QString folder(const QString& name)
    {
        const QString path = root.filePath(name);
        QDir().mkpath(path);
        return path;
    }
};

TEST_F(TrustedPathViewCtlTest, PaneAnswersItsIdentifierLabelAndImage)
{
    DQTrustedPathViewCtl pane;
    EXPECT_EQ(pane.identifier(), QStringLiteral("TrustedViewController"));
    EXPECT_EQ(pane.toolbarItemLabel(), QStringLiteral("Trusted Paths"));
    EXPECT_FALSE(pane.toolbarItemImage().isNull());
    EXPECT_EQ(DQTrustedPathViewCtl::sharedInstance(), &pane);
    EXPECT_TRUE(pane.commitEditing());
}

TEST_F(TrustedPathViewCtlTest, SharedInstanceIsTheNewestPaneAndNullWhenItIsGone)
{
    {
        // Locals are destroyed in reverse order, so the second pane goes first and the shared
        // pointer must still end up null once both are gone.
        DQTrustedPathViewCtl first;
        DQTrustedPathViewCtl second;
        EXPECT_EQ(DQTrustedPathViewCtl::sharedInstance(), &second);
    }
    EXPECT_EQ(DQTrustedPathViewCtl::sharedInstance(), nullptr);
}

TEST_F(TrustedPathViewCtlTest, AddingAFolderTwiceStoresOneBookmarkAndLogsTheRepeat)
{
    const QString a = folder(QStringLiteral("a"));
    DQTrustedPathViewCtl pane;
    LogCapture log;
    pane.addToBookmarkWithPath(a);
    // The trailing slash makes the text differ while the folder stays the same, so comparing raw
    // strings would store a second entry.
    pane.addToBookmarkWithPath(a + QStringLiteral("/"));
    EXPECT_EQ(itemPaths(pane), QStringList{a});
    EXPECT_EQ(storedPaths(), QStringList{a});
    EXPECT_EQ(log.lines().count(QStringLiteral("已经存在")), 1);
    EXPECT_EQ(pane.rowCount(), 1);
    EXPECT_EQ(pane.data(pane.index(0, 0)).toString(), a);
}

TEST_F(TrustedPathViewCtlTest, AddingAMissingPathChangesNothing)
{
    DQTrustedPathViewCtl pane;
    pane.addToBookmarkWithPath(root.filePath(QStringLiteral("missing")));
    EXPECT_TRUE(pane.items().isEmpty());
    // Stricter than an empty list: a failed addition must not create the key at all.
    EXPECT_FALSE(defaults().hasStoredValue(BookmarksKey));
}

TEST_F(TrustedPathViewCtlTest, AStoreThatIsNotAListCountsAsEmpty)
{
    defaults().setString(BookmarksKey, QStringLiteral("not a list"));
    const QString d = folder(QStringLiteral("d"));
    DQTrustedPathViewCtl pane;
    // Asking for the view triggers the restore, which here meets a string where a list is expected
    // and must yield zero rows.
    EXPECT_EQ(pane.view()->findChild<QTableView*>()->model()->rowCount(), 0);
    pane.addToBookmarkWithPath(d);
    EXPECT_EQ(storedPaths(), QStringList{d});
}

TEST_F(TrustedPathViewCtlTest, LoadingTheViewRestoresValidBookmarksOnceEach)
{
    const QString a = folder(QStringLiteral("a"));
    const QString b = folder(QStringLiteral("b"));
    const QString gone = folder(QStringLiteral("gone"));
    const QString replaced = folder(QStringLiteral("replaced"));
    const QByteArray bmA = platform::Bookmark::dataForPath(a);
    const QByteArray bmGone = platform::Bookmark::dataForPath(gone);
    const QByteArray bmReplaced = platform::Bookmark::dataForPath(replaced);
    // The bookmark was taken while the folder existed, so it is well formed but now leads nowhere.
    QDir(gone).removeRecursively();
    // Made anew, the folder is another file under the same path: its bookmark is stale.
    ASSERT_TRUE(QDir(root.path()).rename(QStringLiteral("replaced"), QStringLiteral("replaced-old")));
    folder(QStringLiteral("replaced"));
    // Six entries: a, b, a again, a string that is no bookmark, a deleted folder and a stale one.
    // Only the first two should survive.
    defaults().setObject(BookmarksKey, QVariantList{bmA, platform::Bookmark::dataForPath(b), bmA, QStringLiteral("x"),
                                                     bmGone, bmReplaced});

    DQTrustedPathViewCtl pane;
    EXPECT_TRUE(pane.items().isEmpty()) << "nothing is restored before the view loads";
    LogCapture log;
    // This call does the restoring, so the log capture has to be in place before it.
    QWidget* view = pane.view();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(itemPaths(pane), (QStringList{a, b}));
    EXPECT_EQ(log.lines().count(QStringLiteral("已经存在")), 1);
    EXPECT_EQ(log.lines().count(QStringLiteral("--- ") + a), 1);
    EXPECT_EQ(pane.tableView()->model()->rowCount(), 2);
    EXPECT_EQ(defaults().objectForKey(BookmarksKey).toList().size(), 6) << "restoring leaves the store alone";

    EXPECT_TRUE(pane.commitEditing());
    // Commit rewrites the store from the list, shrinking the six entries to two.
    EXPECT_EQ(storedPaths(), (QStringList{a, b}));
}

TEST_F(TrustedPathViewCtlTest, RemovingTouchesTheStoreOnlyAtCommit)
{
    const QString a = folder(QStringLiteral("a"));
    const QString b = folder(QStringLiteral("b"));
    DQTrustedPathViewCtl pane;
    pane.view();
    pane.addToBookmarkWithPath(a);
    pane.addToBookmarkWithPath(b);
    // Row 0 is a, the first folder added; the removal acts on this selection.
    pane.tableView()->selectRow(0);
    pane.removeFolderDown();
    EXPECT_EQ(itemPaths(pane), QStringList{b});
    EXPECT_EQ(storedPaths(), (QStringList{a, b}));
    pane.commitEditing();
    EXPECT_EQ(storedPaths(), QStringList{b});
}

TEST_F(TrustedPathViewCtlTest, TheAddButtonAddsEveryChosenFolder)
{
    const QString a = folder(QStringLiteral("a"));
    const QString b = folder(QStringLiteral("b"));
    ScriptedPrompter prompter;
    prompter.foldersToChoose = {a, b};
    DQTrustedPathViewCtl pane;
    pane.view();
    pane.addFolderDown();
    EXPECT_EQ(itemPaths(pane), (QStringList{a, b}));
    EXPECT_EQ(storedPaths(), (QStringList{a, b}));
}

TEST_F(TrustedPathViewCtlTest, AnAdditionFromAWorkerIsMadeOnTheMainThread)
{
    const QString a = folder(QStringLiteral("a"));
    DQTrustedPathViewCtl pane;
    pane.view();
    std::thread worker([&] { pane.addToBookmarkWithPath(a); });
    worker.join();
    // The worker has finished but this thread has not yet waited on anything, so an addition made
    // directly by the worker would already show here.
    EXPECT_TRUE(pane.items().isEmpty()) << "the worker must not touch the list";
    ASSERT_TRUE(testsupport::spinUntil([&] { return pane.items().size() == 1; }));
    EXPECT_EQ(storedPaths(), QStringList{a});
}

// The second half of the restart test: run in a process of its own by the first half,
// so nothing may touch the settings store before the parent's store is in place.
TEST(ChildProcess_TrustedPathRestart, Restores)
{
    const QByteArray store = qgetenv("ORRELBY_PARENT_DEFAULTS");
    // In an ordinary run of the whole suite the variable is unset and the test steps aside.
    if (store.isEmpty())
        GTEST_SKIP() << "run by RestoresInANewProcess";
    const QString own = platform::UserDefaults::standardStorePath();
    QDir().mkpath(QFileInfo(own).path());
    // QFile::copy refuses to overwrite an existing file and does not create directories, hence
    // this removal and the mkpath before it.
    QFile::remove(own);
    ASSERT_TRUE(QFile::copy(QString::fromLocal8Bit(store), own));
    platform::UserDefaults::standard().synchronize();
    DQTrustedPathViewCtl pane;
    pane.view();
    EXPECT_EQ(itemPaths(pane).join(QLatin1Char('|')), QString::fromLocal8Bit(qgetenv("ORRELBY_EXPECTED_FOLDERS")));
}

TEST_F(TrustedPathViewCtlTest, RestoresInANewProcess)
{
    const QString a = folder(QStringLiteral("a"));
    const QString b = folder(QStringLiteral("b"));
    {
        // No view is loaded and nothing is committed, so the two additions alone must get the
        // bookmarks into the store file that the child copies.
        DQTrustedPathViewCtl pane;
        pane.addToBookmarkWithPath(a);
        pane.addToBookmarkWithPath(b);
    }
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ORRELBY_PARENT_DEFAULTS"), platform::UserDefaults::standardStorePath());
    env.insert(QStringLiteral("ORRELBY_EXPECTED_FOLDERS"), a + QLatin1Char('|') + b);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=ChildProcess_TrustedPathRestart.Restores")});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QByteArray output = child.readAllStandardOutput();
    EXPECT_EQ(child.exitCode(), 0) << output.constData();
    // Exit code 0 is not enough, since a skipped test also gives it; a skip would report 0 tests
    // passed.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.constData();
}

// One authorisation scenario: the first fields set up files and answers, the last three state the
// expected result.
struct AuthorizeCase {
    // Becomes part of the test's name, so it must be unique and use only letters, digits and
    // underscores.
    const char* name;
    int folders;
    int fileCount; // file i lies in folder i % folders
    bool writable;
    // Index into the warning's buttons: 0 is Authorize, 1 is Cancel.
    int warningAnswer;
    int confirmedPanels; // panels answered before one is cancelled; -1 answers them all
    bool expected;
    // Files quoted in the warning, one for each folder asked about; 0 means that no warning
    // appears.
    int namedFiles;
    int panels;
};

class TryToAuthorizeTest : public TrustedPathViewCtlTest, public ::testing::WithParamInterface<AuthorizeCase> {};

// Runs one scenario: builds the folders, scripts the answers, makes the call, then checks the
// warning text, the panels' starting folders and the resulting list.
TEST_P(TryToAuthorizeTest, AsksForTheUnwritableFoldersOnly)
{
    const AuthorizeCase& c = GetParam();
    DQTrustedPathViewCtl::setFolderWritableTest([&](const QString&) { return c.writable; });
    QStringList files;
    QStringList grants;
    for (int f = 0; f < c.folders; ++f) {
        folder(QStringLiteral("src%1").arg(f));
        // The folder granted differs from the source folder, so the final check shows that the
        // pane keeps what the panel returned, not what it was opened on.
        grants << folder(QStringLiteral("grant%1").arg(f));
    }
    for (int i = 0; i < c.fileCount; ++i)
        files << root.filePath(QStringLiteral("src%1/song%2.mp3").arg(i % c.folders).arg(i));
    ScriptedPrompter prompter;
    prompter.answer.button = c.warningAnswer;
    for (int i = 0; i < c.folders; ++i) {
        // With confirmedPanels 1, panel 0 returns grant0 and later ones return nullopt, meaning
        // cancelled. With -1 each panel is answered.
        if (c.confirmedPanels >= 0 && i >= c.confirmedPanels)
            prompter.folderAnswers.push_back(std::nullopt);
        else
            prompter.folderAnswers.push_back(grants.at(i));
    }
    DQTrustedPathViewCtl pane;

    // The call is static and takes no pane, yet its grants are expected in the pane created just
    // above, so that pane must exist first.
    EXPECT_EQ(DQTrustedPathViewCtl::tryToAuthorizeFoldeWithFileList(files), c.expected);
    if (c.namedFiles == 0) {
        EXPECT_TRUE(prompter.asked.isEmpty());
    } else {
        ASSERT_EQ(prompter.asked.size(), 1);
        const auto& warning = prompter.asked.first();
        EXPECT_EQ(warning.message, QStringLiteral("Warning!"));
        EXPECT_EQ(warning.buttons, (QStringList{QStringLiteral("Authorize"), QStringLiteral("Cancel")}));
        QString named;
        // The first files lie in different folders, so file f stands for folder f. With ten files
        // in three folders, songs 0, 1 and 2 are named and songs 3 to 9 are not, as their folders
        // are already covered.
        for (int f = 0; f < c.namedFiles; ++f)
            named += QStringLiteral("\"%1\"\n").arg(files.at(f));
        EXPECT_EQ(warning.informative,
                  QStringLiteral("The origin folder of output file: \n%1 is not accessable by the app,Please authorize it")
                      .arg(named));
    }
    // Fatal on mismatch, because the loop below indexes the list up to this count.
    ASSERT_EQ(prompter.folderPanelStarts.size(), c.panels);
    for (int i = 0; i < c.panels; ++i)
        EXPECT_EQ(prompter.folderPanelStarts.at(i), root.filePath(QStringLiteral("src%1").arg(i)));
    // A cancelled panel is opened but grants nothing: in SecondPanelCancelled two panels open and
    // one folder is stored, and that earlier grant is kept although the call returns false.
    const int stored = c.confirmedPanels < 0 ? c.panels : c.confirmedPanels;
    EXPECT_EQ(itemPaths(pane), grants.mid(0, c.namedFiles == 0 ? 0 : stored));
}

// The cases cover grouping by folder, the limit of five folders per request, no prompt when all is
// writable, and cancelling at the warning or midway through the panels.
INSTANTIATE_TEST_SUITE_P(Cases, TryToAuthorizeTest,
                         ::testing::Values(AuthorizeCase{"TenFilesInThreeFolders", 3, 10, false, 0, -1, true, 3, 3},
                                           AuthorizeCase{"SevenFoldersAskFive", 7, 7, false, 0, -1, true, 5, 5},
                                           AuthorizeCase{"AllWritable", 3, 6, true, 0, -1, true, 0, 0},
                                           AuthorizeCase{"AlertCancelled", 2, 2, false, 1, -1, false, 2, 0},
                                           AuthorizeCase{"SecondPanelCancelled", 3, 3, false, 0, 1, false, 3, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

/*
 * Runs application starts inside the test process by calling the delegate's two launch steps in
 * order, then checks the menus, panes, library, prompts and opened addresses that result. Some of
 * the launch and file handling finishes only after the call returns, so the tests wait with
 * spinUntil before they read such results. Defaults, handlers, hooks and the environment belong to
 * the whole process, so a test that installs a handler or hook takes it out again. The last tests
 * leave the delegate aside and check how a second start passes its arguments to a running one.
 */
#include "app/DQSingleInstance.h"
#include "app/MacAppHelper.h"
#include "app/MainWndController.h"
#include "app/OrrelbyAppDelegate.h"
#include "app/PreferencesWindowController.h"

#include "DQInterfaceConfig/DQInterfaceConfig.h"
#include "DQUIKit/DQTrustedPathViewCtl.h"
#include "engine/ZORMp3TagSettings.h"
#include "engine/save/ZORSafeSave.h"
#include "library/DQLibraryViewController.h"
#include "platform/Analytics/Analytics.h"
#include "platform/Bundle/Bundle.h"
#include "platform/Workspace/Workspace.h"
#include "platform/core/UserDefaults.h"
#include "tests/common/ScriptedPrompter.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QMenu>

#include <QAction>
#include <QDialog>
#include <QToolBar>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QUuid>

#include <thread>

#include <taglib/fileref.h>
#include <taglib/tag.h>
#include <taglib/tiostream.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Each start begins where a fresh process would: no bridge installed and no event recorded,
// whatever the tests before it left behind.
class AppDelegateTest : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }

    // Called on both sides of a test because launches elsewhere in this process, such as those of
    // LaunchedDelegateTest, install a bridge and do not remove it.
    static void reset()
    {
        DQInterfaceConfig::setBridge(nullptr);
        platform::Analytics::sharedInstance().clearRecordedEvents();
    }
};

TEST_F(AppDelegateTest, StartsInItsDocumentedOrder)
{
    // A known start value of 5 makes the expected 6 exact. The constructor alone does the
    // counting, before either launch step has run.
    platform::UserDefaults::standard().setInteger(AppStartUpTimesKey, 5);
    OrrelbyAppDelegate delegate;
    EXPECT_EQ(platform::UserDefaults::standard().integerForKey(AppStartUpTimesKey), 6);
    // Without this check the bridge found after the first launch step could be one left over from
    // before it.
    EXPECT_EQ(DQInterfaceConfig::getBridge(), nullptr);
    delegate.applicationWillFinishLaunching();
    ASSERT_NE(DQInterfaceConfig::getBridge(), nullptr) << "the bridge comes before the first event";
    EXPECT_EQ(MainWndController::sharedMainWndController(), nullptr);
    // The main window controller comes into being in this second step: the shared pointer is still
    // null just before it and equals the delegate's own controller just after.
    delegate.applicationDidFinishLaunching();
    EXPECT_EQ(MainWndController::sharedMainWndController(), delegate.mainWndCtl());
    EXPECT_EQ(delegate.window(), delegate.mainWndCtl()->window());

    // The settings singleton, first made now, reads the registered defaults.
    EXPECT_TRUE(ZORMp3TagSettings::sharedSettings().stripID3V1InFlacFile());

    QStringList names;
    for (const platform::Analytics::Event& event : platform::Analytics::sharedInstance().recordedEvents())
        names << event.name;
    // Comparing the whole list catches a missing event, an extra one and a wrong order at once.
    EXPECT_EQ(names, (QStringList{u"AppUIDirection"_s, u"appStartUp"_s}));
    // The last event is appStartUp. It carries no property set at all, which is different from
    // carrying an empty one.
    EXPECT_FALSE(platform::Analytics::sharedInstance().recordedEvents().last().properties.has_value());
    // Reporting may begin after the launch step has returned, hence the wait. The direct call that
    // follows is then a repeat and has to be tolerated.
    ASSERT_TRUE(testsupport::spinUntil([&] { return delegate.usageReportingStarted(); }));
    delegate.startUsageReporting();

    // The trusted folders are restored at every launch.
    ASSERT_NE(delegate.trustedPathViewCtl(), nullptr);
    EXPECT_TRUE(delegate.trustedPathViewCtl()->isViewLoaded());
    EXPECT_EQ(DQTrustedPathViewCtl::sharedInstance(), delegate.trustedPathViewCtl());
    // Pane 2 is Trusted Paths, counting from 0 in the list below. Launch loads it while pane 0
    // stays selected, so loading a pane must not switch to it.
    EXPECT_TRUE(delegate.preferWndCtl()->isPaneLoaded(2));
    EXPECT_EQ(delegate.preferWndCtl()->selectedIndex(), 0);
    QStringList panes;
    // The toolbar's actions stand in pane order, so a position in this list is the index that
    // isPaneLoaded and selectedIndex use. Moving a pane changes those indexes too.
    for (QAction* pane : delegate.preferWndCtl()->window()->findChild<QToolBar*>()->actions()) {
        EXPECT_TRUE(pane->isEnabled()) << pane->text().toStdString();
        panes << pane->text();
    }
    EXPECT_EQ(panes,
              (QStringList{u"General"_s, u"Cloud Services"_s, u"Trusted Paths"_s, u"Custom Lists"_s, u"Tags Map"_s}));
    // The menu item, beside the toolbar item of the same command.
    QAction* preferences = nullptr;
    // Items are matched by object name, not by their visible text. The loops run to the end, so
    // with several matches the last one found is kept.
    for (QMenu* menu : delegate.window()->findChildren<QMenu*>())
        for (QAction* item : menu->actions())
            if (item->objectName() == QLatin1String("preferencesClicked:"))
                preferences = item;
    ASSERT_NE(preferences, nullptr);
    EXPECT_EQ(preferences->shortcut(), QKeySequence(QKeySequence::Preferences));
    preferences->trigger();
    EXPECT_TRUE(delegate.preferWndCtl()->window()->isVisible());
    delegate.preferWndCtl()->window()->close();

    // The application items get their texts after launch has returned. Only the quit item is
    // waited for; the other three are read at once and so must be set no later than it.
    ASSERT_TRUE(
        testsupport::spinUntil([&] { return delegate.appHelper()->quitMenuItem()->text() == u"Quit Orrelby"_s; }));
    EXPECT_EQ(delegate.appHelper()->aboutMenuItem()->text(), QStringLiteral("About Orrelby"));
    EXPECT_EQ(delegate.appHelper()->hideMenuItem()->text(), QStringLiteral("Hide Orrelby"));
    EXPECT_EQ(delegate.appHelper()->helpMenuItem()->text(), QStringLiteral("Orrelby Help"));
}

TEST_F(AppDelegateTest, TellsAtStartOfAFileAStoppedSaveCouldNotBePutBack)
{
    const QTemporaryDir state;
    const QByteArray savedState = qgetenv("XDG_STATE_HOME");
    // The state folder is redirected before the save, so that the stopped save and the start after
    // it work on the same temporary state and leave the user's own alone.
    qputenv("XDG_STATE_HOME", QFile::encodeName(state.path()));
    const testsupport::FixtureCopy copy(QStringLiteral("wav-id3.wav"));
    // The save stops right after its journal, as a killed one would; another program then
    // edits the file.
    ZORSafeSave::setStageHook([](ZORSafeSave::Stage stage, int) { return stage != ZORSafeSave::Stage::JournalSynced; });
    const auto write = [](TagLib::IOStream* stream, DQError*) {
        TagLib::FileRef file(stream);
        file.tag()->setComment(TagLib::String(std::string(30000, 'c')));
        return file.save();
    };
    DQError error;
    EXPECT_FALSE(ZORSafeSave::save(copy.path(), std::nullopt, write, &error,
                                   {ZORSafeSave::readSignature, {}, 40000, std::chrono::seconds(20), std::nullopt}));
    // The hook is static and would stop later saves in this process at the same stage.
    ZORSafeSave::setStageHook({});
    {
        // The block closes the file before the delegate starts. Writing 22 bytes at 100 before the
        // end keeps the file's length and changes only its content, so the edit cannot be noticed
        // by size alone.
        QFile file(copy.path());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.seek(file.size() - 100));
        ASSERT_EQ(file.write("another program's edit"), 22);
    }

    // Must exist before the launch, because the warning is raised during the start and is recorded
    // here.
    testsupport::ScriptedPrompter prompter;
    OrrelbyAppDelegate delegate;
    delegate.applicationWillFinishLaunching();
    delegate.applicationDidFinishLaunching();
    // The outcome is kept in a variable and asserted only after the environment is restored, since
    // a failing ASSERT leaves the test at once.
    const bool told = testsupport::spinUntil([&] { return !prompter.asked.isEmpty(); });
    // A variable that was unset comes back as an empty one, which the XDG rules treat alike.
    qputenv("XDG_STATE_HOME", savedState);
    ASSERT_TRUE(told);
    EXPECT_EQ(prompter.asked.first().style, DQPromptRequest::Warning);
    EXPECT_TRUE(prompter.asked.first().informative.contains(copy.path())) << prompter.asked.first().informative.toStdString();
    EXPECT_EQ(prompter.asked.size(), 1);
}

TEST_F(AppDelegateTest, LaunchCounterReadsNonNumbersAsZero)
{
    // Two cases lead to 0: a stored string that holds no number, and no stored value at all.
    platform::UserDefaults::standard().setString(AppStartUpTimesKey, QStringLiteral("abc"));
    EXPECT_EQ(MacAppHelper::startupTimes(), 0);
    platform::UserDefaults::standard().removeObject(AppStartUpTimesKey);
    EXPECT_EQ(MacAppHelper::startupTimes(), 0);
}

class LaunchedDelegateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        delegate.applicationWillFinishLaunching();
        delegate.applicationDidFinishLaunching();
        delegate.setOpenPanel([this](const QString& folder, std::function<void(const QString&)> done) {
            panelFolders << folder;
            done(chosen);
        });
    }

    // Returns the live list by reference, so each call inside a spinUntil condition sees the
    // current content.
    const DQLibraryList::FileList& library() const { return delegate.mainWndCtl()->libViewCtl()->aryItems(); }

    OrrelbyAppDelegate delegate;
    QStringList panelFolders;
    QString chosen;
};

TEST_F(LaunchedDelegateTest, CommandLineFilesAreAppendedInOrder)
{
    testsupport::FixtureCopy first(QStringLiteral("mp3-id3v24.mp3"));
    testsupport::FixtureCopy second(QStringLiteral("flac.flac"));
    // One argument is a plain path and the other a file URL. Both forms must end up as local
    // paths, in the order given.
    delegate.openArguments({first.path(), QUrl::fromLocalFile(second.path()).toString()});
    EXPECT_TRUE(library().isEmpty()) << "files are handed over 0.1 s later";
    ASSERT_TRUE(testsupport::spinUntil([&] { return library().size() == 2; }));
    EXPECT_EQ(library().at(0)->filePath(), first.path());
    EXPECT_EQ(library().at(1)->filePath(), second.path());
}

TEST_F(LaunchedDelegateTest, URLPathOnlyChoosesWhereThePanelStarts)
{
    testsupport::FixtureCopy file(QStringLiteral("mp3-id3v24.mp3"), QStringLiteral("x y.mp3"));
    // The panel's answer is what enters the library. Here it equals the path in the URL, and the
    // space in the name makes the path depend on correct decoding.
    chosen = file.path();
    QUrl url(QStringLiteral("orrelby://open"));
    // Percent encoding turns the space into %20 and each slash into %2F, so the whole path travels
    // as one query value.
    url.setQuery(QStringLiteral("path=") + QString::fromLatin1(QUrl::toPercentEncoding(file.path())));
    delegate.openArguments({url.toString(QUrl::FullyEncoded)});
    ASSERT_TRUE(testsupport::spinUntil([&] { return library().size() == 1; }));
    // The panel starts in the folder that contains the file, not at the file itself.
    EXPECT_EQ(panelFolders, QStringList{QFileInfo(file.path()).path()});
    EXPECT_EQ(library().first()->filePath(), file.path());
    // A file picked in the panel is also added to the trusted paths.
    EXPECT_TRUE(delegate.trustedPathViewCtl()->items().contains(QUrl::fromLocalFile(file.path())));
}

TEST_F(LaunchedDelegateTest, URLWithoutPathOrCancelledPanelChangesNothing)
{
    // An empty path and a missing one open no panel. The third URL decodes to /tmp/a, so the panel
    // opens in /tmp, and the chosen path is still empty, which cancels it.
    delegate.openArguments({QStringLiteral("orrelby://open?path=")});
    delegate.openArguments({QStringLiteral("orrelby://open")});
    delegate.openArguments({QStringLiteral("orrelby://open?path=%2Ftmp%2Fa")});
    // Waits well beyond the 0.1 s hand-over delay, so that a late panel or file would still be
    // seen.
    testsupport::spinFor(400);
    EXPECT_EQ(panelFolders, QStringList{QStringLiteral("/tmp")});
    EXPECT_TRUE(library().isEmpty()) << "the panel was cancelled";
}

TEST_F(LaunchedDelegateTest, QuitFromTheMenuAsksOnceAndEndsTheLoopNormally)
{
    testsupport::ScriptedPrompter prompter;
    std::vector<int> exits;
    // Records the status in place of a real exit, which would end the test process.
    MainWndController::setExitHandler([&exits](int status) { exits.push_back(status); });
    int quits = 0;
    delegate.setQuitHandler([&quits] { ++quits; });
    testsupport::FixtureCopy file(QStringLiteral("mp3-id3v24.mp3"));
    delegate.mainWndCtl()->loadMediasWithPaths({file.path()}, -1);
    ASSERT_TRUE(testsupport::spinUntil([&] { return library().size() == 1; }));
    // The changed title is what makes quitting ask a question.
    ASSERT_TRUE(library().first()->setter(QStringLiteral("title"), QStringLiteral("Unsaved")));

    // Button 1 cancels the quit and button 0 lets it go on. Each attempt asks once, which makes
    // two questions in all.
    prompter.answer.button = 1;
    delegate.appHelper()->quitMenuItem()->trigger();
    EXPECT_EQ(quits, 0) << "Cancel keeps the application running";

    prompter.answer.button = 0;
    delegate.appHelper()->quitMenuItem()->trigger();
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(prompter.asked.size(), 2);
    // The windows then close without a second question and without the close box's exit.
    EXPECT_TRUE(delegate.mainWndCtl()->windowShouldClose());
    // Still two: the quit that was agreed to has settled the question for the closing windows.
    EXPECT_EQ(prompter.asked.size(), 2);
    EXPECT_TRUE(exits.empty());
    EXPECT_EQ(delegate.appHelper()->quitMenuItem()->shortcut(), QKeySequence(QKeySequence::Quit));
    // The handler refers to the local vector, so it must be gone before the test returns.
    MainWndController::setExitHandler(nullptr);
}

TEST_F(LaunchedDelegateTest, AboutShowsTheNameVersionAndBuild)
{
    testsupport::ScriptedPrompter prompter;
    delegate.appHelper()->aboutMenuItem()->trigger();
    ASSERT_EQ(prompter.asked.size(), 1);
    const DQPromptRequest& about = prompter.asked.first();
    EXPECT_EQ(about.message, QStringLiteral("Orrelby"));
    const platform::Bundle& bundle = platform::Bundle::mainBundle();
    // Version and build are read from the same bundle that the application uses, so a new release
    // needs no change here. The two ASSERTs keep an empty value from matching an equally empty
    // text.
    const QString version = bundle.objectForInfoDictionaryKey(platform::BundleShortVersionKey).toString();
    const QString build = bundle.objectForInfoDictionaryKey(platform::BundleVersionKey).toString();
    ASSERT_FALSE(version.isEmpty());
    ASSERT_FALSE(build.isEmpty());
    EXPECT_EQ(about.informative, QStringLiteral("Version %1 (build %2)").arg(version, build));
}

TEST_F(LaunchedDelegateTest, HelpAndWebsiteOpenTheSetAddressOrSayNoneIsSet)
{
    testsupport::ScriptedPrompter prompter;
    QList<QUrl> opened;
    // Returning true reports the address as opened, so no browser starts.
    platform::Workspace::setUrlHandler([&opened](const QUrl& url) {
        opened << url;
        return true;
    });
    // Removes any address left in the defaults, so that the first request meets the case with none
    // set.
    platform::UserDefaults::standard().removeObject(QStringLiteral("DQWebSiteURLKey"));
    delegate.appHelper()->helpMenuItem()->trigger();
    ASSERT_EQ(prompter.asked.size(), 1);
    EXPECT_TRUE(prompter.asked.first().message.contains(QStringLiteral("No web address is set")));
    EXPECT_TRUE(opened.isEmpty());

    platform::UserDefaults::standard().setString(QStringLiteral("DQWebSiteURLKey"), QStringLiteral("https://example.org"));
    delegate.appHelper()->helpMenuItem()->trigger();
    delegate.appHelper()->websiteDown();
    // Help appends its fixed path to the stored address, while the website command opens the
    // stored address unchanged.
    EXPECT_EQ(opened, (QList<QUrl>{QUrl(QStringLiteral("https://example.org/index.php/user-guide/orrelby-guide/")),
                                   QUrl(QStringLiteral("https://example.org"))}));
    EXPECT_EQ(prompter.asked.size(), 1);
    // The handler refers to the local list, so it is taken out before that list goes.
    platform::Workspace::setUrlHandler(nullptr);
    platform::UserDefaults::standard().removeObject(QStringLiteral("DQWebSiteURLKey"));
}

TEST(SingleInstanceTest, SecondStartHandsItsArgumentsOver)
{
    // A random name keeps the test away from a running application and from other test runs.
    const QString name = QStringLiteral("orrelby-test-") + QUuid::createUuid().toString(QUuid::Id128);
    DQSingleInstance running(name);
    ASSERT_TRUE(running.listen());
    QSignalSpy received(&running, &DQSingleInstance::argumentsReceived);
    bool forwarded = false;
    // The second start runs on its own thread, so that this one is free to process events and
    // receive the arguments meanwhile.
    std::thread second([&] {
        DQSingleInstance other(name);
        forwarded = other.forwardToRunningInstance({QStringLiteral("/music/a b.mp3"), QStringLiteral("orrelby://open?path=x")});
    });
    ASSERT_TRUE(testsupport::spinUntil([&] { return received.size() == 1; }));
    second.join();
    // Read only after the join, which makes the other thread's write to this plain bool visible
    // here.
    EXPECT_TRUE(forwarded);
    EXPECT_EQ(received.first().first().toStringList(), (QStringList{u"/music/a b.mp3"_s, u"orrelby://open?path=x"_s}));
}

TEST(SingleInstanceTest, FirstStartFindsNoOneToHandOverTo)
{
    DQSingleInstance first(QStringLiteral("orrelby-test-") + QUuid::createUuid().toString(QUuid::Id128));
    // This is the order of a real first start: try to hand over, find no one, then listen. The
    // failed attempt must leave the name free for listening.
    EXPECT_FALSE(first.forwardToRunningInstance({QStringLiteral("/a.mp3")}, 200));
    EXPECT_TRUE(first.listen());
}

} // namespace

namespace {

// The channel name depends on the user id and the display alone. Equal inputs give equal names,
// and a change in either gives another name.
TEST(SingleInstanceTest, OneChannelPerUserAndDisplay)
{
    const QString first = DQSingleInstance::serverNameFor(1000, QStringLiteral(":0"));
    EXPECT_EQ(first, DQSingleInstance::serverNameFor(1000, QStringLiteral(":0")));
    EXPECT_NE(first, DQSingleInstance::serverNameFor(1000, QStringLiteral(":1")));
    EXPECT_NE(first, DQSingleInstance::serverNameFor(1001, QStringLiteral(":0")));
    EXPECT_NE(first, DQSingleInstance::serverNameFor(1000, QString()));
    // With no display the name ends after the user id, with no trailing separator.
    EXPECT_EQ(DQSingleInstance::serverNameFor(1000, QString()), QStringLiteral("Orrelby-1000"));
    EXPECT_FALSE(DQSingleInstance::serverNameFor(1000, QStringLiteral("host/x:10.0")).contains(u'/'));
    EXPECT_NE(DQSingleInstance::serverNameFor(1000, QStringLiteral("wayland-0")), DQSingleInstance::serverNameFor(1000, QStringLiteral("wayland-1")));
}

TEST(SingleInstanceTest, StartsOnTwoDisplaysKeepTheirOwnChannels)
{
    // The random tag makes both display names unique to this run, so the two channel names differ
    // only through :0 and :1.
    const QString tag = QUuid::createUuid().toString(QUuid::Id128);
    DQSingleInstance onFirst(DQSingleInstance::serverNameFor(4242, tag + QStringLiteral(":0")));
    ASSERT_TRUE(onFirst.listen());
    DQSingleInstance onSecond(DQSingleInstance::serverNameFor(4242, tag + QStringLiteral(":1")));
    EXPECT_FALSE(onSecond.forwardToRunningInstance({QStringLiteral("/a.mp3")}, 200)) << "no one runs on the second display";
    EXPECT_TRUE(onSecond.listen());
    // Listening on the second display must not take the first one's channel away.
    EXPECT_TRUE(onFirst.isListening());
}

} // namespace

/*
 * Runs the download commands against a fake window and a loopback web server, and checks what they
 * report back. A command starts a job, the job asks the server for each file, and the end of the
 * job shows up in the fake window's counters and in the scripted prompter. The server handler
 * answers according to coverFound and calls onLookup during a lookup, which lets a test act in the
 * middle of a job.
 */
#include "app/DQMainWndDownloadCommands.h"

#include "DQUIKit/DQLoadingWndCtl.h"
#include "engine/ZORAudioFileMgr.h"
#include "online/DQCoverItemMaker.h"
#include "online/DQLyricRequestModel.h"
#include "online/OnlineAlbumImgLRCFetcher.h"
#include "platform/core/DQLocalizedString.h"
#include "platform/core/UserDefaults.h"
#include "tests/common/FakeWebServer.h"
#include "tests/common/ScriptedPrompter.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QDialog>

#include <memory>
#include <vector>

namespace {

// The download commands' side of a window, without one: it keeps what the commands told it.
class FakeDownloadWindow : public DQDownloadCommandsContext {
public:
    QObject* jobOwner() override { return owner.get(); }
    DQDownloadRun& downloadRun() override { return run; }
    DQLoadingWndCtl* loadWndCtl() const override { return progress.get(); }
    QWidget* sheetParentWindow() const override { return nullptr; }
    Files shownFiles() const override { return shown; }
    Files selectedFiles() const override { return selected; }
    ZORAudioFilePtr selectedFile() const override { return selected.value(0); }
    void flushEditPanelWithItem(const ZORAudioFilePtr& file) override { refreshed << file; }
    void currentLyricChanged() override { ++lyricRefreshes; }
    void reloadLibrary() override { ++reloads; }
    void postBottomNotification(const QString& text) override { notes << text; }
    void popUpDownloadMenu() override { ++menuPopUps; }

    // Held by pointer so that a test can destroy it early and so play a window that went away
    // during a job.
    std::unique_ptr<QObject> owner = std::make_unique<QObject>();
    std::unique_ptr<DQLoadingWndCtl> progress = std::make_unique<DQLoadingWndCtl>();
    DQDownloadRun run;
    Files shown;
    Files selected;
    Files refreshed;
    int lyricRefreshes = 0;
    int reloads = 0;
    int menuPopUps = 0;
    QStringList notes;
};

// The cover and lyric services pointed at a loopback server; files of one fixture to fetch for.
class DownloadContextTest : public ::testing::Test {
protected:
    // Both services get the loopback address through the defaults, so this must run before a job
    // starts.
    void SetUp() override
    {
        auto& defaults = platform::UserDefaults::standard();
        defaults.setString(DQLastFmAddressKey, QString::fromLatin1(server.baseUrl()));
        ASSERT_TRUE(OnlineAlbumImgLRCFetcher::setApiKey(QStringLiteral("0123456789abcdef0123456789abcdef"), nullptr));
        defaults.setString(DQLyricServiceAddressKey, QString::fromLatin1(server.baseUrl()));
        defaults.setObject(DQLyricServiceSitesKey, QStringList{QStringLiteral("site0")});
        defaults.setInteger(DQArtWorkDownloadOptionsKey, 0);
        server.setHandler([this](const FakeWebServer::Request& request) {
            if (request.path() == "/2.0/") {
                ++lookups;
                // Runs before the answer is given, while the job is still waiting for this lookup.
                if (onLookup)
                    onLookup();
                // An album without an image element is a valid answer that means no cover was
                // found.
                if (!coverFound)
                    return FakeWebServer::Answer(200, "<lfm status=\"ok\"><album><name>A</name></album></lfm>");
                // The image address points back at this server, so a found cover costs a second
                // request, to /cover, which lookups does not count.
                return FakeWebServer::Answer(200,
                                             "<lfm status=\"ok\"><album><image size=\"extralarge\">" + server.baseUrl()
                                                 + "/cover</image></album></lfm>");
            }
            if (request.path() == "/cover")
                return FakeWebServer::Answer(200, testsupport::pictureBytes("JPEG", Qt::blue));
            return FakeWebServer::Answer(404);
        });
    }

    // The key is set through a static call and would otherwise outlast the test.
    void TearDown() override { OnlineAlbumImgLRCFetcher::setApiKey({}, nullptr); }

    // The index goes into the file name, so alerts can be checked for song0.mp3 or song1.mp3.
    ZORAudioFilePtr song(int index)
    {
        copies.push_back(std::make_unique<testsupport::FixtureCopy>(QStringLiteral("mp3-id3v24.mp3"),
                                                                    QStringLiteral("song%1.mp3").arg(index)));
        return ZORAudioFileMgr::createAudioFileWithPath(copies.back()->path(), true);
    }

    void waitForTheEnd() const
    {
        ASSERT_TRUE(testsupport::spinUntil([&] { return !window.run.downloading; }, 20000));
    }

    // The same identifier may stand in several places, so both it and the place must match. A
    // missing row is reported as a failure and an empty command is returned.
    static DQCommand row(const DQCommandTable& rows, const QString& identifier, DQPlace place)
    {
        for (const DQCommand& command : rows) {
            if (command.identifier == identifier && command.places.contains(place))
                return command;
        }
        ADD_FAILURE() << identifier.toStdString();
        return {};
    }

    FakeWebServer server;
    testsupport::ScriptedPrompter prompter;
    // Declared before the window, so the window lets go of its files before the copies are
    // destroyed.
    std::vector<std::unique_ptr<testsupport::FixtureCopy>> copies;
    FakeDownloadWindow window;
    int lookups = 0;
    bool coverFound = false;
    std::function<void()> onLookup;
};

TEST_F(DownloadContextTest, OneJobRunsAtATimeAndItsEndNamesTheFilesWithoutACover)
{
    window.shown = {song(0), song(1)};
    DQMainWndDownloadCommands::start(window, true, DQDownloadTypeAlbumCovers);
    ASSERT_TRUE(window.run.downloading);
    // Each job has its own cancel flag, so an unchanged pointer shows that the second start
    // created no job.
    const std::shared_ptr<std::atomic<bool>> firstCancel = window.run.canceled;
    DQMainWndDownloadCommands::start(window, true, DQDownloadTypeAlbumCovers);
    EXPECT_EQ(window.run.canceled, firstCancel) << "the second start is refused, not a second job";
    waitForTheEnd();

    EXPECT_EQ(lookups, 2) << "each shown file is asked for once";
    EXPECT_EQ(window.reloads, 1);
    // One alert covers the whole job and names both files, rather than one alert for each.
    ASSERT_EQ(prompter.asked.size(), 1);
    EXPECT_EQ(prompter.asked.first().title, DQLocalizedString(QStringLiteral("Covers not downloaded")));
    EXPECT_TRUE(prompter.asked.first().message.contains(QStringLiteral("song0.mp3")));
    EXPECT_TRUE(prompter.asked.first().message.contains(QStringLiteral("song1.mp3")));
    EXPECT_TRUE(window.notes.isEmpty()) << "a job that failed for some files is not announced as done";
    EXPECT_TRUE(testsupport::sheetGone(window.progress->window()));
}

TEST_F(DownloadContextTest, CoversForAllRefreshOnlyTheSelectedFileAndTheEndSaysDone)
{
    coverFound = true;
    window.shown = {song(0), song(1)};
    window.selected = {window.shown.at(1)};
    DQMainWndDownloadCommands::start(window, true, DQDownloadTypeAlbumCovers);
    waitForTheEnd();
    EXPECT_EQ(window.shown.at(0)->albumImgs().size(), 1);
    EXPECT_EQ(window.shown.at(1)->albumImgs().size(), 1);
    // Both files receive a cover, but only the second is selected and needs its panel redrawn.
    EXPECT_EQ(window.refreshed, QList<ZORAudioFilePtr>{window.shown.at(1)}) << "the panels show the selected file";
    EXPECT_TRUE(prompter.asked.isEmpty());
    EXPECT_EQ(window.notes, QStringList{DQLocalizedString(QStringLiteral("DownloadAllDone"))});
}

TEST_F(DownloadContextTest, ACanceledJobEndsWithoutAnAlertOrTheDoneNotice)
{
    window.shown = {song(0), song(1), song(2)};
    // Cancels during the first lookup. That file is still finished and reported, and the other two
    // are not asked for.
    onLookup = [this] { *window.run.canceled = true; };
    DQMainWndDownloadCommands::start(window, true, DQDownloadTypeAlbumCovers);
    waitForTheEnd();
    EXPECT_EQ(lookups, 1);
    EXPECT_EQ(prompter.asked.size(), 1) << "the file asked for found nothing";
    EXPECT_TRUE(window.notes.isEmpty());

    // The next job has a cancel of its own.
    onLookup = {};
    prompter.asked.clear();
    DQMainWndDownloadCommands::start(window, true, DQDownloadTypeAlbumCovers);
    EXPECT_FALSE(*window.run.canceled);
    waitForTheEnd();
    // One lookup from the cancelled job plus three from the full one.
    EXPECT_EQ(lookups, 4);
}

TEST_F(DownloadContextTest, TheSelectionsRowsFetchForTheSelectedFilesOnly)
{
    window.shown = {song(0), song(1), song(2)};
    window.selected = {window.shown.at(1)};
    // The rows act on the window they were made for, so they see its selection of song1 only.
    const DQCommandTable rows = DQMainWndDownloadCommands::commands(window);
    row(rows, QStringLiteral("downloadArtworkForCurrent:"), DQPlace::OnlineDownload).handler();
    waitForTheEnd();
    EXPECT_EQ(lookups, 1);
    ASSERT_EQ(prompter.asked.size(), 1);
    EXPECT_TRUE(prompter.asked.first().message.contains(QStringLiteral("song1.mp3")));
    EXPECT_FALSE(prompter.asked.first().message.contains(QStringLiteral("song0.mp3")));

    row(rows, QStringLiteral("actionsTbItem"), DQPlace::Toolbar).handler();
    EXPECT_EQ(window.menuPopUps, 1);
}

TEST_F(DownloadContextTest, ASelectedFileWithoutAnArtistIsRefusedBeforeAnyJob)
{
    window.shown = {song(0)};
    // Clearing the artist in memory is enough, as the check reads the file object before any
    // request is made.
    ASSERT_TRUE(window.shown.first()->setter(QStringLiteral("artist"), QString()));
    window.selected = window.shown;
    DQMainWndDownloadCommands::downloadForCurrent(window, DQDownloadTypeAlbumCovers);
    EXPECT_FALSE(window.run.downloading);
    ASSERT_EQ(prompter.asked.size(), 1);
    EXPECT_EQ(prompter.asked.first().message,
              QStringLiteral("The \"Artist\" and \"Album\" Field is required for downloading artwork!"));
    EXPECT_TRUE(testsupport::sheetGone(window.progress->window()));
    // Gives a wrongly started job time to reach the server before the lookups are counted.
    testsupport::spinFor(50);
    EXPECT_EQ(lookups, 0);
}

TEST_F(DownloadContextTest, AJobWhoseWindowWentAwayEndsQuietly)
{
    window.shown = {song(0)};
    DQMainWndDownloadCommands::start(window, true, DQDownloadTypeAlbumCovers);
    // The owner goes right after the start, while the job is under way. The request still reaches
    // the server, but its result must not come back to the window.
    window.owner.reset();
    ASSERT_TRUE(testsupport::spinUntil([&] { return lookups == 1; }, 20000));
    testsupport::spinFor(200);
    // The flag stays set because the end of the job, which would clear it, is not carried out for
    // an owner that is gone.
    EXPECT_TRUE(window.run.downloading) << "nothing of the window is touched after it went";
    EXPECT_EQ(window.reloads, 0);
    EXPECT_TRUE(prompter.asked.isEmpty());
}

} // namespace

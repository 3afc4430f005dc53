/*
 * Runs the cover and lyric downloads of the main window against a loopback web server and checks
 * the files, the requests and the one alert at the end. The fixture points both services at the
 * server, whose handler builds its answers from fields that a test may change before it starts a
 * download. A cover takes two requests, a lookup that names an image address and then the image
 * itself, while a lyric takes one. Most tests load copies of a fixture file, trigger a menu item
 * and spin the event loop until the download is over. The last ones cover the sheet title, the
 * list of failed names and the Amazon sheet.
 */
#include "tests/app/MainWindowFixture.h"

#include "app/DQMainWndDownloadCommands.h"
#include "app/controls/DQStatusTipsLabel.h"

#include "DQUIKit/DQLoadingWndCtl.h"
#include "DQUIKit/DQSegmentedControl.h"
#include "Editor/DQLyricsViewController.h"
#include "online/DQAmazonSearchWndCtl.h"
#include "online/DQCoverItemMaker.h"
#include "online/DQLyricRequestModel.h"
#include "online/OnlineAlbumImgLRCFetcher.h"
#include "platform/Http/HttpClient.h"
#include "platform/core/DQLocalizedString.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "tests/common/AudioFileTestAccess.h"
#include "tests/common/FakeWebServer.h"
#include "tests/common/TestSupport.h"

#include <QAction>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace {

// The path asked for when the configured lyric address is only a host, as in SetUp.
const QByteArray kLyricPath = "/phpLyricFetcher/core/searchlyric.php";

// Makes a front cover of type PNG. The server's default cover is a JPEG, so the file type tells
// the old pictures from the downloaded one.
ZORAudioAlbumImgItemPtr pngPicture(Qt::GlobalColor color)
{
    return ZORAudioAlbumImgItem::itemWithImgData(testsupport::pictureBytes("PNG", color), ZORCoverArtTypeFrontCover,
                                                 quint64(ZORImageFileTypePNG));
}

// The window with the cover and lyric services pointed at a loopback server.
class MainWndDownloadTest : public MainWindowFixture {
protected:
    // Sets up both services completely, so a test that wants one missing or broken has to change
    // just that setting.
    void SetUp() override
    {
        // Goes first, so that the settings written below are not overwritten by the base fixture's
        // own set-up.
        MainWindowFixture::SetUp();
        auto& defaults = platform::UserDefaults::standard();
        defaults.setString(DQLastFmAddressKey, QString::fromLatin1(server.baseUrl()));
        ASSERT_TRUE(OnlineAlbumImgLRCFetcher::setApiKey(QStringLiteral("0123456789abcdef0123456789abcdef"), nullptr));
        defaults.setString(DQLyricServiceAddressKey, QString::fromLatin1(server.baseUrl()));
        // Four site names, so the tests that count requests also show that a lyric found at once
        // costs one request per file, not four.
        defaults.setObject(DQLyricServiceSitesKey, QStringList{u"site0"_s, u"site1"_s, u"site2"_s, u"site3"_s});
        defaults.setInteger(DQArtWorkDownloadOptionsKey, 0);
        // The handler reads the fields when a request arrives, so a test can still change them
        // after SetUp.
        server.setHandler([this](const FakeWebServer::Request& request) { return answer(request); });
    }

    // Routes by path: a cover lookup, the cover image, a lyric, and 404 for the rest. For a
    // lookup, lookupAnswer wins over coverFound, which only chooses between an album with an image
    // and one without.
    FakeWebServer::Answer answer(const FakeWebServer::Request& request)
    {
        if (request.path() == "/2.0/") {
            // Counted before the callback, so onLookup receives 1 for the first lookup and can act
            // before that lookup is answered.
            ++lookups;
            if (onLookup)
                onLookup(lookups);
            if (lookupAnswer)
                return *lookupAnswer;
            // The album is known but has no image. That is a different case from the service's
            // error answer, which a test sets through lookupAnswer.
            if (!coverFound)
                return FakeWebServer::Answer(200, "<lfm status=\"ok\"><album><name>A</name></album></lfm>");
            // The image address leads back to this server, so the picture is fetched from "/cover"
            // without leaving the machine.
            return FakeWebServer::Answer(200, "<lfm status=\"ok\"><album><image size=\"extralarge\">" + server.baseUrl()
                                                  + "/cover</image></album></lfm>");
        }
        if (request.path() == "/cover")
            return FakeWebServer::Answer(200, coverBytes);
        if (request.path() == kLyricPath)
            return lyricAnswer;
        return FakeWebServer::Answer(404);
    }

    // Loads copies of one fixture under the names song0.mp3, song1.mp3, ...
    void loadSongs(int count)
    {
        QStringList paths;
        for (int i = 0; i < count; ++i) {
            // The copies are kept in the fixture, not in this function, since the window works on
            // the files after it returns.
            copies.push_back(std::make_unique<testsupport::FixtureCopy>(QStringLiteral("mp3-id3v24.mp3"),
                                                                         QStringLiteral("song%1.mp3").arg(i)));
            paths << copies.back()->path();
        }
        main->loadMediasWithPaths(paths, -1);
        ASSERT_TRUE(testsupport::spinUntil([&] { return main->libViewCtl()->aryItems().size() == count; }));
        testsupport::spinFor(50);
    }

    // Runs a download from its menu item to its end. The download must already be marked as
    // running when trigger() returns. A failed ASSERT only leaves this helper, so the calling test
    // goes on with its own checks.
    void runToEnd(const char* action)
    {
        main->menuItem(QString::fromLatin1(action))->trigger();
        ASSERT_TRUE(main->isDownloading());
        ASSERT_TRUE(testsupport::spinUntil([&] { return !main->isDownloading(); }, 20000));
    }

    // Looks in both the waiting tips and the label, because the message may already have moved
    // from the list to the screen. The label may not exist yet.
    bool doneShown() const
    {
        const QString done = DQLocalizedString(QStringLiteral("DownloadAllDone"));
        const QLabel* shown = main->bottomTipsLbl()->lblNotification();
        return main->bottomTipsLbl()->aryTips().contains(done) || (shown && shown->text() == done);
    }

    // Compares the path alone, without the query, so requests for different songs are counted
    // together.
    int requestsTo(const QByteArray& path) const
    {
        return int(std::count_if(server.requests().begin(), server.requests().end(),
                                 [&](const auto& request) { return request.path() == path; }));
    }

    FakeWebServer server;
    // Counts cover lookups only, not image or lyric requests.
    int lookups = 0;
    bool coverFound = true;
    QByteArray coverBytes = testsupport::pictureBytes("JPEG", Qt::blue);
    FakeWebServer::Answer lyricAnswer{200, "{\"lyric\":\"[00:01.00]Found lyric\"}"};
    // While empty, coverFound decides the answer. Once set, it is given to every lookup.
    std::optional<FakeWebServer::Answer> lookupAnswer;
    std::function<void(int)> onLookup;
};

// One value of the artwork setting with its expected result for a file that starts with two PNG
// pictures. The count is the total afterwards, so 3 means added, 1 means replaced and 2 means left
// as it was.
struct PlacementCase {
    qint64 option;
    bool picture;
    int count;
    int coverAt; // where the downloaded (JPEG) cover stands; -1 for nowhere
};

class CoverPlacementTest : public MainWndDownloadTest, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(CoverPlacementTest, TheSettingDecidesWhereTheCoverGoes)
{
    const PlacementCase& c = GetParam();
    platform::UserDefaults::standard().setInteger(DQArtWorkDownloadOptionsKey, c.option);
    // Bytes that no image format recognises. The request itself succeeds, so this is a cover that
    // arrived but cannot be used.
    if (!c.picture)
        coverBytes = "these bytes are no picture";
    load({QStringLiteral("mp3-id3v24.mp3")});
    // Two starting pictures rather than one, so that placing in front, placing at the end and
    // replacing all give different results.
    asRead(*file(0)).setAlbumImgs({pngPicture(Qt::red), pngPicture(Qt::green)});
    runToEnd("downloadArtworksForAll:");

    const ZORAudioFile::AlbumImgList pictures = file(0)->albumImgs();
    ASSERT_EQ(pictures.size(), c.count);
    // Compares two booleans, so a JPEG at a wrong place fails as well as one missing from its
    // right place. With coverAt -1 no index matches, and no picture may be a JPEG.
    for (int i = 0; i < pictures.size(); ++i)
        EXPECT_EQ(pictures.at(i)->fileType() == quint64(ZORImageFileTypeJPEG), i == c.coverAt) << i;
    EXPECT_TRUE(prompter.asked.isEmpty()) << "a cover that cannot be used is no failure";
    EXPECT_TRUE(doneShown());
}

// With two PNGs present, option 1 gives JPEG, PNG, PNG; option 0 leaves the JPEG alone; option 2
// gives PNG, PNG, JPEG; option 5 adds nothing.
INSTANTIATE_TEST_SUITE_P(Options, CoverPlacementTest,
                         ::testing::Values(PlacementCase{1, true, 3, 0}, PlacementCase{0, true, 1, 0},
                                           PlacementCase{2, true, 3, 2}, PlacementCase{5, true, 2, -1},
                                           PlacementCase{2, false, 2, -1}),
                         [](const ::testing::TestParamInfo<PlacementCase>& info) {
                             // Option 2 occurs twice, and GoogleTest needs unique names, so the
                             // case with unusable bytes gets a suffix.
                             return "Option" + std::to_string(info.param.option) + (info.param.picture ? "" : "NoPicture");
                         });

TEST_F(MainWndDownloadTest, APngCoverIsTypedFromItsBytes)
{
    // The other tests are served a JPEG. Here the stored type must follow the bytes and come out
    // as PNG.
    coverBytes = testsupport::pictureBytes("PNG", Qt::blue);
    load({QStringLiteral("mp3-id3v24.mp3")});
    runToEnd("downloadArtworksForAll:");
    ASSERT_EQ(file(0)->albumImgs().size(), 1);
    EXPECT_EQ(file(0)->albumImgs().first()->fileType(), quint64(ZORImageFileTypePNG));
    EXPECT_TRUE(file(0)->isDirty());
}

// A service that is not set up, and the reason the end of the download gives instead of a list.
struct UnsetServiceRow {
    const char* name;
    // Run by the test body, after SetUp has configured both services, so it takes away exactly one
    // thing.
    std::function<void()> unset;
    const char* action;
    QString title;
    QString reason;
};

// Found by argument lookup, so GoogleTest prints the row's name in place of the raw bytes of a
// struct holding a function.
void PrintTo(const UnsetServiceRow& row, std::ostream* os)
{
    *os << row.name;
}

class UnsetServiceTest : public MainWndDownloadTest, public ::testing::WithParamInterface<UnsetServiceRow> {};

TEST_P(UnsetServiceTest, SaysWhyUnderAShortTitleAndAsksNothing)
{
    GetParam().unset();
    loadSongs(2);
    runToEnd(GetParam().action);
    // Two files were loaded but one alert is expected: the reason concerns the service, not the
    // single files.
    ASSERT_EQ(prompter.asked.size(), 1);
    EXPECT_EQ(prompter.asked.first().title, GetParam().title);
    EXPECT_EQ(prompter.asked.first().message, GetParam().reason);
    // The message is meant for the user, who should be sent to Preferences rather than shown the
    // name under which a value is stored.
    for (const QString& key : {DQLastFmAPIKey, DQLyricServiceAddressKey})
        EXPECT_FALSE(prompter.asked.first().message.contains(key)) << "no settings key is named";
    // A service that is not set up is noticed before anything is sent.
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_FALSE(doneShown());
}

// The third row does have an address, but with the ftp scheme. It gets a reason of its own,
// different from the one for a missing address.
INSTANTIATE_TEST_SUITE_P(
    MainWndDownload, UnsetServiceTest,
    ::testing::Values(
        UnsetServiceRow{
            "LastFmKey", [] { OnlineAlbumImgLRCFetcher::setApiKey({}, nullptr); },
            "downloadArtworksForAll:", QStringLiteral("Covers not downloaded"),
            QStringLiteral(
                "A Last.fm API key is needed to download covers. Enter one in Preferences, Cloud Services.")},
        UnsetServiceRow{
            "LyricService", [] { platform::UserDefaults::standard().removeObject(DQLyricServiceAddressKey); },
            "downloadLyricsForAll:", QStringLiteral("Lyrics not downloaded"),
            QStringLiteral("No lyric service is configured. Enter its address in Preferences, Cloud Services.")},
        UnsetServiceRow{
            "LyricServiceOfAnotherScheme",
            [] { platform::UserDefaults::standard().setString(DQLyricServiceAddressKey, u"ftp://127.0.0.1"_s); },
            "downloadLyricsForAll:", QStringLiteral("Lyrics not downloaded"),
            QStringLiteral("The lyric service's address must begin with http:// or https://.")}),
    [](const auto& info) { return std::string(info.param.name); });

// A service that is not reached or has nothing, and what the end of the download says.
struct FailedServiceRow {
    const char* name;
    const char* action;
    // How the service fails: nothing listens, it answers with status 500, it accepts but never
    // answers, or it answers that it has nothing.
    enum Failure { Refused, ServerError, Timeout, NotFound } failure;
    // The complete text when the names are listed as detail, otherwise a format whose %@ is
    // replaced by the names.
    QString message;
    bool listed; // the names of the files follow as detail
};

void PrintTo(const FailedServiceRow& row, std::ostream* os) { *os << row.name; }

class FailedServiceTest : public MainWndDownloadTest, public ::testing::WithParamInterface<FailedServiceRow> {
protected:
    void TearDown() override
    {
        // The timeout is a static setting of the HTTP client and would carry over into later
        // tests. It is reset after every case, though only Timeout changes it.
        platform::HttpClient::setDefaultTimeoutMs(0);
        MainWndDownloadTest::TearDown();
    }
};

TEST_P(FailedServiceTest, NamesTheCauseApartFromNothingFound)
{
    const FailedServiceRow& row = GetParam();
    const bool lyrics = QByteArray(row.action) == "downloadLyricsForAll:";
    const QString addressKey = lyrics ? DQLyricServiceAddressKey : DQLastFmAddressKey;
    // The two services say "nothing found" differently: the lyric service answers 200 with an
    // empty lyric, Last.fm answers 404 with an error body. That 404 must count as not found, while
    // a 500 counts as not reached.
    const FakeWebServer::Answer notFound = lyrics
        ? FakeWebServer::Answer(200, "{\"lyric\":\"\"}")
        : FakeWebServer::Answer(404, "<lfm status=\"failed\"><error code=\"6\">Album not found</error></lfm>");
    // A reference to the field the handler reads, so an assignment below changes what the server
    // sends. For covers, emplace() first gives the optional a value to refer to.
    FakeWebServer::Answer& scripted = lyrics ? lyricAnswer : lookupAnswer.emplace();
    switch (row.failure) {
    case FailedServiceRow::Refused:
        // Only the address of the service under test is changed, to one where the connection is
        // refused. The scripted answer is not used in this case.
        platform::UserDefaults::standard().setString(addressKey, QString::fromLatin1(FakeWebServer::closedBaseUrl()));
        break;
    case FailedServiceRow::ServerError:
        scripted = FakeWebServer::Answer(500, "oops");
        break;
    case FailedServiceRow::Timeout:
        // Short enough to keep the test quick. The silent answer leaves the request open until
        // this limit ends it.
        platform::HttpClient::setDefaultTimeoutMs(200);
        scripted = FakeWebServer::Answer::silent();
        break;
    case FailedServiceRow::NotFound:
        scripted = notFound;
        break;
    }
    loadSongs(2);
    runToEnd(row.action);
    ASSERT_EQ(prompter.asked.size(), 1);
    const DQPromptRequest& alert = prompter.asked.first();
    // The expected names come in the order shown in the list, each followed by a line break, as
    // the alert builds them.
    const QString names = main->libViewCtl()->filteredItems().at(0)->fileName() + QLatin1Char('\n')
        + main->libViewCtl()->filteredItems().at(1)->fileName() + QLatin1Char('\n');
    // A service that was not reached puts the cause in the message and the files in the detail.
    // Nothing found puts the names in the message and leaves the detail empty.
    if (row.listed) {
        EXPECT_EQ(alert.message, row.message);
        // The names end with a line break, which trimmed() removes from the expected text.
        EXPECT_EQ(alert.informative, DQLocalizedFormat(QStringLiteral("UnreachedFiles"), {names}).trimmed());
    } else {
        EXPECT_EQ(alert.message, DQFilledFormat(row.message, {names}));
        EXPECT_TRUE(alert.informative.isEmpty());
    }
    EXPECT_FALSE(doneShown());
}

// Each of the four failures is run for both services, which gives eight cases.
INSTANTIATE_TEST_SUITE_P(
    MainWndDownload, FailedServiceTest,
    ::testing::Values(
        FailedServiceRow{"LyricsRefused", "downloadLyricsForAll:", FailedServiceRow::Refused,
                         QStringLiteral("Could not reach the lyric service: Connection refused"), true},
        FailedServiceRow{"LyricsHttp500", "downloadLyricsForAll:", FailedServiceRow::ServerError,
                         QStringLiteral("Could not reach the lyric service: The server answered with HTTP status 500."),
                         true},
        FailedServiceRow{"LyricsTimeout", "downloadLyricsForAll:", FailedServiceRow::Timeout,
                         QStringLiteral("Could not reach the lyric service: The server did not answer in time."), true},
        FailedServiceRow{"LyricsNotFound", "downloadLyricsForAll:", FailedServiceRow::NotFound,
                         QStringLiteral("No lyric was found for these files:\n%@"), false},
        FailedServiceRow{"CoversRefused", "downloadArtworksForAll:", FailedServiceRow::Refused,
                         QStringLiteral("Could not reach the Last.fm cover service: Connection refused"), true},
        FailedServiceRow{
            "CoversHttp500", "downloadArtworksForAll:", FailedServiceRow::ServerError,
            QStringLiteral("Could not reach the Last.fm cover service: The server answered with HTTP status 500."),
            true},
        FailedServiceRow{
            "CoversTimeout", "downloadArtworksForAll:", FailedServiceRow::Timeout,
            QStringLiteral("Could not reach the Last.fm cover service: The server did not answer in time."), true},
        FailedServiceRow{"CoversNotFound", "downloadArtworksForAll:", FailedServiceRow::NotFound,
                         QStringLiteral("No album cover was found for these files:\n%@"), false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainWndDownloadTest, FilesNotReachedAndFilesNotFoundAreListedApart)
{
    // Replaces the fixture's handler, so lookups is not counted here. The first request gets
    // status 500, the second the service's "not found" error.
    int asked = 0;
    server.setHandler([&asked](const FakeWebServer::Request&) {
        return ++asked == 1
            ? FakeWebServer::Answer(500, "oops")
            : FakeWebServer::Answer(200, "<lfm status=\"failed\"><error code=\"6\">Album not found</error></lfm>");
    });
    loadSongs(2);
    runToEnd("downloadArtworksForAll:");
    // A server error for the first file does not stop the download: the second one is still looked
    // up.
    ASSERT_EQ(asked, 2);
    ASSERT_EQ(prompter.asked.size(), 1);
    const QList<ZORAudioFilePtr> shown = main->libViewCtl()->filteredItems();
    EXPECT_EQ(prompter.asked.first().message,
              QStringLiteral("Could not reach the Last.fm cover service: The server answered with HTTP status 500."));
    // The first file failed with the 500 and the second was not found, so each stands under its
    // own heading, while the message gives the cause of the failure to reach the service.
    EXPECT_EQ(prompter.asked.first().informative,
              QStringLiteral("These files were not looked up:\n%1\n\nNo album cover was found for these files:\n%2")
                  .arg(shown.at(0)->fileName(), shown.at(1)->fileName()));
}

TEST_F(MainWndDownloadTest, TwelveFilesWithoutACoverNameTheFirstTenInOneAlert)
{
    coverFound = false;
    loadSongs(12);
    runToEnd("downloadArtworksForAll:");
    // All twelve files are looked up. The limit of ten applies to the names shown, not to the work
    // done.
    EXPECT_EQ(lookups, 12);
    ASSERT_EQ(prompter.asked.size(), 1);
    QString names;
    for (int i = 0; i < 10; ++i)
        names += main->libViewCtl()->filteredItems().at(i)->fileName() + QLatin1Char('\n');
    EXPECT_EQ(prompter.asked.first().message,
              DQLocalizedString(QStringLiteral("FailedAlbumImg")).replace(QStringLiteral("%@"), names))
        << "the names fill the text, one on each line";
    EXPECT_FALSE(doneShown());
}

TEST_F(MainWndDownloadTest, ACancelDuringTheSecondFileLeavesTheRestUntouched)
{
    // Posts the cancel from inside the server's handler, while the second lookup is waiting for
    // its answer. This fixes the moment of the cancel without relying on timing.
    onLookup = [](int lookup) {
        if (lookup == 2)
            platform::NotificationCenter::defaultCenter().post(DQLoadingPrgWndCanceledNotification);
    };
    loadSongs(5);
    runToEnd("downloadArtworksForAll:");
    EXPECT_EQ(lookups, 2);
    EXPECT_EQ(file(0)->albumImgs().size(), 1);
    // Starts at 2: the second file, index 1, was in progress at the cancel and nothing is claimed
    // about it. The three after it must have been neither changed nor looked up.
    for (int i = 2; i < 5; ++i) {
        EXPECT_TRUE(file(i)->albumImgs().isEmpty()) << i;
        EXPECT_FALSE(file(i)->isDirty()) << i;
    }
    // A cancel is the user's own choice, so neither an alert nor the done message follows, and the
    // sheet goes away.
    EXPECT_TRUE(prompter.asked.isEmpty());
    EXPECT_FALSE(doneShown());
    EXPECT_TRUE(testsupport::sheetGone(main->loadWndCtl()->window()));
}

TEST_F(MainWndDownloadTest, TheSelectedFileNeedsItsOwnArtistWhileAllFilesFallBackToTheAlbumArtist)
{
    load({QStringLiteral("mp3-id3v24.mp3")});
    // Leaves the file with an album artist but no artist, the one case in which the two commands
    // behave differently.
    asRead(*file(0)).setArtist(QString());
    asRead(*file(0)).setAlbumArtist(QStringLiteral("Band X"));
    selectRows({0});
    main->menuItem(QStringLiteral("downloadArtworkForCurrent:"))->trigger();
    // The command refuses before it starts, which is why runToEnd is not used here: it expects a
    // running download.
    EXPECT_FALSE(main->isDownloading());
    ASSERT_EQ(prompter.asked.size(), 1);
    EXPECT_EQ(prompter.asked.first().message,
              QStringLiteral("The \"Artist\" and \"Album\" Field is required for downloading artwork!"));
    EXPECT_EQ(prompter.asked.first().buttons, QStringList{QStringLiteral("OK")});
    EXPECT_EQ(lookups, 0);

    runToEnd("downloadArtworksForAll:");
    ASSERT_EQ(lookups, 1);
    // The refused command sent nothing, so the first request belongs to the download of all files
    // and carries the album artist as the artist.
    EXPECT_EQ(server.requests().first().queryValue(QStringLiteral("artist")), QStringLiteral("Band X"));
}

TEST_F(MainWndDownloadTest, AnEmptyShownListStartsNothingWhateverIsSelected)
{
    load({QStringLiteral("mp3-id3v24.mp3")});
    // Selected before the filter hides the row, so an earlier selection exists while the shown
    // list is empty.
    selectRows({0});
    main->libViewCtl()->searchField()->setText(QStringLiteral("no such file"));
    // Called directly after the text is set, so the filter applies at once and not after some
    // later signal.
    main->libViewCtl()->searchKeywordChanged();
    ASSERT_TRUE(main->libViewCtl()->filteredItems().isEmpty());
    main->menuItem(QStringLiteral("downloadArtworkForCurrent:"))->trigger();
    main->menuItem(QStringLiteral("downloadArtworksForAll:"))->trigger();
    EXPECT_FALSE(main->isDownloading());
    EXPECT_TRUE(testsupport::sheetGone(main->loadWndCtl()->window()));
}

TEST_F(MainWndDownloadTest, LyricsGoIntoTheSelectedFilesOnly)
{
    loadSongs(3);
    // Leaves out the middle row, so a download that took the whole range from 0 to 2 would be
    // noticed.
    selectRows({0, 2});
    runToEnd("downloadLyricForCurrent:");
    // Two selected files give two requests, although SetUp names four sites: the first answer with
    // a lyric settles a file.
    EXPECT_EQ(requestsTo(kLyricPath), 2);
    EXPECT_EQ(file(0)->lyric(), QStringLiteral("[00:01.00]Found lyric"));
    EXPECT_EQ(file(2)->lyric(), QStringLiteral("[00:01.00]Found lyric"));
    EXPECT_TRUE(file(2)->isDirty());
    EXPECT_FALSE(file(1)->isDirty());
    EXPECT_TRUE(doneShown());
}

TEST_F(MainWndDownloadTest, TheLyricsPanelButtonDownloadsForTheSelection)
{
    loadSongs(2);
    selectRows({1});
    // A click on a disabled button does nothing, and the wait below would then end at once. The
    // check makes that cause visible.
    ASSERT_TRUE(main->lyricViewCtl()->btnLrcDownload()->isEnabled());
    main->lyricViewCtl()->btnLrcDownload()->click();
    ASSERT_TRUE(testsupport::spinUntil([&] { return !main->isDownloading(); }, 20000));
    EXPECT_EQ(file(1)->lyric(), QStringLiteral("[00:01.00]Found lyric"));
    EXPECT_FALSE(file(0)->isDirty());
    // One request for one selected file. The first song is neither asked for nor changed.
    EXPECT_EQ(requestsTo(kLyricPath), 1);
}

// As a new user sets it up: an address of their own and no site names. One click asks that
// address once per file, also when the service has no lyric.
TEST_F(MainWndDownloadTest, OneLyricClickAsksTheAddressSetOncePerFile)
{
    // SetUp stored four site names. Without removing them the test would not show the set-up of a
    // new user.
    platform::UserDefaults::standard().removeObject(DQLyricServiceSitesKey);
    // This address has a path of its own, and the request must go to exactly that path. Any other
    // one gets a 404 from the handler below.
    platform::UserDefaults::standard().setString(DQLyricServiceAddressKey,
                                                 QString::fromLatin1(server.baseUrl() + "/my/lyrics"));
    lyricAnswer = FakeWebServer::Answer(200, "{\"lyric\":\"\"}");
    server.setHandler([this](const FakeWebServer::Request& request) {
        return request.path() == "/my/lyrics" ? lyricAnswer : FakeWebServer::Answer(404);
    });
    loadSongs(2);
    selectRows({1});
    main->lyricViewCtl()->btnLrcDownload()->click();
    ASSERT_TRUE(testsupport::spinUntil([&] { return !main->isDownloading(); }, 20000));
    // Counts all requests, not only those to the expected path, so a second try elsewhere after
    // the empty lyric would also fail the test.
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().first().path(), QByteArray("/my/lyrics"));
    EXPECT_FALSE(file(1)->isDirty());
}

TEST_F(MainWndDownloadTest, AnUnansweredLyricRequestEndsAtCancel)
{
    // The request is accepted but gets no answer, so only the cancel can end the wait within the
    // time allowed below.
    lyricAnswer = FakeWebServer::Answer::silent();
    loadSongs(2);
    main->menuItem(QStringLiteral("downloadLyricsForAll:"))->trigger();
    // Waits until the server has the request. Cancelling earlier would test a download that had
    // not yet asked for anything.
    ASSERT_TRUE(testsupport::spinUntil([&] { return requestsTo(kLyricPath) == 1; }, 5000));
    QElapsedTimer waited;
    waited.start();
    main->loadWndCtl()->cancelDown();
    // The limit of three seconds separates an end caused by the cancel from one caused by a longer
    // wait for the answer.
    ASSERT_TRUE(testsupport::spinUntil([&] { return !main->isDownloading(); }, 3000)) << "the wait looks at Cancel";
    EXPECT_LT(waited.elapsed(), 3000);
    EXPECT_EQ(requestsTo(kLyricPath), 1) << "the second file is not asked";
    EXPECT_TRUE(prompter.asked.isEmpty()) << "a cancelled request is no failure";
}

TEST_F(MainWndDownloadTest, EveryMenuItemToolbarItemAndSegmentHasItsCommand)
{
    // Binding a command without a handler asserts, so a bound item is one that works.
    QList<const QObject*> items;
    // Skips separators and actions that only hold a widget, as neither stands for a command.
    const auto addCommandItems = [&items](const QList<QAction*>& actions) {
        for (QAction* item : actions) {
            if (!item->isSeparator() && !qobject_cast<QWidgetAction*>(item))
                items << item;
        }
    };
    addCommandItems(main->validatedItems());
    addCommandItems(main->window()->findChild<QToolBar*>()->actions());
    addCommandItems(main->widgets().actionsTbItem->menu()->actions());
    // The segments are buttons, not actions, so they are collected one by one. A missing one is
    // caught by the null check below.
    for (int segment = 0; segment < MainWndBuilder::BottomSegmentCount; ++segment)
        items << main->widgets().segmentCtl->segmentButton(segment);
    for (const QObject* item : items) {
        ASSERT_NE(item, nullptr);
        // Binding a command gives its item the identifier as object name, so an empty name means
        // no row was installed for it. The item's text is printed to help find it.
        EXPECT_FALSE(item->objectName().isEmpty())
            << "an item no command was bound to: " << item->property("text").toString().toStdString();
    }
    EXPECT_TRUE(main->widgets().toolbarDownLrcMenuItem->isVisible()) << "the lyric download is offered";
}

TEST(DownloadCommandsTest, TheSheetTitleRunsTheKindsTogether)
{
    EXPECT_EQ(DQMainWndDownloadCommands::sheetTitle(DQDownloadTypeAlbumCovers), QStringLiteral("Downloading Album covers ..."));
    EXPECT_EQ(DQMainWndDownloadCommands::sheetTitle(DQDownloadTypeLyrics), QStringLiteral("Downloading Lyrics ..."));
    EXPECT_EQ(DQMainWndDownloadCommands::sheetTitle(DQDownloadTypeAlbumCovers | DQDownloadTypeLyrics),
              QStringLiteral("Downloading Album coversLyrics ..."));
}

TEST(DownloadCommandsTest, FailuresNameTheFirstTenAndCountAll)
{
    // Twelve names go in, f0 to f11. The count reaches 12, while the text stops after f9, with one
    // line break for each of its ten names.
    DQNamedFiles failures;
    for (int i = 0; i < 12; ++i)
        failures.add(QStringLiteral("f%1").arg(i));
    EXPECT_EQ(failures.count, 12);
    EXPECT_EQ(failures.names.count(QLatin1Char('\n')), 10);
    EXPECT_TRUE(failures.names.endsWith(QStringLiteral("f9\n")));
}

// The Amazon sheet: made once, searching the selection, moving it with wrap-around.
TEST_F(MainWndDownloadTest, TheAmazonSheetIsMadeOnceAndWrapsTheSelection)
{
    load({QStringLiteral("mp3-id3v24.mp3"), QStringLiteral("mp3-id3v23.mp3")});
    // Clears the selection, so the sheet opens without a file to search for.
    selectRows({});
    main->menuItem(QStringLiteral("amazonDown:"))->trigger();
    DQAmazonSearchWndCtl* sheet = main->onlineCommands().amazonSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->audioFile(), nullptr) << "no selected file, no search";
    // Closes the sheet but does not destroy it. The pointer is compared below to show that the
    // second search uses the same sheet.
    sheet->window()->reject();

    selectRows({1});
    main->onlineCommands().searchFromAmazon();
    EXPECT_EQ(main->onlineCommands().amazonSheet(), sheet);
    EXPECT_EQ(sheet->audioFile(), file(1));
    // With two files and row 1 selected, next goes past the end to row 0, and previous from row 0
    // goes back to row 1. The list's selection and the sheet's file must move together.
    main->onlineCommands().amazonNextDown();
    EXPECT_EQ(main->libViewCtl()->selectedItem(), file(0)) << "next on the last row wraps to the first";
    EXPECT_EQ(sheet->audioFile(), file(0));
    main->onlineCommands().amazonPrevDown();
    EXPECT_EQ(main->libViewCtl()->selectedItem(), file(1)) << "previous on the first row wraps to the last";
    EXPECT_EQ(sheet->audioFile(), file(1));
    sheet->window()->reject();
}

} // namespace

/*
 * Drives the MusicBrainz search window against a local fake web server and checks what its widgets
 * show and what a save puts into an audio file. The fixture points both server address defaults at
 * the fake server, hands the window its file through a combined data source and delegate, and
 * records prompts. A typical test installs a handler, fills the search fields, starts a search and
 * then spins the event loop, because answers arrive asynchronously. The save tests go one step
 * further: they write the file to disk and read it back with a separate tag reader.
 */
#include "online/DQMusicBrainzSearchWndCtl.h"

#include "DQUIKit/DQRemoteImageView.h"
#include "app/core/DQAppNotifications.h"
#include "engine/ZORAudioFileMgr.h"
#include "online/DQMusicBrainzCoverArtFetcher.h"
#include "online/DQMusicBrainzSearchWndCtlDataSource.h"
#include "platform/Workspace/Workspace.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "tests/common/AudioFileTestAccess.h"
#include "tests/common/FakeWebServer.h"
#include "tests/common/ScriptedPrompter.h"
#include "tests/common/TestSupport.h"
#include "tests/online/MBReplies.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

using mbreplies::Track;
using testsupport::spinUntil;

// The file stays null until a test assigns one, so several tests search with no audio file
// selected.
struct Sheet : DQMusicBrainzSearchWndCtlDataSource, DQMusicBrainzSearchWndCtlDelegate {
    ZORAudioFilePtr mbSearchWndCtlGetSelectedAudioFile(DQMusicBrainzSearchWndCtl*) override { return file; }
    void mbSearchWndCtlDidClickNext(DQMusicBrainzSearchWndCtl*) override { ++nexts; }
    ZORAudioFilePtr file;
    int nexts = 0;
};

// Reads a file's tags with mutagen, independently of the engine.
QJsonObject readTags(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(ORRELBY_ONLINE_TESTS_DIR "/read-tags.py"), path});
    // A failed run is reported with the script's error output but doesn't stop the test, since
    // gtest's fatal assertions can't be used in a function that returns a value. Output that isn't
    // a JSON object gives an empty object.
    EXPECT_TRUE(process.waitForFinished(30000) && process.exitCode() == 0) << process.readAllStandardError().constData();
    return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
}

// The save test calls this again with 25 and compares digests with what was written, so equal
// sizes must give equal bytes.
QByteArray pngBytes(int size) { return testsupport::pictureBytes("PNG", Qt::darkGreen, size); }

class DQMusicBrainzSearchWndCtlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Pacing is set through a static call and outlives the fixture object, which is why
        // TearDown sets it again with an empty value.
        MBConnection::setPacing({0, 2000});
        auto& defaults = platform::UserDefaults::standard();
        // Both services share one base URL, so the handlers tell them apart by path alone:
        // "/ws/2/release/rel-1" is the release lookup, "/release/rel-1" the cover listing.
        defaults.setString(MBServerAddressKey, QString::fromLatin1(server.baseUrl()));
        defaults.setString(DQCoverArtArchiveAddressKey, QString::fromLatin1(server.baseUrl()));
        sheet.setDataSource(&owner);
        sheet.setDelegate(&owner);
        sheet.window();
    }
    void TearDown() override { MBConnection::setPacing({}); }

    // A release of twelve tracks whose fifth is "Fifth Song" by "The Band", with a cover.
    void serveTwelveTracks(int searchDelayMs = 0)
    {
        QList<Track> tracks;
        // The letters start at B, not A: i = 1 gives "Track B" and i = 12 gives "Track M".
        for (int i = 1; i <= 12; ++i)
            tracks.append({QStringLiteral("Track %1").arg(QChar(u'A' + i)), QStringLiteral("Other %1").arg(QChar(u'A' + i))});
        // Index 4 is the track at position 5, the one the tests expect to find selected and
        // numbered "05/12".
        tracks[4] = {QStringLiteral("Fifth Song"), QStringLiteral("The Band")};
        const QByteArray base = server.baseUrl();
        const QByteArray release = mbreplies::releaseReply(tracks, QStringLiteral("Various Artists"));
        // The handler runs after this function has returned, so it captures copies; references to
        // the release or base URL would dangle.
        server.setHandler([=](const FakeWebServer::Request& request) {
            const QByteArray path = request.path();
            if (path == "/ws/2/recording") {
                FakeWebServer::Answer answer(200, mbreplies::searchReply(u"rec-5"_s, u"rel-1"_s));
                // Only a query containing "Slow" is held back, so a test can start a slow search
                // and let a second one overtake it.
                answer.delayMs = request.queryValue(u"query"_s).contains(u"Slow"_s) ? searchDelayMs : 0;
                return answer;
            }
            if (path == "/ws/2/release/rel-1")
                return FakeWebServer::Answer(200, release);
            if (path == "/release/rel-1")
                return FakeWebServer::Answer(200, "{\"images\":[{\"image\":\"" + base + "/full.png\",\"thumbnails\":{\"large\":\""
                                                      + base + "/500.png\",\"small\":\"" + base + "/250.png\"}}]}");
            // The small thumbnail gets a different picture from the other two sizes, so the bytes
            // in a saved file show which one was taken.
            if (path.endsWith(".png"))
                return FakeWebServer::Answer(200, pngBytes(path == "/250.png" ? 25 : 50));
            return FakeWebServer::Answer(404);
        });
    }

    // A release without a cover, found by any search.
    void serveRelease(const QByteArray& release)
    {
        // The cover listing path falls through to the 404, which is what makes this release
        // coverless.
        server.setHandler([=](const FakeWebServer::Request& request) {
            if (request.path() == "/ws/2/recording")
                return FakeWebServer::Answer(200, mbreplies::searchReply(u"rec"_s, u"rel"_s));
            if (request.path() == "/ws/2/release/rel")
                return FakeWebServer::Answer(200, release);
            return FakeWebServer::Answer(404);
        });
    }

    // Sets all three fields each time, so nothing from an earlier call lingers; an empty argument
    // clears its field. The answer is not there yet on return, so callers have to spin for it.
    void search(const QString& title, const QString& artist, const QString& album)
    {
        sheet.lblTrackTitle()->setText(title);
        sheet.lblArtist()->setText(artist);
        sheet.lblAlbum()->setText(album);
        sheet.startNewSearch();
    }

    // Starting a new search drops the previous response, so this can be waited on again after a
    // second search. It stays false when a search fails, so failure tests need another signal.
    bool resultShown() const { return sheet.response() != nullptr; }

    // Members are destroyed in reverse order, so the sheet goes before the owner it points to and
    // the server it queries. Keep it declared after both.
    FakeWebServer server;
    Sheet owner;
    DQMusicBrainzSearchWndCtl sheet{nullptr};
    testsupport::ScriptedPrompter prompter;
};

TEST_F(DQMusicBrainzSearchWndCtlTest, OpensOnTheFileAndSearchesForIt)
{
    serveTwelveTracks();
    testsupport::FixtureCopy copy(QStringLiteral("mp3-id3v24.mp3"));
    owner.file = ZORAudioFileMgr::createAudioFileWithPath(copy.path(), true);
    // The searched values are set here, so the query checked below doesn't depend on the tags the
    // fixture file happens to hold.
    asRead(*owner.file).setTitle(QStringLiteral("Fifth Song"));
    asRead(*owner.file).setArtist(QStringLiteral("The Band"));
    asRead(*owner.file).setAlbum(QStringLiteral("Album"));
    sheet.flushPanelWithSelectinChanged();
    EXPECT_EQ(sheet.lblTrackTitle()->text(), QStringLiteral("Fifth Song"));
    EXPECT_TRUE(sheet.lblCurFileName()->text().contains(QStringLiteral("mp3-id3v24.mp3")));

    sheet.startNewSearch();
    // Checked before the test spins the event loop, while the search is still pending. The button
    // comes back once the search ends, whether it succeeded or failed.
    EXPECT_FALSE(sheet.nextButton()->isEnabled());
    EXPECT_TRUE(sheet.lblStatus()->text().contains(QStringLiteral("\"Fifth Song\" AND artist:\"The Band\"")));
    ASSERT_TRUE(spinUntil([&] { return resultShown(); }));
    EXPECT_TRUE(sheet.nextButton()->isEnabled());

    // The fifth track under the expanded first medium is chosen; the table compares it with the file.
    ASSERT_TRUE(sheet.selectedTrack());
    EXPECT_EQ(sheet.selectedTrack()->position, 5);
    EXPECT_TRUE(sheet.outlineView()->topLevelItem(0)->isExpanded());
    // Column 0 holds the field name, column 1 the file's value and column 2 the found one. Rows
    // are addressed by fixed index, here 0 for the title and 3 for the track number, so reordering
    // the table's fields means updating these tests.
    EXPECT_EQ(sheet.rightTableView()->item(0, 1)->text(), QStringLiteral("Fifth Song"));
    EXPECT_EQ(sheet.rightTableView()->item(0, 2)->text(), QStringLiteral("Fifth Song"));
    EXPECT_EQ(sheet.rightTableView()->item(3, 2)->text(), QStringLiteral("05/12"));
    // Fields by the names the editor gives them, each whole in its tooltip; custom tags by their own names.
    for (const auto& [row, name] : {std::pair{6, "Sort Album Artist"}, std::pair{15, "Part Of Compilation"},
                                    std::pair{18, "Media Kind"}, std::pair{28, "MusicBrainz Album Type"}}) {
        EXPECT_EQ(sheet.rightTableView()->item(row, 0)->text(), QString::fromLatin1(name));
        EXPECT_EQ(sheet.rightTableView()->item(row, 0)->toolTip(), QString::fromLatin1(name));
    }
    EXPECT_EQ(sheet.rightTableView()->textElideMode(), Qt::ElideMiddle);
    const QFontMetrics names(sheet.rightTableView()->font());
    EXPECT_GE(sheet.rightTableView()->columnWidth(0), names.horizontalAdvance(QStringLiteral("Part Of Compilation")))
        << "the names fit their column where there is room";
    // The window hasn't been shown by this test yet, so isVisible() would be no use here;
    // isHidden() tells whether the button itself was hidden.
    EXPECT_FALSE(sheet.pbtnImgSize()->isHidden());
    EXPECT_TRUE(sheet.imgCoverAlbum()->urlPath().endsWith(QStringLiteral("/250.png")));

    // A medium row cannot be chosen, and the table keeps the track's values.
    sheet.window()->show();
    QTreeWidget* outline = sheet.outlineView();
    // Item views receive mouse events on their viewport, and visualItemRect() uses the viewport's
    // coordinates, so the click is sent there and not to the tree itself.
    QTest::mouseClick(outline->viewport(), Qt::LeftButton, {},
                      outline->visualItemRect(outline->topLevelItem(0)).center());
    EXPECT_FALSE(sheet.outlineView()->topLevelItem(0)->isSelected());
    EXPECT_EQ(sheet.rightTableView()->item(3, 2)->text(), QStringLiteral("05/12"));
}

TEST_F(DQMusicBrainzSearchWndCtlTest, EmptyFieldsAskForInputAfterClearingTheLastResult)
{
    serveTwelveTracks();
    search(QStringLiteral("Fifth Song"), QStringLiteral("The Band"), {});
    ASSERT_TRUE(spinUntil([&] { return resultShown(); }));
    search({}, {}, {});
    EXPECT_FALSE(sheet.response());
    EXPECT_EQ(sheet.outlineView()->topLevelItemCount(), 0);
    ASSERT_EQ(prompter.asked.size(), 1);
    EXPECT_EQ(prompter.asked.first().message,
              QStringLiteral("\"Track title\" or \"Artist\" or \"Album\" is required for searching!"));
    // Gives a wrongly sent request time to reach the server before the requests are counted.
    testsupport::spinFor(100);
    // Counts by path because the first search also causes release and cover requests. The one
    // match belongs to that search; the empty one must add none.
    const auto searches = std::count_if(server.requests().begin(), server.requests().end(),
                                        [](const auto& request) { return request.path() == "/ws/2/recording"; });
    EXPECT_EQ(searches, 1);
}

TEST_F(DQMusicBrainzSearchWndCtlTest, ALaterSearchVoidsTheEarlierAnswer)
{
    serveTwelveTracks(600);
    search(QStringLiteral("Slow"), {}, {});
    search(QStringLiteral("Fifth Song"), QStringLiteral("The Band"), {});
    ASSERT_TRUE(spinUntil([&] { return resultShown(); }));
    const DQMBMusicTagsResponcePtr shown = sheet.response();
    // The slow answer is held for 600 ms, so 900 ms lets it arrive while the test watches. The
    // response pointer must stay the same object, not merely equal content.
    testsupport::spinFor(900);
    EXPECT_EQ(sheet.response(), shown);
    EXPECT_TRUE(sheet.lblStatus()->text().startsWith(QStringLiteral("Album loaded")));
}

TEST_F(DQMusicBrainzSearchWndCtlTest, AFailureShowsItsReasonAndTheRateLimitHint)
{
    server.setHandler([](const FakeWebServer::Request&) { return FakeWebServer::Answer(503, "<error/>"); });
    search(QStringLiteral("x"), {}, {});
    // No response ever appears here, so the wait is on the Next button, which a running search
    // keeps disabled.
    ASSERT_TRUE(spinUntil([&] { return sheet.nextButton()->isEnabled(); }));
    EXPECT_TRUE(sheet.lblStatus()->text().startsWith(QStringLiteral("Did not find any similar tracks. (HTTP Response Code : (503))")));
    EXPECT_TRUE(sheet.lblStatus()->text().contains(QStringLiteral("Please try again later!")));
    EXPECT_EQ(sheet.rightTableView()->item(0, 2)->text(), QString());
}

TEST_F(DQMusicBrainzSearchWndCtlTest, WithoutATrackSaveAsksAndTheWebLinkDoesNothing)
{
    QList<QUrl> opened;
    // The handler is installed through a static call and captures a local by reference, so it is
    // cleared below before that local goes out of scope.
    platform::Workspace::setUrlHandler([&](const QUrl& url) {
        opened.append(url);
        return true;
    });
    sheet.window();
    sheet.saveLocalClicked();
    sheet.viewMBClicked();
    platform::Workspace::setUrlHandler({});
    // Two clicks but one prompt: saving asks, while the web link stays silent and opens nothing.
    ASSERT_EQ(prompter.asked.size(), 1);
    EXPECT_EQ(prompter.asked.first().message, QStringLiteral("No Track is selected!"));
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(DQMusicBrainzSearchWndCtlTest, TheFoundTrackIsSelectedOnTheDiscThatHoldsIt)
{
    serveRelease(testsupport::readBytes(testsupport::fixturePath(QStringLiteral("musicbrainz/release-three-media.xml"))));
    search(QStringLiteral("Mountain Jan"), QStringLiteral("nobody"), QStringLiteral("Urk"));
    ASSERT_TRUE(spinUntil([&] { return resultShown() && !sheet.outlineView()->selectedItems().isEmpty(); }));
    QTreeWidgetItem* chosen = sheet.outlineView()->selectedItems().first();
    ASSERT_TRUE(chosen->parent());
    // Both indexes count from zero, so this is the third track of the second medium.
    EXPECT_EQ(sheet.outlineView()->indexOfTopLevelItem(chosen->parent()), 1);
    EXPECT_EQ(chosen->parent()->indexOfChild(chosen), 2);
    EXPECT_TRUE(chosen->parent()->isExpanded());
}

// One recording on both media: the copy chosen on the second medium shows and saves that medium's numbers.
TEST_F(DQMusicBrainzSearchWndCtlTest, ARecordingOnTwoMediaTakesTheNumbersOfTheChosenMedium)
{
    const Track shared{QStringLiteral("Shared"), QStringLiteral("The Band"), QStringLiteral("rec-shared")};
    // The shared track is second of three on the first medium and first of two on the second.
    // Track and disc numbers therefore go from "02/03" and "01/02" to "01/02" and "02/02", so a
    // number kept from the wrong medium shows up.
    const QByteArray release = mbreplies::mediaReleaseReply(
        {{{QStringLiteral("One"), QStringLiteral("A")}, shared, {QStringLiteral("Three"), QStringLiteral("C")}},
         {shared, {QStringLiteral("Five"), QStringLiteral("E")}}});
    serveRelease(release);
    testsupport::FixtureCopy copy(QStringLiteral("mp3-id3v24.mp3"));
    owner.file = ZORAudioFileMgr::createAudioFileWithPath(copy.path(), true);
    ASSERT_TRUE(owner.file);
    search(QStringLiteral("Shared"), QStringLiteral("The Band"), {});
    ASSERT_TRUE(spinUntil([&] { return resultShown(); }));
    ASSERT_TRUE(sheet.selectedTrack());
    EXPECT_EQ(sheet.rightTableView()->item(3, 2)->text(), QStringLiteral("02/03"));
    EXPECT_EQ(sheet.rightTableView()->item(16, 2)->text(), QStringLiteral("01/02"));

    sheet.outlineView()->setCurrentItem(sheet.outlineView()->topLevelItem(1)->child(0));
    // Both copies have the same title, artist and id, so only comparing the track pointer proves
    // that the second medium's copy is selected.
    ASSERT_EQ(sheet.selectedTrack(), sheet.response()->release().trackAt({1, 0}));
    EXPECT_EQ(sheet.rightTableView()->item(3, 2)->text(), QStringLiteral("01/02"));
    EXPECT_EQ(sheet.rightTableView()->item(16, 2)->text(), QStringLiteral("02/02"));
    sheet.saveLocalClicked();
    EXPECT_EQ(owner.file->discNumber(), QStringLiteral("02/02"));
    EXPECT_EQ(owner.file->track(), QStringLiteral("01/02"));
}

class SaveToLocalTest : public DQMusicBrainzSearchWndCtlTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(SaveToLocalTest, CopiesTheFoundValuesAndCoverIntoTheFileWhichThenSaves)
{
    serveTwelveTracks();
    testsupport::FixtureCopy copy(QString::fromLatin1(GetParam()));
    owner.file = ZORAudioFileMgr::createAudioFileWithPath(copy.path(), true);
    ASSERT_TRUE(owner.file);
    // The fixture may already carry pictures, so later checks count relative to this number.
    const qsizetype picturesBefore = owner.file->albumImgs().size();
    int refreshes = 0;
    const auto token = platform::NotificationCenter::defaultCenter().addObserver(
        DQTagsEditorViewCtlRefreshViewNotification, nullptr, [&](const platform::Notification&) { ++refreshes; });

    search(QStringLiteral("Fifth Song"), QStringLiteral("The Band"), QStringLiteral("Album"));
    // The cover loads separately from the release, so the wait covers both; saving earlier could
    // miss the picture.
    ASSERT_TRUE(spinUntil([&] { return resultShown() && sheet.imgCoverAlbum()->isLoaded(); }));
    sheet.saveLocalClicked();
    // The repeated save must send a second refresh notification yet add no second copy of the
    // cover.
    sheet.saveLocalClicked();
    platform::NotificationCenter::defaultCenter().removeObserver(token);

    EXPECT_EQ(refreshes, 2);
    EXPECT_TRUE(owner.file->isDirty());
    EXPECT_EQ(owner.file->albumImgs().size(), picturesBefore + 1);
    EXPECT_EQ(owner.file->dicCustomTags().value(QStringLiteral("MusicBrainz Release Track Id")), QStringLiteral("rec-5"));
    EXPECT_EQ(owner.file->partOfCompilation(), QStringLiteral("1"));
    DQError error;
    ASSERT_TRUE(owner.file->saveNew(owner.file->filePath(), &error)) << error.description.toStdString();

    const QJsonObject read = readTags(copy.path());
    const QJsonObject tags = read.value(u"tags"_s).toObject();
    EXPECT_EQ(tags.value(u"title"_s).toArray().first().toString(), QStringLiteral("Fifth Song"));
    EXPECT_EQ(tags.value(u"artist"_s).toArray().first().toString(), QStringLiteral("The Band"));
    EXPECT_EQ(tags.value(u"album"_s).toArray().first().toString(), QStringLiteral("Album"));
    // Compared as numbers because padding may differ between formats: "05/12" and "5/12" both
    // pass.
    const QStringList track = tags.value(u"tracknumber"_s).toArray().first().toString().split(u'/');
    ASSERT_EQ(track.size(), 2);
    EXPECT_EQ(track.at(0).toInt(), 5);
    EXPECT_EQ(track.at(1).toInt(), 12);
    EXPECT_EQ(read.value(u"pictures"_s).toInt(), picturesBefore + 1) << "taking the cover twice leaves one copy";
    // The preference keeps the picture's format: the PNG shown is written as it came.
    EXPECT_EQ(read.value(u"pictureMimes"_s).toArray().last().toString(), QStringLiteral("image/png"));
    // Size 25 is what the server sends for the small thumbnail, so a match shows that the
    // displayed picture was written unchanged.
    EXPECT_EQ(read.value(u"pictureDigests"_s).toArray().last().toString(),
              QString::fromLatin1(QCryptographicHash::hash(pngBytes(25), QCryptographicHash::Md5).toHex()));
    // A new object read from disk knows nothing of the earlier saves, so a duplicate can only be
    // noticed from the picture stored in the file.
    const ZORAudioFilePtr reread = ZORAudioFileMgr::createAudioFileWithPath(copy.path(), true);
    ASSERT_TRUE(reread);
    owner.file = reread;
    sheet.saveLocalClicked();
    EXPECT_EQ(reread->albumImgs().size(), picturesBefore + 1) << "the saved cover is recognised by its bytes";
}

// The names become "mp3" and "m4a", since gtest test names can't contain the hyphens and dots of
// the file names. They must also be unique, so a second file with the same first three letters
// needs a different naming rule.
INSTANTIATE_TEST_SUITE_P(Files, SaveToLocalTest, ::testing::Values("mp3-id3v24.mp3", "m4a-aac.m4a"),
                         [](const auto& info) { return std::string(info.param).substr(0, 3); });

} // namespace

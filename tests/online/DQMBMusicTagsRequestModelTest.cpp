#include "online/DQMBMusicTagsRequestModel.h"

#include "DQBaseCore/Classes/DQWebSite.h"
#include "engine/ZORMp3TagSettings.h"
#include "online/DQMusicBrainzCoverArtFetcher.h"
#include "platform/core/UserDefaults.h"
#include "tests/common/FakeWebServer.h"
#include "tests/common/TestSupport.h"
#include "tests/online/MBReplies.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

using mbreplies::Track;
using testsupport::spinUntil;

TEST(MBQueryTest, BuildsEachPartOnlyFromAnInput)
{
    struct Case {
        const char *title, *artist, *album, *query;
    };
    const Case cases[] = {
        {"Hello", "Adele", "25", "\"Hello\" AND artist:\"Adele\" AND release:\"25\""},
        {"Hello", "Adele", "", "\"Hello\" AND artist:\"Adele\""},
        {"", "", "25", " release:\"25\""},
        {"", "Adele", "25", " artist:\"Adele\" AND release:\"25\""},
        {"Hello", "", "", "\"Hello\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DQMBMusicTagsRequestModel::getQueryString(QString::fromUtf8(c.title), QString::fromUtf8(c.artist),
                                                            QString::fromUtf8(c.album)),
                  QString::fromUtf8(c.query));
}

DQMBReleaseModel releaseOf(const QByteArray& releaseXml)
{
    const MBMetadataPtr metadata = MBMetadata::metadataWithXml(releaseXml, nullptr);
    EXPECT_TRUE(metadata);
    return metadata ? DQMBReleaseModel(metadata->Release()) : DQMBReleaseModel();
}

// The values of the track at a place, or none there.
DQMBTrackValues valuesAt(const QByteArray& releaseXml, DQMBTrackPlace place)
{
    const DQMBReleaseModel release = releaseOf(releaseXml);
    const DQMBTrackModel* track = release.trackAt(place);
    EXPECT_TRUE(track) << place.medium << "/" << place.track;
    return track ? track->values : DQMBTrackValues();
}

QList<Track> twelveTracks()
{
    QList<Track> tracks;
    for (int i = 1; i <= 12; ++i)
        tracks.append({QStringLiteral("Song %1").arg(QChar(u'A' + i)), QStringLiteral("Artist %1").arg(QChar(u'A' + i))});
    return tracks;
}

// Twelve tracks on one medium, changed by the case, and the track the inputs should pick.
struct BestMatchRow {
    const char* name;
    std::function<void(QList<Track>&)> change;
    const char* title;
    const char* artist;
    std::optional<DQMBTrackPlace> expected;
    const char* recordingId = "rec-5"; // the search's hit
};

void PrintTo(const BestMatchRow& row, std::ostream* os)
{
    *os << row.name;
}

class MBBestMatchTest : public ::testing::TestWithParam<BestMatchRow> {};

TEST_P(MBBestMatchTest, PicksTheTrackTheInputsName)
{
    const BestMatchRow& row = GetParam();
    QList<Track> tracks = twelveTracks();
    if (row.change)
        row.change(tracks);
    EXPECT_EQ(releaseOf(mbreplies::releaseReply(tracks)).bestMatch(QString::fromUtf8(row.title), QString::fromUtf8(row.artist),
                                                                 QString::fromUtf8(row.recordingId)),
              row.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, MBBestMatchTest,
    ::testing::Values(BestMatchRow{"TitleAndArtistBoth",
                                   [](QList<Track>& t) {
                                       t[2] = {u"My Song"_s, u"The Band"_s};
                                   },
                                   "My Song (Live)", "The Band & Friends", DQMBTrackPlace{0, 2}},
                      BestMatchRow{"TheFirstOfTwoFullMatches",
                                   [](QList<Track>& t) {
                                       t[3] = t[7] = {u"Tune"_s, u"Crew"_s};
                                   },
                                   "Tune", "Crew", DQMBTrackPlace{0, 3}},
                      BestMatchRow{"ElseTheLastTitle", [](QList<Track>& t) { t[1].title = t[4].title = u"Match"_s; },
                                   "Match", "nobody", DQMBTrackPlace{0, 4}},
                      BestMatchRow{"ElseTheLastArtist", [](QList<Track>& t) { t[3].artist = t[6].artist = u"Crew"_s; },
                                   "nothing", "Crew", DQMBTrackPlace{0, 6}},
                      BestMatchRow{"ElseTheSearchedRecording", nullptr, "x", "y", DQMBTrackPlace{0, 4}},
                      BestMatchRow{"NothingWhenTheSearchedRecordingIsMissing", nullptr, "x", "y", std::nullopt,
                                   "rec-other"},
                      BestMatchRow{"AnEmptyTitleIsNoMatch",
                                   [](QList<Track>& t) {
                                       t[5] = {QString(), u"The Band"_s};
                                       t[8].title = u"Tune"_s;
                                   },
                                   "Tune", "The Band", DQMBTrackPlace{0, 8}},
                      BestMatchRow{"NoTracks", [](QList<Track>& t) { t.clear(); }, "x", "y", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MBReleaseModelTest, NumbersEachTrackOnItsMediumAndKeepsTheValuesAFileTakes)
{
    QList<Track> tracks = twelveTracks();
    tracks[2] = {QStringLiteral("My Song"), QStringLiteral("The Band"), QStringLiteral("rec-mine")};
    const DQMBReleaseModel release = releaseOf(mbreplies::releaseReply(tracks));
    ASSERT_EQ(release.media().size(), 1);
    ASSERT_EQ(release.media().first().tracks.size(), 12);
    EXPECT_FALSE(release.trackAt({0, 12}));
    EXPECT_FALSE(release.trackAt({1, 0}));
    const DQMBTrackModel& third = *release.trackAt({0, 2});
    EXPECT_EQ(third.position, 3);
    EXPECT_EQ(third.recordingId, QStringLiteral("rec-mine"));
    EXPECT_EQ(third.values.value(3), QStringLiteral("03/12"));
    EXPECT_EQ(third.values.value(16), QStringLiteral("01/01"));
    EXPECT_EQ(third.values.value(15), QStringLiteral("0"));
    EXPECT_EQ(third.tags.value(QStringLiteral("title")), QStringLiteral("My Song"));
    EXPECT_EQ(third.customTags.value(QStringLiteral("MusicBrainz Release Track Id")), QStringLiteral("rec-mine"));
    // Neither an empty value nor "0" is among the values a file takes.
    EXPECT_FALSE(third.tags.contains(QStringLiteral("partOfCompilation")));
    EXPECT_FALSE(third.tags.contains(QStringLiteral("date")));
    EXPECT_FALSE(third.customTags.contains(QStringLiteral("ASIN")));
}

// One recording on both media: each copy keeps its own medium's numbers.
TEST(MBReleaseModelTest, ARecordingOnTwoMediaKeepsEachMediumsNumbers)
{
    const Track shared{QStringLiteral("Shared"), QStringLiteral("The Band"), QStringLiteral("rec-shared")};
    const QByteArray xml = mbreplies::mediaReleaseReply(
        {{{QStringLiteral("One"), QStringLiteral("A")}, shared, {QStringLiteral("Three"), QStringLiteral("C")}},
         {shared, {QStringLiteral("Five"), QStringLiteral("E")}}});
    const DQMBTrackValues first = valuesAt(xml, {0, 1});
    const DQMBTrackValues second = valuesAt(xml, {1, 0});
    EXPECT_EQ(first.value(23), QStringLiteral("rec-shared"));
    EXPECT_EQ(second.value(23), QStringLiteral("rec-shared"));
    EXPECT_EQ(first.value(3), QStringLiteral("02/03"));
    EXPECT_EQ(first.value(16), QStringLiteral("01/02"));
    EXPECT_EQ(second.value(3), QStringLiteral("01/02"));
    EXPECT_EQ(second.value(16), QStringLiteral("02/02"));
    EXPECT_EQ(releaseOf(xml).bestMatch(QStringLiteral("Shared"), QStringLiteral("The Band"), QString()), (DQMBTrackPlace{0, 1}));
}

TEST(MBValueRulesTest, CompilationFlagNeedsTheExactVariousArtistsCredit)
{
    const QList<Track> one{{QStringLiteral("T"), QStringLiteral("A")}};
    EXPECT_EQ(valuesAt(mbreplies::releaseReply(one, QStringLiteral("Various Artists")), {0, 0}).value(15), QStringLiteral("1"));
    EXPECT_EQ(valuesAt(mbreplies::releaseReply(one, QStringLiteral("Various artists")), {0, 0}).value(15), QStringLiteral("0"));
}

TEST(MBValueRulesTest, WorkRelationsGiveComposersLyricistsAndTheLaterWorkWins)
{
    const DQMBTrackValues first = valuesAt(mbreplies::fullReleaseReply(), {0, 0});
    EXPECT_EQ(first.value(8), QStringLiteral("E"));
    EXPECT_EQ(first.value(9), QStringLiteral("Ex"));
    EXPECT_EQ(first.value(10), QStringLiteral("C"));
    EXPECT_FALSE(first.contains(11));
    EXPECT_EQ(first.value(17), QStringLiteral("I1;I2"));
    EXPECT_EQ(first.value(28), QStringLiteral("Album/Compilation"));
    EXPECT_EQ(first.value(14), QStringLiteral("CAT-7"));
    EXPECT_EQ(first.value(19), QStringLiteral("Label Co"));
}

// A release group as the service may send it, and the album type a file takes from it.
struct ReleaseGroupRow {
    const char* name;
    QByteArray group;
    std::optional<QString> albumType;
};

void PrintTo(const ReleaseGroupRow& row, std::ostream* os)
{
    *os << row.name;
}

class MBReleaseGroupTest : public ::testing::TestWithParam<ReleaseGroupRow> {};

TEST_P(MBReleaseGroupTest, APartTheReleaseLacksIsNotWritten)
{
    QByteArray xml = mbreplies::fullReleaseReply();
    const QByteArray full = "<release-group id=\"rg-1\" type=\"Compilation\"><primary-type>Album</primary-type></release-group>";
    ASSERT_TRUE(xml.contains(full));
    xml.replace(full, GetParam().group);
    const DQMBReleaseModel release = releaseOf(xml);
    const DQMBTrackModel* track = release.trackAt({0, 0});
    ASSERT_TRUE(track);
    const QString key = QStringLiteral("MusicBrainz Album Type");
    EXPECT_EQ(track->customTags.contains(key) ? std::optional(track->customTags.value(key)) : std::nullopt,
              GetParam().albumType);
    EXPECT_EQ(track->customTags.contains(QStringLiteral("MusicBrainz Release Group Id")), !GetParam().group.isEmpty());
    for (const QString& value : track->customTags)
        EXPECT_NE(value, QStringLiteral("/"));
}

INSTANTIATE_TEST_SUITE_P(
    MBValueRules, MBReleaseGroupTest,
    ::testing::Values(
        ReleaseGroupRow{"BothTypes", "<release-group id=\"rg-1\" type=\"Compilation\"><primary-type>Album</primary-type></release-group>",
                        QStringLiteral("Album/Compilation")},
        ReleaseGroupRow{"PrimaryTypeOnly", "<release-group id=\"rg-1\"><primary-type>Album</primary-type></release-group>",
                        QStringLiteral("Album")},
        ReleaseGroupRow{"TypeOnly", "<release-group id=\"rg-1\" type=\"Single\"/>", QStringLiteral("Single")},
        ReleaseGroupRow{"NoType", "<release-group id=\"rg-1\"/>", std::nullopt},
        ReleaseGroupRow{"NoReleaseGroup", "", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MBValueRulesTest, OneWorkWithTwoComposersJoinsThem)
{
    QByteArray xml = mbreplies::fullReleaseReply();
    // Without the second work, the first work's two composers remain; "Composer" is not one.
    const qsizetype from = xml.indexOf("<relation type=\"performance\"><target>w2");
    const qsizetype to = xml.indexOf("</relation-list>\n        </recording>");
    xml.remove(from, to - from);
    const DQMBTrackValues first = valuesAt(xml, {0, 0});
    EXPECT_EQ(first.value(8), QStringLiteral("A,B"));
    EXPECT_EQ(first.value(9), QStringLiteral("Ax,By"));
}

// The look-up against a fake MusicBrainz and cover-art archive.
class MBLookUpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MBConnection::setPacing({0, 1500});
        auto& defaults = platform::UserDefaults::standard();
        defaults.setString(MBServerAddressKey, QString::fromLatin1(server.baseUrl()));
        defaults.setString(DQCoverArtArchiveAddressKey, QString::fromLatin1(server.baseUrl()));
        defaults.setString(DQWebSiteURLKey, QStringLiteral("https://example.invalid"));
    }
    void TearDown() override { MBConnection::setPacing({}); }

    struct Result {
        int calls = 0;
        std::optional<DQError> error;
        DQMBMusicTagsResponcePtr response;
    };

    std::shared_ptr<Result> lookUp(const QVariantMap& params)
    {
        auto result = std::make_shared<Result>();
        auto model = std::make_shared<DQMBMusicTagsRequestModel>();
        model->requestWithParams(params, [result](const DQError* error, const DQMBMusicTagsResponcePtr& response) {
            ++result->calls;
            if (error)
                result->error = *error;
            result->response = response;
        });
        return result;
    }

    static QByteArray pictureBytes(const char* format) { return testsupport::pictureBytes(format, Qt::red); }

    // The service answers; path → answer, anything else 404.
    void serve(QMap<QByteArray, FakeWebServer::Answer> answers)
    {
        server.setHandler([answers](const FakeWebServer::Request& request) {
            return answers.value(request.path(), FakeWebServer::Answer{404, "{}"});
        });
    }

    FakeWebServer server;
};

const QVariantMap kFullInput{{u"track"_s, u"First Song"_s}, {u"artist"_s, u"Alice"_s}, {u"album"_s, u"Full Album"_s}};

TEST_F(MBLookUpTest, MapsTheReleaseToTheFileFields)
{
    serve({{"/ws/2/recording", {200, mbreplies::searchReply(u"rec-a"_s, u"rel-full"_s)}},
           {"/ws/2/release/rel-full", {200, mbreplies::fullReleaseReply()}}});
    const auto result = lookUp(kFullInput);
    ASSERT_TRUE(spinUntil([&] { return result->calls > 0; }));
    testsupport::spinFor(50);
    ASSERT_EQ(result->calls, 1);
    ASSERT_FALSE(result->error);
    const DQMBMusicTagsResponce& r = *result->response;
    EXPECT_EQ(r.defaultPlace(), (DQMBTrackPlace{0, 0}));
    const QMap<QString, QString> expected{{u"title"_s, u"First Song"_s},
                                          {u"artist"_s, u"Alice"_s},
                                          {u"album"_s, u"Full Album"_s},
                                          {u"track"_s, u"01/03"_s},
                                          {u"date"_s, u"2001-02-03"_s},
                                          {u"albumArtist"_s, u"Alice & Bobby"_s},
                                          {u"sortAlbumArtist"_s, u"Alice, A & Bob, B"_s},
                                          {u"sortArtist"_s, u"Alice, A"_s},
                                          {u"composer"_s, u"E"_s},
                                          {u"sortComposer"_s, u"Ex"_s},
                                          {u"lyricist"_s, u"C"_s},
                                          {u"catalog"_s, u"CAT-7"_s},
                                          {u"discNumber"_s, u"01/02"_s},
                                          {u"ISRC"_s, u"I1;I2"_s},
                                          {u"mediaType"_s, u"CD"_s},
                                          {u"publisher"_s, u"Label Co"_s}};
    EXPECT_EQ(r.tags(), expected);
    EXPECT_EQ(r.customTags().value(u"MusicBrainz Release Track Id"_s), QStringLiteral("rec-a"));
    EXPECT_EQ(r.customTags().value(u"MusicBrainz Album Artist Id"_s), QStringLiteral("aa-1"));
    EXPECT_EQ(r.customTags().value(u"ASIN"_s), QStringLiteral("B000TEST"));
    EXPECT_EQ(r.customTags().value(u"MusicBrainz Album Type"_s), QStringLiteral("Album/Compilation"));
    EXPECT_FALSE(r.tags().contains(u"partOfCompilation"_s)); // u"0"_s is never stored
    EXPECT_TRUE(r.albumImg().isEmpty());
    ASSERT_EQ(r.release().media().size(), 2);
    EXPECT_EQ(r.release().media().at(0).tracks.size(), 3);
    EXPECT_EQ(r.release().media().at(1).tracks.size(), 2);

    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_EQ(server.requests().at(0).queryValue(u"query"_s),
              QStringLiteral("\"First Song\" AND artist:\"Alice\" AND release:\"Full Album\""));
    EXPECT_TRUE(server.requests().at(0).headers.value("user-agent").startsWith("Orrelby("));
}

// A real release answer, and the track of it the look-up should fill.
struct MediumRow {
    const char* name;
    const char* fixture;
    const char* title;
    DQMBTrackPlace place;
    const char* track;
    const char* discNumber;
};

void PrintTo(const MediumRow& row, std::ostream* os)
{
    *os << row.name;
}

class MBMediumLookUpTest : public MBLookUpTest, public ::testing::WithParamInterface<MediumRow> {};

TEST_P(MBMediumLookUpTest, FillsTheTrackFromTheMediumThatHoldsIt)
{
    const MediumRow& row = GetParam();
    serve({{"/ws/2/recording", {200, mbreplies::searchReply(u"rec"_s, u"rel"_s)}},
           {"/ws/2/release/rel",
            {200,
             testsupport::readBytes(
                 testsupport::fixturePath(QStringLiteral("musicbrainz/") + QString::fromUtf8(row.fixture)))}}});
    const auto result
        = lookUp({{u"track"_s, QString::fromUtf8(row.title)}, {u"artist"_s, u"nobody"_s}, {u"album"_s, u"any"_s}});
    ASSERT_TRUE(spinUntil([&] { return result->calls > 0; }));
    ASSERT_FALSE(result->error) << result->error->description.toStdString();
    const DQMBMusicTagsResponce& r = *result->response;
    EXPECT_EQ(r.defaultPlace(), row.place);
    EXPECT_EQ(r.tags().value(u"title"_s), QString::fromUtf8(row.title));
    EXPECT_EQ(r.tags().value(u"track"_s), QString::fromUtf8(row.track));
    EXPECT_EQ(r.tags().value(u"discNumber"_s), QString::fromUtf8(row.discNumber));
}

// Every medium is searched, the pregap first and data tracks last.
INSTANTIATE_TEST_SUITE_P(
    MBLookUp, MBMediumLookUpTest,
    ::testing::Values(
        MediumRow{"SecondDisc", "release-three-media.xml", "Mountain Jan", {1, 2}, "03/15", "02/03"},
        MediumRow{"LastTrackOfThirdDisc", "release-three-media.xml", "Telephone Songs", {2, 18}, "19/19", "03/03"},
        MediumRow{"FirstDisc", "release-three-media.xml", "Dapperstreet", {0, 13}, "14/14", "01/03"},
        MediumRow{"Pregap", "release-pregap.xml", "[untitled]", {0, 0}, "00/12", "01/01"},
        MediumRow{"AfterThePregap", "release-pregap.xml", "Old Mary", {0, 11}, "11/12", "01/01"},
        MediumRow{"DataTrack", "release-data-tracks.xml", "Kick Out the Jams", {0, 0}, "01/198", "01/01"}),
    [](const auto& info) { return std::string(info.param.name); });

// A picture the archive serves, and the format the front cover keeps.
struct CoverFormatRow {
    const char* name;
    const char* format;
    quint64 fileType;
};

void PrintTo(const CoverFormatRow& row, std::ostream* os)
{
    *os << row.name;
}

class MBCoverFormatTest : public MBLookUpTest, public ::testing::WithParamInterface<CoverFormatRow> {};

TEST_P(MBCoverFormatTest, FetchesTheFullCoverThroughARedirectAndKeepsItsBytes)
{
    const CoverFormatRow& row = GetParam();
    const QByteArray picture = pictureBytes(row.format);
    const QByteArray base = server.baseUrl();
    serve({{"/ws/2/recording", {200, mbreplies::searchReply(u"rec-a"_s, u"rel-full"_s)}},
           {"/ws/2/release/rel-full", {200, mbreplies::fullReleaseReply()}},
           {"/release/rel-full", FakeWebServer::Answer::redirect(base + "/listing/rel-full")},
           {"/listing/rel-full",
            {200,
             "{\"images\":[{\"image\":\"" + base + "/img/full\",\"thumbnails\":{\"large\":\"" + base
                 + "/img/500\",\"small\":\"" + base + "/img/250\"}}]}"}},
           {"/img/full", FakeWebServer::Answer::redirect(base + "/img/full.picture")},
           {"/img/full.picture", {200, picture}}});
    QVariantMap input = kFullInput;
    input.insert(u"Key_BOOL_RequestImage"_s, true);
    const auto result = lookUp(input);
    ASSERT_TRUE(spinUntil([&] { return result->calls > 0; }));
    ASSERT_FALSE(result->error);
    const DQMBMusicTagsResponce& r = *result->response;
    ASSERT_TRUE(r.coverArtItem());
    EXPECT_EQ(r.coverArtItem()->largeThumbnail(), QString::fromLatin1(base + "/img/500"));
    EXPECT_EQ(r.coverArtItem()->smallThumbnail(), QString::fromLatin1(base + "/img/250"));
    ASSERT_EQ(r.albumImg().size(), 1);
    const ZORAudioAlbumImgItemPtr cover = r.albumImg().first();
    EXPECT_EQ(cover->coverType(), 3);
    EXPECT_EQ(cover->fileType(), row.fileType);
    EXPECT_EQ(cover->imageData(), picture) << "not re-encoded";
    // With the preference at "Keep the picture's format", the file gets these very bytes.
    ZORMp3TagSettings::sharedSettings().setArtworkFmtOption(0);
    EXPECT_EQ(cover->outPicture().data, picture);
    EXPECT_EQ(cover->outPicture().mimeType, ZORAudioAlbumImgItem::mimeTypeWithFileType(row.fileType));
}

INSTANTIATE_TEST_SUITE_P(MBLookUp, MBCoverFormatTest,
                         ::testing::Values(CoverFormatRow{"Png", "PNG", ZORImageFileTypePNG},
                                           CoverFormatRow{"Jpeg", "JPG", ZORImageFileTypeJPEG}),
                         [](const auto& info) { return std::string(info.param.name); });

// A cover-art listing and the image of it taken as the front cover.
struct ListingRow {
    const char* name;
    QByteArray images;
    QString expected;
};

class CoverListingTest : public MBLookUpTest, public ::testing::WithParamInterface<ListingRow> {};

TEST_P(CoverListingTest, TakesTheImageMarkedAsFront)
{
    serve({{"/release/rel", {200, "{\"images\":[" + GetParam().images + "]}"}}});
    auto fetcher = std::make_shared<DQMusicBrainzCoverArtFetcher>();
    DQMBCoverArtItemPtr found;
    bool done = false;
    fetcher->fetchImageWithReleaseID(QStringLiteral("rel"), [&](const DQMBCoverArtItemPtr& item, const DQError*) {
        found = item;
        done = true;
    });
    ASSERT_TRUE(spinUntil([&] { return done; }));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->largeImageUrl(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    MBLookUp, CoverListingTest,
    ::testing::Values(
        ListingRow{"BackCoverFirst",
                   R"({"image":"back","front":false,"types":["Back"]},{"image":"booklet","front":false,"types":["Booklet"]},)"
                   R"({"image":"front","front":true,"types":["Front"]})",
                   QStringLiteral("front")},
        ListingRow{"OnlyTheTypeSaysFront", R"({"image":"back","types":["Back"]},{"image":"front","types":["Front","Booklet"]})",
                   QStringLiteral("front")},
        ListingRow{"NoneMarked", R"({"image":"one","front":false},{"image":"two","front":false})", QStringLiteral("one")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MBLookUpTest, AMissingCoverStillGivesTheTags)
{
    serve({{"/ws/2/recording", {200, mbreplies::searchReply(u"rec-a"_s, u"rel-full"_s)}},
           {"/ws/2/release/rel-full", {200, mbreplies::fullReleaseReply()}}});
    QVariantMap input = kFullInput;
    input.insert(u"Key_BOOL_RequestImage"_s, true);
    const auto result = lookUp(input);
    ASSERT_TRUE(spinUntil([&] { return result->calls > 0; }));
    ASSERT_FALSE(result->error);
    EXPECT_EQ(result->response->tags().value(u"title"_s), QStringLiteral("First Song"));
    EXPECT_TRUE(result->response->albumImg().isEmpty());
    EXPECT_FALSE(result->response->coverArtItem());
}

TEST_F(MBLookUpTest, NoInputFailsAtOnceWithoutAsking)
{
    const auto result = lookUp({{u"track"_s, u""_s}});
    EXPECT_EQ(result->calls, 1);
    ASSERT_TRUE(result->error);
    EXPECT_EQ(result->error->domain, QStringLiteral("com.kd.mbsearch"));
    EXPECT_EQ(result->error->code, -1002);
    testsupport::spinFor(100);
    EXPECT_TRUE(server.requests().isEmpty());
}

struct LookUpFailure {
    const char* name;
    FakeWebServer::Answer search;
    FakeWebServer::Answer release;
    qint64 code;
};

void PrintTo(const LookUpFailure& c, std::ostream* os)
{
    *os << c.name;
}

class MBLookUpFailureTest : public MBLookUpTest, public ::testing::WithParamInterface<LookUpFailure> {};

TEST_P(MBLookUpFailureTest, EndsWithOneClearError)
{
    const LookUpFailure& c = GetParam();
    serve({{"/ws/2/recording", c.search}, {"/ws/2/release/rel-1", c.release}});
    const auto result = lookUp(kFullInput);
    ASSERT_TRUE(spinUntil([&] { return result->calls > 0; }, 5000));
    testsupport::spinFor(50);
    EXPECT_EQ(result->calls, 1);
    ASSERT_TRUE(result->error);
    EXPECT_FALSE(result->response);
    EXPECT_FALSE(result->error->description.isEmpty());
    if (c.code) {
        EXPECT_EQ(result->error->code, c.code);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, MBLookUpFailureTest,
    ::testing::Values(
        LookUpFailure{"NothingFound", {200, mbreplies::emptySearchReply()}, {}, -1002},
        LookUpFailure{"NoRelease",
                      {200,
                       "<metadata xmlns=\"http://musicbrainz.org/ns/mmd-2.0#\"><recording-list>"
                       "<recording id=\"r\"><title>x</title></recording></recording-list></metadata>"},
                      {},
                      -1002},
        LookUpFailure{"SearchRateLimited", {503, "<error/>"}, {}, 503},
        LookUpFailure{"ReleaseBadRequest", {200, mbreplies::searchReply(u"r"_s, u"rel-1"_s)}, {400, "<error/>"}, 400},
        LookUpFailure{"ReleaseNotFound", {200, mbreplies::searchReply(u"r"_s, u"rel-1"_s)}, {404, "<error/>"}, 404},
        LookUpFailure{"ReleaseMalformed", {200, mbreplies::searchReply(u"r"_s, u"rel-1"_s)}, {200, "<metadata"}, 0},
        LookUpFailure{
            "ReleaseSilent", {200, mbreplies::searchReply(u"r"_s, u"rel-1"_s)}, FakeWebServer::Answer::silent(), 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MBLookUpTest, ACancelledLookUpNeverCompletes)
{
    serve({{"/ws/2/recording", {200, mbreplies::searchReply(u"rec-a"_s, u"rel-full"_s)}},
           {"/ws/2/release/rel-full", {200, mbreplies::fullReleaseReply()}}});
    int calls = 0;
    auto model = std::make_shared<DQMBMusicTagsRequestModel>();
    model->requestWithParams(kFullInput, [&](const DQError*, const DQMBMusicTagsResponcePtr&) { ++calls; });
    model->cancel();
    model.reset();
    ASSERT_TRUE(spinUntil([&] { return server.requests().size() == 2; }));
    testsupport::spinFor(200);
    EXPECT_EQ(calls, 0);
}

} // namespace

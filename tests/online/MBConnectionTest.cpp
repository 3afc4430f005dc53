/*
 * Sends MusicBrainz requests through MBConnection to a FakeWebServer and checks both ends: the
 * request line and headers the server recorded, and the metadata or error handed back. The
 * fixture's enqueue counts the runs of the success and failure blocks in a shared Outcome, and a
 * test spins the event loop until settled sees one of them. Pacing is static state of
 * MBConnection, so the fixture changes it before each test and puts the default back afterwards. A
 * table of bad answers checks that a failure reaches the failure block once and the success block
 * not at all.
 */
#include "platform/MusicBrainz/MBConnection.h"

#include "tests/common/FakeWebServer.h"
#include "tests/common/TestSupport.h"
#include "tests/online/MBReplies.h"

#include <gtest/gtest.h>

#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

using testsupport::spinUntil;

// What one enqueued request delivered: at most one of the two blocks may run.
struct Outcome {
    // Counted rather than flagged, so that a block run twice shows up as well as both blocks
    // having run.
    int successes = 0;
    int failures = 0;
    MBMetadataPtr metadata;
    std::optional<DQError> error;
};

class MBConnectionTest : public ::testing::Test {
protected:
    // With the default pacing, requests to one host leave about a second apart, as the spacing
    // test below checks. The other tests replace it so as not to wait.
    void SetUp() override { MBConnection::setPacing({0, 2000}); }
    // The pacing belongs to the class and not to a connection, so it would otherwise carry over
    // into later tests.
    void TearDown() override { MBConnection::setPacing({}); }

    // Starts the request and returns before its answer is in. The caller has to spin the event
    // loop until settled is true before it reads the outcome. Both blocks share ownership of the
    // outcome, so a late one still finds it alive.
    std::shared_ptr<Outcome> enqueue(const MBRequest& request, const QString& server)
    {
        auto outcome = std::make_shared<Outcome>();
        // The connection is a temporary: the request must live on without it.
        MBConnection(QStringLiteral("Orrelby"), server, 0, QStringLiteral("Orrelby(1.2.3)(https://example.invalid)"))
            .enqueueRequest(
                request,
                [outcome](const MBMetadataPtr& metadata) {
                    ++outcome->successes;
                    outcome->metadata = metadata;
                },
                [outcome](const DQError* error) {
                    ++outcome->failures;
                    // A failure counts even without an error object. The tests that need the error
                    // check for it separately.
                    if (error)
                        outcome->error = *error;
                });
        return outcome;
    }

    // True from the first block on. It cannot tell whether a second one follows, so a test that
    // cares spins a little longer.
    static bool settled(const std::shared_ptr<Outcome>& outcome)
    {
        return outcome->successes + outcome->failures > 0;
    }

    FakeWebServer server;
};

// The query holds quotes, an ampersand and a plus sign, which a careless encoding would change on
// the way. It has to come back from the server's decoding exactly as it went in.
TEST_F(MBConnectionTest, SearchGoesOutAsTheServiceExpects)
{
    server.setHandler([](const FakeWebServer::Request&) { return FakeWebServer::Answer{200, mbreplies::emptySearchReply()}; });
    const QString query = QStringLiteral("\"Rock & Roll + More\" AND artist:\"Adele\"");
    const auto outcome = enqueue(MBRequest::searchForEntity(MBRequest::EntityRecording, query, 10, 0),
                                 QString::fromLatin1(server.baseUrl()));
    ASSERT_TRUE(spinUntil([&] { return settled(outcome); }));

    ASSERT_EQ(server.requests().size(), 1);
    const FakeWebServer::Request& sent = server.requests().first();
    EXPECT_EQ(sent.method, "GET");
    EXPECT_EQ(sent.path(), "/ws/2/recording");
    EXPECT_EQ(sent.queryValue(QStringLiteral("query")), query);
    // The raw target is checked too: a bare & would end the parameter early, and a bare + may be
    // read as a space.
    EXPECT_TRUE(sent.target.contains("%26")) << sent.target.constData();
    EXPECT_TRUE(sent.target.contains("%2B")) << sent.target.constData();
    EXPECT_EQ(sent.queryValue(QStringLiteral("limit")), QStringLiteral("10"));
    EXPECT_EQ(sent.queryValue(QStringLiteral("offset")), QStringLiteral("0"));
    EXPECT_EQ(sent.headers.value("user-agent"), "Orrelby(1.2.3)(https://example.invalid)");
    EXPECT_EQ(outcome->successes, 1);
    // An empty result list is a success with no elements, not a failure.
    EXPECT_EQ(outcome->metadata->RecordingList().elementCount(), 0);
}

TEST_F(MBConnectionTest, ReleaseLookUpAsksForEveryIncludedPart)
{
    server.setHandler([](const FakeWebServer::Request&) { return FakeWebServer::Answer{200, mbreplies::fullReleaseReply()}; });
    // The last argument selects the parts to include. With this value the request must name the 13
    // parts listed below, no more and no fewer.
    const auto outcome = enqueue(MBRequest::lookupWithEntity(MBRequest::EntityRelease, QStringLiteral("rel-full"), 25210287),
                                 QString::fromLatin1(server.baseUrl()));
    ASSERT_TRUE(spinUntil([&] { return settled(outcome); }));

    const FakeWebServer::Request& sent = server.requests().first();
    EXPECT_EQ(sent.path(), "/ws/2/release/rel-full");
    // Takes the text after "inc=", 4 characters long, up to the next parameter. It works on the
    // raw target, where the plus signs between the names are still there to split on.
    const QByteArray inc = sent.target.mid(sent.target.indexOf("inc=") + 4).split('&').first();
    QStringList includes = QString::fromLatin1(inc).split(QLatin1Char('+'));
    // The order of the names does not matter, so both lists are compared sorted.
    includes.sort();
    EXPECT_EQ(includes,
              (QStringList{u"aliases"_s, u"annotation"_s, u"artist-credits"_s, u"artist-rels"_s, u"artists"_s,
                           u"isrcs"_s, u"labels"_s, u"media"_s, u"recording-level-rels"_s, u"recordings"_s,
                           u"release-groups"_s, u"work-level-rels"_s, u"work-rels"_s}));
}

// The reply declares a default XML namespace, and its elements must still be found by their plain
// names. The expected values come from fullReleaseReply, so the two have to be changed together.
TEST_F(MBConnectionTest, ReadsTheReleaseWhateverItsNamespace)
{
    server.setHandler([](const FakeWebServer::Request&) { return FakeWebServer::Answer{200, mbreplies::fullReleaseReply()}; });
    const auto outcome = enqueue(MBRequest::lookupWithEntity(MBRequest::EntityRelease, QStringLiteral("rel-full"), 25210287),
                                 QString::fromLatin1(server.baseUrl()));
    ASSERT_TRUE(spinUntil([&] { return settled(outcome); }));
    ASSERT_TRUE(outcome->metadata);

    const MBRelease& release = outcome->metadata->Release();
    EXPECT_EQ(release.Title(), QStringLiteral("Full Album"));
    // The second credit names the artist "Bobby" while the artist element says "Bob": the credited
    // name wins here, and the join phrase " & " comes from the first credit.
    EXPECT_EQ(release.ArtistCredit().getArtistsNameStringValue(), QStringLiteral("Alice & Bobby"));
    // The sort names come from the artist elements, so "Bob, B" stays although the credit says
    // "Bobby". The join phrase is used here as well.
    EXPECT_EQ(release.ArtistCredit().getArtistsSortNameStringValue(), QStringLiteral("Alice, A & Bob, B"));
    EXPECT_EQ(release.ReleaseGroup().PrimaryType(), QStringLiteral("Album"));
    // Type is the group's type attribute, whereas PrimaryType above is a child element. The reply
    // gives them different values so that a mix-up shows.
    EXPECT_EQ(release.ReleaseGroup().Type(), QStringLiteral("Compilation"));
    EXPECT_EQ(release.TextRepresentation().Script(), QStringLiteral("Latn"));
    ASSERT_EQ(release.MediumList().elementCount(), 2);
    const MBMedium& first = *release.MediumList().elementAtIndex(0);
    EXPECT_EQ(first.Position(), 1);
    EXPECT_EQ(first.TrackList().elementCount(), 3);
    // The sum of the three track lengths in milliseconds: 200000 + 100500 + 50000 = 350500.
    EXPECT_DOUBLE_EQ(first.getTotalDuration(), 350500.0);
    EXPECT_EQ(first.TrackList().elementAtIndex(1)->Length(), 100500);
    EXPECT_EQ(release.MediumList().elementAtIndex(1)->Position(), 2);
    // An index past the end gives null instead of failing.
    EXPECT_EQ(release.MediumList().elementAtIndex(2), nullptr);
}

// Parses a release with almost nothing in it, without a server. Code that reads metadata can chain
// calls such as ReleaseGroup().Type() without checking each step, because a missing part reads as
// an empty object, list or string.
TEST_F(MBConnectionTest, AbsentPartsReadAsEmpty)
{
    QString reason;
    const MBMetadataPtr bare = MBMetadata::metadataWithXml(
        "<metadata xmlns=\"http://musicbrainz.org/ns/mmd-2.0#\"><release id=\"r\"><release-group id=\"g\"/></release></metadata>",
        &reason);
    ASSERT_TRUE(bare) << reason.toStdString();
    EXPECT_EQ(bare->Release().LabelInfoList().elementCount(), 0);
    EXPECT_EQ(bare->Release().ReleaseGroup().Type(), QString());
    EXPECT_EQ(bare->Release().ArtistCredit().getArtistsNameStringValue(), QString());
    EXPECT_EQ(bare->RecordingList().elementCount(), 0);
}

struct FailureCase {
    const char* name;
    FakeWebServer::Answer answer;
    qint64 expectedCode; // 0: any
};

// GoogleTest finds this overload through the type's namespace and prints the row's name. Without
// it a failure message would show the raw bytes of the struct.
void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.name;
}

// Adds a parameter to the existing fixture, so the rows can use its server, its pacing and
// enqueue.
class MBConnectionFailureTest : public MBConnectionTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(MBConnectionFailureTest, RunsTheFailureBlockOnly)
{
    const FailureCase& c = GetParam();
    server.setHandler([&](const FakeWebServer::Request&) { return c.answer; });
    const auto outcome = enqueue(MBRequest::searchForEntity(MBRequest::EntityRecording, QStringLiteral("x"), 10, 0),
                                 QString::fromLatin1(server.baseUrl()));
    // The Silent row ends only when the client itself stops waiting, so this wait has to be longer
    // than the client's.
    ASSERT_TRUE(spinUntil([&] { return settled(outcome); }, 5000));
    // Gives a wrongly repeated or additional block time to run before the counts are checked.
    testsupport::spinFor(50);
    EXPECT_EQ(outcome->successes, 0);
    EXPECT_EQ(outcome->failures, 1);
    ASSERT_TRUE(outcome->error);
    EXPECT_FALSE(outcome->error->description.isEmpty());
    // Rows that failed without an error status leave the code open. For them it is enough that
    // there is an error with a description.
    if (c.expectedCode) {
        EXPECT_EQ(outcome->error->code, c.expectedCode);
    }
}

// The rows fall into three groups: error statuses, whose number must become the error's code;
// answers with status 200 whose body is broken XML or XML of another kind; and connections that
// bring no answer, either closed at once or left silent.
INSTANTIATE_TEST_SUITE_P(
    Answers, MBConnectionFailureTest,
    ::testing::Values(FailureCase{"RateLimited", {503, "<error><text>slow down</text></error>"}, 503},
                      FailureCase{"BadInclude", {400, "<error><text>bad inc</text></error>"}, 400},
                      FailureCase{"NotFound", {404, "<error><text>Not Found</text></error>"}, 404},
                      FailureCase{"MalformedXml", {200, "<metadata><recording-list>"}, 0},
                      FailureCase{"NotMetadata", {200, "<html><body>maintenance</body></html>"}, 0},
                      FailureCase{"ClosedWithoutAnswer", {0, {}, FakeWebServer::Answer::CloseWithoutAnswer}, 0},
                      FailureCase{"Silent", FakeWebServer::Answer::silent(), 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Nothing listens at the closed address, so the request fails before any HTTP is exchanged. It
// must still end in the failure block.
TEST_F(MBConnectionTest, RefusedConnectionFails)
{
    const auto outcome = enqueue(MBRequest::searchForEntity(MBRequest::EntityRecording, QStringLiteral("x"), 10, 0),
                                 QString::fromLatin1(FakeWebServer::closedBaseUrl()));
    ASSERT_TRUE(spinUntil([&] { return settled(outcome); }));
    EXPECT_EQ(outcome->failures, 1);
    EXPECT_EQ(outcome->successes, 0);
}

TEST_F(MBConnectionTest, SpacesRequestsToOneHostByASecond)
{
    // Puts back the default pacing that SetUp replaced, since the default is what this test
    // measures.
    MBConnection::setPacing({});
    server.setHandler([](const FakeWebServer::Request&) { return FakeWebServer::Answer{200, mbreplies::emptySearchReply()}; });
    const MBRequest search = MBRequest::searchForEntity(MBRequest::EntityRecording, QStringLiteral("x"), 10, 0);
    const auto first = enqueue(search, QString::fromLatin1(server.baseUrl()));
    // Queued at once behind the first. Each enqueue makes a connection object of its own, so the
    // spacing has to be kept across connections and not inside one.
    const auto second = enqueue(search, QString::fromLatin1(server.baseUrl()));
    ASSERT_TRUE(spinUntil([&] { return settled(first) && settled(second); }, 5000));
    ASSERT_EQ(server.requests().size(), 2);
    // Measured by arrival at the server. The 50 ms below a full second allow for timer slack and
    // for a first request that took longer to arrive.
    EXPECT_GE(server.requests().at(1).arrivalMs - server.requests().at(0).arrivalMs, 950);
}

} // namespace

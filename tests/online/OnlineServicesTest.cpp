/*
 * Runs the lyric request, the Last.fm cover look-up, the placing of covers and the auto-tagging of
 * files against one FakeWebServer that plays all the services. The base fixture points the service
 * addresses in the user defaults at that server and installs a bridge that records usage events;
 * later fixtures add unreachable addresses or real audio files. Defaults, pacing, timeout, bridge
 * and the auto-tag manager are shared by the whole process, so SetUp writes what a test relies on.
 * Most tests start an operation, spin the event loop until it ends, then compare results with the
 * requests the server recorded.
 */
#include "online/DQCoverItemMaker.h"
#include "online/DQLyricRequestModel.h"
#include "online/DQMusicAutoTagManager.h"
#include "online/DQMusicBrainzCoverArtFetcher.h"
#include "online/OnlineAlbumImgLRCFetcher.h"

#include "DQInterfaceConfig/DQInterfaceConfig.h"
#include "engine/ZORAudioFileMgr.h"
#include "platform/Http/HttpClient.h"
#include "platform/MusicBrainz/MBConnection.h"
#include "platform/core/UserDefaults.h"
#include "tests/common/AudioFileTestAccess.h"
#include "tests/common/FakeWebServer.h"
#include "tests/common/TestSupport.h"
#include "tests/online/MBReplies.h"

#include <QDialog>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

using testsupport::spinUntil;

// Records the usage events the code reports.
class RecordingBridge : public DQInterfaceBridge, public DQInterfaceReport {
public:
    // One object serves both as the bridge and as the report interface, so the events land in the
    // object the test holds.
    DQInterfaceReport* reportInterface() override { return this; }
    DQInterfaceAppInfo* appInfoInterface() override { return nullptr; }
    void reportWithIdentifier(const QString& identifier, const std::optional<QVariantMap>& params) override
    {
        std::lock_guard lock(m_mutex);
        // Stores "identifier:server", such as "start_request_lyric:site0". An event without
        // parameters or without a server keeps the colon with nothing after it.
        m_events.append(identifier + QLatin1Char(':') + params.value_or(QVariantMap()).value(u"server"_s).toString());
    }
    // Returns a copy made under the lock, so a test can compare it while further events come in.
    QStringList events()
    {
        std::lock_guard lock(m_mutex);
        return m_events;
    }

private:
    // Guards m_events, so events may be reported from another thread than the one that reads them.
    std::mutex m_mutex;
    QStringList m_events;
};

// Fixes colour and size, so that two calls with the same format stand for the same picture. The
// cover test relies on this to build a picture the file already holds.
QByteArray pictureBytes(const char* format) { return testsupport::pictureBytes(format, Qt::blue, 6); }

class OnlineServicesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DQInterfaceConfig::setBridge(bridge);
        auto& defaults = platform::UserDefaults::standard();
        defaults.setString(DQLyricServiceAddressKey, QString::fromLatin1(server.baseUrl()));
        // Four sites, one more than a request may try, so a test can see that the last one is left
        // alone.
        defaults.setObject(DQLyricServiceSitesKey, QStringList{u"site0"_s, u"site1"_s, u"site2"_s, u"site3"_s});
        defaults.setString(DQLastFmAddressKey, QString::fromLatin1(server.baseUrl()));
        // The Last.fm test expects this same key in the query it reads back from the server.
        ASSERT_TRUE(OnlineAlbumImgLRCFetcher::setApiKey(QStringLiteral("0123456789abcdef0123456789abcdef"), nullptr));
        defaults.setString(MBServerAddressKey, QString::fromLatin1(server.baseUrl()));
        defaults.setString(DQCoverArtArchiveAddressKey, QString::fromLatin1(server.baseUrl()));
        MBConnection::setPacing({0, 3000});
    }
    // Undoes the settings that live outside the fixture. The timeout is set back here because the
    // unreachable rows shorten it.
    void TearDown() override
    {
        MBConnection::setPacing({});
        platform::HttpClient::setDefaultTimeoutMs(0);
        DQInterfaceConfig::setBridge(nullptr);
    }

    struct LyricResult {
        // Counted, so that a completion that runs twice is noticed.
        int calls = 0;
        std::optional<DQError> error;
        QString lyric;
    };

    // Starts a lyric request and returns the result that its completion fills in later. Without
    // keep, the last reference held here goes when the function returns, so the request has to
    // stay alive by itself until it completes. With keep, the caller gets the model, for example
    // to cancel it.
    std::shared_ptr<LyricResult> requestLyric(const QVariantMap& params, DQLyricRequestModelPtr* keep = nullptr)
    {
        auto result = std::make_shared<LyricResult>();
        auto model = std::make_shared<DQLyricRequestModel>(params);
        model->requestWithCompletion([result](const DQError* error, const QString& lyric) {
            ++result->calls;
            if (error)
                result->error = *error;
            result->lyric = lyric;
        });
        if (keep)
            *keep = model;
        return result;
    }

    // The server parameter of each lyric request in order of arrival. Requests to any path but the
    // service's own default are left out, so a test that changes the path has to look at the
    // requests directly.
    QList<QString> sentServers() const
    {
        QList<QString> servers;
        for (const auto& request : server.requests())
            if (request.path() == "/phpLyricFetcher/core/searchlyric.php")
                servers.append(request.queryValue(u"server"_s));
        return servers;
    }

    std::shared_ptr<RecordingBridge> bridge = std::make_shared<RecordingBridge>();
    FakeWebServer server;
};

// An empty lyric counts as no lyric and sends the request on to the next site. The second answer
// is padded with blank lines and spaces, which must not stop it from being read.
TEST_F(OnlineServicesTest, LyricRequestAsksTheNextSiteUntilOneHasALyric)
{
    server.setHandler([](const FakeWebServer::Request& request) {
        if (request.queryValue(u"server"_s) == u"site0"_s)
            return FakeWebServer::Answer(200, "{\"lyric\":\"\"}");
        return FakeWebServer::Answer(200, "\n\n  {\"lyric\":\"[00:01.00]L\"}  \n");
    });
    const auto result = requestLyric({{u"artist"_s, u"Adele"_s}});
    ASSERT_TRUE(spinUntil([&] { return result->calls > 0; }));
    // Time for a second completion or a request to a third site, neither of which should come.
    testsupport::spinFor(50);
    EXPECT_EQ(result->calls, 1);
    EXPECT_FALSE(result->error);
    EXPECT_EQ(result->lyric, QStringLiteral("[00:01.00]L"));
    EXPECT_EQ(sentServers(), (QList<QString>{u"site0"_s, u"site1"_s}));
    const FakeWebServer::Request& first = server.requests().first();
    EXPECT_EQ(first.method, "GET");
    // The track was not given, yet its parameter is sent with an empty value. It may stand in the
    // middle of the target or at its end.
    EXPECT_TRUE(first.target.contains("track=&") || first.target.endsWith("track=")) << first.target.constData();
    EXPECT_EQ(first.queryValue(u"artist"_s), QStringLiteral("Adele"));
    EXPECT_EQ(first.headers.value("content-type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(first.headers.value("accept"), "application/json");
    // A site that answered without a lyric is reported as complete, not as failed: the events tell
    // about the exchange, not about the find.
    EXPECT_EQ(bridge->events(),
              (QStringList{u"start_request_lyric:site0"_s, u"complete_request_lyric:site0"_s,
                           u"start_request_lyric:site1"_s, u"complete_request_lyric:site1"_s}));
}

// The first and third sites answer with status 500, and the second with JSON that is an array
// instead of an object. None of them ends the search early, and after three attempts the request
// fails.
TEST_F(OnlineServicesTest, LyricRequestGivesUpAfterTheThirdSite)
{
    server.setHandler([](const FakeWebServer::Request& request) {
        return request.queryValue(u"server"_s) == u"site1"_s ? FakeWebServer::Answer(200, "[1,2]")
                                                             : FakeWebServer::Answer(500, "oops");
    });
    const auto result = requestLyric({{u"track"_s, u"Song"_s}, {u"artist"_s, u"Band"_s}});
    ASSERT_TRUE(spinUntil([&] { return result->calls > 0; }));
    EXPECT_EQ(sentServers(), (QList<QString>{u"site0"_s, u"site1"_s, u"site2"_s})) << "the fourth site is never asked";
    ASSERT_TRUE(result->error);
    // The last site asked decides the error, so its 500 comes through and not the missing lyric of
    // the second site.
    EXPECT_EQ(result->error->code, 500);
    // The array from site1 came with status 200, so that attempt is reported as complete although
    // nothing could be read from it.
    EXPECT_EQ(bridge->events(),
              (QStringList{u"start_request_lyric:site0"_s, u"failed_request_lyric:site0"_s,
                           u"start_request_lyric:site1"_s, u"complete_request_lyric:site1"_s,
                           u"start_request_lyric:site2"_s, u"failed_request_lyric:site2"_s}));
}

// Another attempt asks another site: a site the settings do not name is not asked again.
TEST_F(OnlineServicesTest, LyricRequestAsksOnlyTheSitesTheSettingsName)
{
    server.setHandler([](const FakeWebServer::Request&) { return FakeWebServer::Answer(200, "{\"lyric\":\"\"}"); });
    // With no sites set, one request still goes out, with an empty server name. A blank name ends
    // the round instead of being skipped: in the third row site2 comes after a blank and is not
    // asked.
    const struct {
        QStringList sites;
        QList<QString> asked;
    } cases[] = {
        {{}, {QString()}},
        {{u"site0"_s}, {u"site0"_s}},
        {{u"site0"_s, u" "_s, u"site2"_s}, {u"site0"_s}},
        {{u"site0"_s, u"site1"_s}, {u"site0"_s, u"site1"_s}},
    };
    for (const auto& row : cases) {
        // The server keeps its requests over all the rows, so each row looks only at those after
        // this count.
        const qsizetype before = sentServers().size();
        platform::UserDefaults::standard().setObject(DQLyricServiceSitesKey, row.sites);
        const auto result = requestLyric({{u"track"_s, u"Song"_s}});
        ASSERT_TRUE(spinUntil([&] { return result->calls > 0; }));
        testsupport::spinFor(50);
        EXPECT_EQ(sentServers().mid(before), row.asked) << row.sites.join(u',').toStdString();
        EXPECT_EQ(result->calls, 1);
        ASSERT_TRUE(result->error);
        EXPECT_EQ(result->error->code, -1001);
    }
}

// The address is asked as the user set it; only one without a path gets the service's own.
TEST_F(OnlineServicesTest, LyricRequestGoesToThePathOfTheAddressSet)
{
    server.setHandler([](const FakeWebServer::Request&) { return FakeWebServer::Answer(200, "{\"lyric\":\"L\"}"); });
    // A lone slash counts as no path, just like an address that ends after the port. Any other
    // path is kept as it is.
    for (const auto& [path, asked] : {std::pair{"/lyrics/search", "/lyrics/search"},
                                      {"/", "/phpLyricFetcher/core/searchlyric.php"},
                                      {"", "/phpLyricFetcher/core/searchlyric.php"}}) {
        const qsizetype before = server.requests().size();
        platform::UserDefaults::standard().setString(DQLyricServiceAddressKey,
                                                     QString::fromLatin1(server.baseUrl() + path));
        const auto result = requestLyric({{u"track"_s, u"Song"_s}, {u"artist"_s, u"Band"_s}});
        ASSERT_TRUE(spinUntil([&] { return result->calls > 0; }));
        EXPECT_EQ(result->lyric, u"L"_s);
        ASSERT_EQ(server.requests().size(), before + 1) << path;
        EXPECT_EQ(server.requests().last().path(), QByteArray(asked));
        // The parameters are added whichever path was used.
        EXPECT_EQ(server.requests().last().queryValue(u"artist"_s), u"Band"_s);
    }
}

// The lyric is a number here, and a value that is not a string counts as no lyric. The service did
// answer, so the error is the lyric code's own and not one from the transport.
TEST_F(OnlineServicesTest, LyricRequestWithoutALyricAnywhereFailsAsNoLyric)
{
    server.setHandler([](const FakeWebServer::Request&) { return FakeWebServer::Answer(200, "{\"lyric\":5}"); });
    const auto result = requestLyric({{u"track"_s, u"Song"_s}});
    ASSERT_TRUE(spinUntil([&] { return result->calls > 0; }));
    ASSERT_TRUE(result->error);
    EXPECT_EQ(result->error->domain, QStringLiteral("com.dq.lyric"));
    EXPECT_EQ(result->error->code, -1001);
}

TEST_F(OnlineServicesTest, LyricRequestCancelledDuringTheFirstSiteAsksNoOther)
{
    // A server that never answers keeps the first site's request open, so the cancel is sure to
    // meet it in flight.
    server.setHandler([](const FakeWebServer::Request&) { return FakeWebServer::Answer::silent(); });
    DQLyricRequestModelPtr model;
    const auto result = requestLyric({{u"track"_s, u"Song"_s}}, &model);
    // Cancelling before the request had reached the server would test another path, so the test
    // waits for its arrival.
    ASSERT_TRUE(spinUntil([&] { return server.requests().size() == 1; }));
    model->cancel();
    ASSERT_TRUE(spinUntil([&] { return result->calls > 0; }));
    // Long enough for a request to the next site to show up, had the cancel been taken for an
    // ordinary failure.
    testsupport::spinFor(100);
    EXPECT_EQ(result->calls, 1);
    ASSERT_TRUE(result->error);
    // Cancelling completes the request with an error of its own. A caller gets its one completion
    // and does not have to treat a cancel as silence.
    EXPECT_EQ(result->error->code, platform::HttpClient::Cancelled);
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(bridge->events(), (QStringList{u"start_request_lyric:site0"_s, u"failed_request_lyric:site0"_s}));
}

// Two requests that must end without anything being sent: one has neither track nor artist, the
// other has no service address.
TEST_F(OnlineServicesTest, LyricRequestNeedsAnInputAndAServiceAddress)
{
    const auto empty = requestLyric({});
    EXPECT_EQ(empty->calls, 1) << "answered before the call returns";
    ASSERT_TRUE(empty->error);
    // This domain differs from the "com.dq.lyric" used when no site has a lyric. Code that
    // compares domains has to know both.
    EXPECT_EQ(empty->error->domain, QStringLiteral("com.kd.lyric"));
    EXPECT_EQ(empty->error->code, -1002);

    platform::UserDefaults::standard().removeObject(DQLyricServiceAddressKey);
    // Here the test spins before it looks, as nothing promises an answer before the call returns.
    // Missing input, above, is answered at once.
    const auto unset = requestLyric({{u"track"_s, u"Song"_s}});
    ASSERT_TRUE(spinUntil([&] { return unset->calls > 0; }));
    EXPECT_TRUE(unset->error);
    testsupport::spinFor(50);
    EXPECT_TRUE(server.requests().isEmpty());
    // No start event either: an event belongs to a request that is really made to a site.
    EXPECT_TRUE(bridge->events().isEmpty());
}

// The time goes in as seconds and is cut off, not rounded: 0.25 s is two and a half tenths, of
// which two remain, giving "200". In the same way 1.2345 s gives 12 tenths, or "1200", and
// anything under a tenth gives "0".
TEST(LyricDurationTest, ReportsWholeTenthsInMilliseconds)
{
    EXPECT_EQ(DQLyricRequestModel::getReportDuration(0.0999), QStringLiteral("0"));
    EXPECT_EQ(DQLyricRequestModel::getReportDuration(0.25), QStringLiteral("200"));
    EXPECT_EQ(DQLyricRequestModel::getReportDuration(1.2345), QStringLiteral("1200"));
}

// Runs the blocking fetch off the main thread while the main loop serves the fake.
std::optional<QString> fetchCover(const QString& artist, const QString& album, DQError* error = nullptr)
{
    // std::launch::async forces a thread of its own. A deferred call would run inside get() on the
    // main thread and block the loop that has to serve the fake. The pointer to the error is
    // copied into the task, so its target must outlive the fetch.
    std::future<std::optional<QString>> future = std::async(
        std::launch::async, [=] { return OnlineAlbumImgLRCFetcher::fetchAlbumImgWithArtist(artist, album, error); });
    spinUntil([&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 10000);
    // Returns once the task has ended, so the caller can read the error without racing the thread.
    return future.get();
}

// The size must be spelled exactly "extralarge": "ExtraLarge" and "mega" are passed over, and of
// the two that match the later one, U2, is taken.
TEST_F(OnlineServicesTest, LastFmTakesTheLastExtraLargeImage)
{
    server.setHandler([](const FakeWebServer::Request&) {
        return FakeWebServer::Answer(200, R"(<lfm status="ok"><album><name>A</name>
            <image size="small">S</image><image size="extralarge">U1</image><image size="mega">M</image>
            <image size="ExtraLarge">X</image><image size="extralarge">U2</image></album></lfm>)");
    });
    EXPECT_EQ(fetchCover(QStringLiteral("Sigur Rós"), QStringLiteral("Rock & Roll + Blues = #1")), QStringLiteral("U2"));
    ASSERT_EQ(server.requests().size(), 1);
    // Compared as raw bytes, so the order of the parameters is fixed as well. Spaces become %20
    // and not +, and the ó is sent as its two UTF-8 bytes, %C3%B3.
    EXPECT_EQ(server.requests().first().target,
              "/2.0/?method=album.getinfo&api_key=0123456789abcdef0123456789abcdef"
              "&album=Rock%20%26%20Roll%20%2B%20Blues%20%3D%20%231&artist=Sigur%20R%C3%B3s");
}

// Keeps two outcomes apart. No value means the look-up failed, while an empty string means the
// album was found with an image element that names no address.
TEST_F(OnlineServicesTest, LastFmErrorsGiveNoCover)
{
    const QList<FakeWebServer::Answer> answers{
        FakeWebServer::Answer(200, "<lfm status=\"failed\"><error code=\"6\">Album not found</error></lfm>"),
        FakeWebServer::Answer(404, "<lfm status=\"failed\"><error code=\"6\">Album not found</error></lfm>"),
        FakeWebServer::Answer(200, "not xml at all"),
    };
    for (const FakeWebServer::Answer& answer : answers) {
        // The answer is captured by value, so the handler does not depend on the loop variable
        // once it is stored in the server.
        server.setHandler([answer](const FakeWebServer::Request&) { return answer; });
        DQError error;
        EXPECT_EQ(fetchCover(QStringLiteral("a"), QStringLiteral("b"), &error), std::nullopt)
            << answer.body.constData();
        // A 404 or an unreadable body still comes from a service that was reached, so no reason
        // for being unreachable may be given.
        EXPECT_EQ(platform::HttpClient::unreachableReason(error), std::nullopt)
            << "the service answered: " << answer.body.constData();
    }
    server.setHandler([](const FakeWebServer::Request&) {
        return FakeWebServer::Answer(200, "<lfm status=\"ok\"><album><image size=\"extralarge\"/></album></lfm>");
    });
    // A value that is present but empty, which is not the same as the missing value expected
    // above.
    EXPECT_EQ(fetchCover(QStringLiteral("a"), QStringLiteral("b")), QString());
}

// A service that cannot be reached, and the reason the failure gives.
struct UnreachableRow {
    const char* name;
    enum Kind { Refused, Silent, ServerError, NotTls } kind;
    // Null: any reason naming neither a timeout nor a status (the TLS library words its own).
    const char* reason;
};

// Makes GoogleTest show the row's name in messages instead of the bytes of the struct.
void PrintTo(const UnreachableRow& row, std::ostream* os) { *os << row.name; }

// Answers every connection with plain text at once, which a TLS client cannot read.
class PlainTextServer : public QObject {
public:
    PlainTextServer()
    {
        // No port is given, so the system picks a free one and test runs do not collide. Without a
        // listening server the TLS row would mean nothing, so a failure ends the whole run.
        if (!m_server.listen(QHostAddress::LocalHost))
            qFatal("the plain-text server cannot listen");
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so the queue is emptied each
            // time.
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                // Written without waiting for the client, so the first bytes it reads are plain
                // HTTP where it expects a TLS handshake.
                socket->write("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
                // Each socket is deleted when its peer disconnects, so sockets do not pile up
                // while the server lives.
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    // Uses the numeric address the server listens on, so no name has to be resolved. The https
    // scheme is what makes the client start a TLS handshake.
    QString httpsBaseUrl() const { return QStringLiteral("https://127.0.0.1:%1").arg(m_server.serverPort()); }

private:
    QTcpServer m_server;
};

class UnreachableServiceTest : public OnlineServicesTest, public ::testing::WithParamInterface<UnreachableRow> {
protected:
    // The address the service is to be asked at.
    QString address()
    {
        // Besides choosing the address, this prepares the server for the row, so it has to be
        // called before the request is made. Refused and NotTls need no handler, because their
        // requests do not go to the fake server.
        switch (GetParam().kind) {
        case UnreachableRow::Refused:
            return QString::fromLatin1(FakeWebServer::closedBaseUrl());
        case UnreachableRow::Silent:
            // Cuts the wait for a server that never answers to 300 ms. TearDown sets the timeout
            // back.
            platform::HttpClient::setDefaultTimeoutMs(300);
            server.setHandler([](const FakeWebServer::Request&) { return FakeWebServer::Answer::silent(); });
            break;
        case UnreachableRow::ServerError:
            server.setHandler([](const FakeWebServer::Request&) { return FakeWebServer::Answer(500, "oops"); });
            break;
        case UnreachableRow::NotTls:
            return plainText.httpsBaseUrl();
        }
        return QString::fromLatin1(server.baseUrl());
    }

    // Takes the reason as an optional, because its absence is a failure of its own: the error then
    // does not say that the service was out of reach. A failed ASSERT leaves only this function,
    // which here is the last step of the tests that call it.
    void expectReason(const std::optional<QString>& reason) const
    {
        ASSERT_TRUE(reason) << "the failure says the service could not be reached";
        if (GetParam().reason) {
            EXPECT_EQ(*reason, QString::fromUtf8(GetParam().reason));
        } else {
            EXPECT_FALSE(reason->isEmpty());
            // These are words from the timeout and status reasons, so the check shows that a TLS
            // failure is not reported as one of those.
            EXPECT_FALSE(reason->contains(QStringLiteral("in time")) || reason->contains(QStringLiteral("HTTP status")))
                << reason->toStdString();
        }
    }

    // Listens in every row, though only the NotTls row connects to it.
    PlainTextServer plainText;
};

// A lyric request tries several sites at the same address. The longer wait leaves room for three
// timeouts in a row in the silent case.
TEST_P(UnreachableServiceTest, TheLyricRequestSaysWhyTheServiceWasNotReached)
{
    platform::UserDefaults::standard().setString(DQLyricServiceAddressKey, address());
    const auto result = requestLyric({{u"track"_s, u"Song"_s}, {u"artist"_s, u"Band"_s}});
    ASSERT_TRUE(spinUntil([&] { return result->calls > 0; }, 10000));
    ASSERT_TRUE(result->error);
    expectReason(platform::HttpClient::unreachableReason(*result->error));
}

// The same rows through the blocking look-up, which hands its error back through a pointer instead
// of a completion. Both ways must give the same reason.
TEST_P(UnreachableServiceTest, TheLastFmLookUpSaysWhyTheServiceWasNotReached)
{
    platform::UserDefaults::standard().setString(DQLastFmAddressKey, address());
    DQError error;
    EXPECT_EQ(fetchCover(QStringLiteral("a"), QStringLiteral("b"), &error), std::nullopt);
    expectReason(platform::HttpClient::unreachableReason(error));
}

// Status 500 counts as unreachable and has a reason, although the server did answer. A 404 has
// none, as the Last.fm error test shows. The TLS row leaves its reason null, since that wording is
// the library's.
INSTANTIATE_TEST_SUITE_P(Failures, UnreachableServiceTest,
                         ::testing::Values(UnreachableRow{"Refused", UnreachableRow::Refused, "Connection refused"},
                                           UnreachableRow{"Timeout", UnreachableRow::Silent,
                                                          "The server did not answer in time."},
                                           UnreachableRow{"Http500", UnreachableRow::ServerError,
                                                          "The server answered with HTTP status 500."},
                                           UnreachableRow{"TlsFailure", UnreachableRow::NotTls, nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

// The counterpart of the unreachable rows: the request fails here too, but after a proper answer,
// so a user is not told that the service is down.
TEST_F(OnlineServicesTest, ALyricServiceWithoutALyricIsNoUnreachableService)
{
    server.setHandler([](const FakeWebServer::Request&) { return FakeWebServer::Answer(200, "{\"lyric\":\"\"}"); });
    const auto result = requestLyric({{u"track"_s, u"Song"_s}});
    ASSERT_TRUE(spinUntil([&] { return result->calls > 0; }));
    ASSERT_TRUE(result->error);
    EXPECT_EQ(platform::HttpClient::unreachableReason(*result->error), std::nullopt);
}

// Saves one cover into a file that already holds two pictures, once for each option. Option 0
// replaces them all, leaving 1; option 1 puts the cover in front and option 2 at the end, making
// 3; an option with another value, here 5, leaves the 2 as they were.
TEST(CoverPlacementTest, TheDownloadOptionDecidesWhereTheCoverGoes)
{
    const ZORAudioAlbumImgItemPtr cover = DQCoverItemMaker::frontCoverWithData(pictureBytes("PNG"));
    ASSERT_TRUE(cover);
    EXPECT_EQ(cover->fileType(), quint64(ZORImageFileTypePNG)) << "typed from its bytes";
    // Bytes that are no picture give no item at all, so callers have to check for null.
    EXPECT_FALSE(DQCoverItemMaker::frontCoverWithData("no picture"));
    struct Case {
        qint64 option;
        bool alreadyHeld; // the file holds a picture of the cover's bytes
        qsizetype count;
        qsizetype coverAt; // -1: not added
    };
    // In the last three rows the file holds a picture with the cover's bytes. Replacing still
    // leaves the cover alone in the list, but options 1 and 2 add nothing, so the count stays at 2
    // and no duplicate appears.
    for (const Case& c : {Case{0, false, 1, 0}, Case{1, false, 3, 0}, Case{2, false, 3, 2}, Case{5, false, 2, -1},
                          Case{0, true, 1, 0}, Case{1, true, 2, -1}, Case{2, true, 2, -1}}) {
        // A fresh copy for each row, so that pictures set in one row do not carry over into the
        // next.
        testsupport::FixtureCopy copy(QStringLiteral("mp3-id3v24.mp3"));
        const ZORAudioFilePtr file = ZORAudioFileMgr::createAudioFileWithPath(copy.path(), true);
        // The second picture decides the row: as PNG it has the same bytes as the cover, as JPEG
        // it does not.
        asRead(*file).setAlbumImgs(
            {DQCoverItemMaker::frontCoverWithData(pictureBytes("JPEG")),
             DQCoverItemMaker::frontCoverWithData(pictureBytes(c.alreadyHeld ? "PNG" : "JPEG"))});
        platform::UserDefaults::standard().setInteger(DQArtWorkDownloadOptionsKey, c.option);
        DQCoverItemMaker::saveAlbumImgItems({cover}, file);
        EXPECT_EQ(file->albumImgs().size(), c.count) << c.option << " " << c.alreadyHeld;
        // Looks for the cover item itself. A held picture with the same bytes is a different item
        // and is not found, hence the -1 in those rows.
        EXPECT_EQ(file->albumImgs().indexOf(cover), c.coverAt) << c.option << " " << c.alreadyHeld;
    }
}

// Auto-tag over real files against fakes of the three services.
class AutoTagTest : public OnlineServicesTest {
protected:
    void SetUp() override
    {
        // Comes first, because it points the service addresses at the server and makes the
        // settings that the lines below add to.
        OnlineServicesTest::SetUp();
        auto& defaults = platform::UserDefaults::standard();
        defaults.setBool(DQIdentifyAlbumCoverKey, true);
        defaults.setBool(DQIdentifyLyricKey, true);
        // With option 2 the new cover goes to the end of the list, which is why the test below
        // looks at the last picture.
        defaults.setInteger(DQArtWorkDownloadOptionsKey, 2);
        const QByteArray base = server.baseUrl();
        // The track names no recording id and so becomes "rec-1", the id the search reply below
        // gives. That match is what lets the tags be written.
        const QByteArray release = mbreplies::releaseReply({{QStringLiteral("Fixture Title"), QStringLiteral("Fixture Artist")}},
                                                           QStringLiteral("Fixture Artist"));
        // Tells the services apart by path alone. The capture of this lets the handler read
        // searchDelayMs when a request arrives, so a test can change the delay after SetUp.
        server.setHandler([this, base, release](const FakeWebServer::Request& request) {
            const QByteArray path = request.path();
            // Last.fm names the cover by an address on this same server, so the download of the
            // picture comes back here as a second request.
            if (path == "/2.0/")
                return FakeWebServer::Answer(200, "<lfm status=\"ok\"><album><image size=\"extralarge\">" + base
                                                      + "/cover.png</image></album></lfm>");
            if (path == "/cover.png")
                return FakeWebServer::Answer(200, pictureBytes("PNG"));
            if (path == "/phpLyricFetcher/core/searchlyric.php")
                return FakeWebServer::Answer(200, "{\"lyric\":\"[00:01.00]Found lyric\"}");
            if (path == "/ws/2/recording") {
                FakeWebServer::Answer answer(200, mbreplies::searchReply(u"rec-1"_s, u"rel-1"_s));
                answer.delayMs = searchDelayMs;
                return answer;
            }
            if (path == "/ws/2/release/rel-1")
                return FakeWebServer::Answer(200, release);
            // Anything else gets a 404, including the cover archive's path, so a cover can come
            // only from the Last.fm branch.
            return FakeWebServer::Answer(404);
        });
        for (int i = 0; i < 5; ++i) {
            // Each file is a copy on disk under its own name. The copies are kept in the fixture
            // so that they last as long as the audio files opened from them.
            copies.push_back(std::make_unique<testsupport::FixtureCopy>(QStringLiteral("mp3-id3v24.mp3"),
                                                                         QStringLiteral("song%1.mp3").arg(i)));
            files.append(ZORAudioFileMgr::createAudioFileWithPath(copies.back()->path(), true));
        }
    }

    // Counts the requests recorded for exactly this path, without the query, since the start of
    // the test.
    int requestsTo(const QByteArray& path) const
    {
        return int(std::count_if(server.requests().begin(), server.requests().end(),
                                 [&](const auto& request) { return request.path() == path; }));
    }

    // One shared instance for the whole process. A test therefore waits until operationCount is 0
    // before it ends, or its work would run on into the next test.
    DQMusicAutoTagManager& manager = DQMusicAutoTagManager::sharedInstance();
    std::vector<std::unique_ptr<testsupport::FixtureCopy>> copies;
    QList<ZORAudioFilePtr> files;
    int searchDelayMs = 0;
};

// The full run, with cover, lyric and tags for five files. When operationCount reaches 0 the
// results must already be in the files, and the progress window must be hidden again.
TEST_F(AutoTagTest, FillsCoverLyricAndTagsOfEveryFile)
{
    manager.addTaskWithAudios(files);
    ASSERT_TRUE(spinUntil([&] { return manager.operationCount() == 0; }, 20000));
    for (const ZORAudioFilePtr& file : files) {
        EXPECT_EQ(file->lyric(), QStringLiteral("[00:01.00]Found lyric"));
        ASSERT_FALSE(file->albumImgs().isEmpty());
        EXPECT_EQ(file->albumImgs().last()->fileType(), quint64(ZORImageFileTypePNG));
        // The release has a single track, so track 1 of 1 is written as "01/01". The fixture's own
        // value is a different one, which makes this a sign that the tags were written.
        EXPECT_EQ(file->track(), QStringLiteral("01/01"));
        EXPECT_TRUE(file->isDirty());
    }
    EXPECT_EQ(requestsTo("/ws/2/recording"), 5);
    EXPECT_EQ(requestsTo("/release/rel-1"), 0) << "a cover was found on Last.fm, so none is asked of the archive";
    EXPECT_FALSE(manager.loadingWndCtl().window(nullptr)->isVisible());
}

// The files are handled one after the other, so the number of searches seen by the server tells
// which file is being worked on. The cancel has to keep the finished first file, drop the second
// one's look-up and never start the other three.
TEST_F(AutoTagTest, CancelDuringTheSecondFileLeavesTheRestUntouched)
{
    // Holds each search answer back for 400 ms, so there is time to cancel while the second one is
    // still open.
    searchDelayMs = 400;
    manager.addTaskWithAudios(files);
    ASSERT_TRUE(spinUntil([&] { return requestsTo("/ws/2/recording") == 2; }, 20000));
    manager.loadingWndCancelClicked();
    ASSERT_TRUE(spinUntil([&] { return manager.operationCount() == 0; }, 20000));
    // Longer than the 400 ms delay, so the answer to the cancelled search has had time to arrive.
    // If it were still used, or if a third file were started, the checks below would show it.
    testsupport::spinFor(600);
    EXPECT_EQ(requestsTo("/ws/2/recording"), 2);
    // The second file had already asked for its lyric when the cancel came, so there are two lyric
    // requests and not one.
    EXPECT_EQ(requestsTo("/phpLyricFetcher/core/searchlyric.php"), 2);
    EXPECT_EQ(files.at(0)->track(), QStringLiteral("01/01"));
    EXPECT_NE(files.at(1)->track(), QStringLiteral("01/01")) << "the cancelled look-up writes nothing";
    for (int i = 2; i < 5; ++i) {
        EXPECT_FALSE(files.at(i)->isDirty()) << i;
        // Both a missing lyric and an empty one count as untouched.
        EXPECT_FALSE(files.at(i)->lyric().has_value() && !files.at(i)->lyric()->isEmpty()) << i;
    }
    EXPECT_FALSE(manager.loadingWndCtl().window(nullptr)->isVisible());

    // A later batch runs normally.
    searchDelayMs = 0;
    // A file the cancelled batch never reached. Its tags being written now shows that the cancel
    // ended with that batch and does not stop later ones.
    manager.addTaskWithAudios({files.at(4)});
    ASSERT_TRUE(spinUntil([&] { return manager.operationCount() == 0; }, 20000));
    EXPECT_EQ(files.at(4)->track(), QStringLiteral("01/01"));
}

// With both options off, the tags are still looked up and written. Turning covers off must silence
// both sources, Last.fm and the archive, so that no request goes out for a result nobody wants.
TEST_F(AutoTagTest, WithCoverAndLyricOffOnlyTheTagsAreAskedAndWithoutACover)
{
    platform::UserDefaults::standard().setBool(DQIdentifyAlbumCoverKey, false);
    platform::UserDefaults::standard().setBool(DQIdentifyLyricKey, false);
    manager.addTaskWithAudios({files.first()});
    ASSERT_TRUE(spinUntil([&] { return manager.operationCount() == 0; }, 20000));
    // Catches a request that is sent late, after the manager has already counted its work as done.
    testsupport::spinFor(100);
    EXPECT_EQ(requestsTo("/2.0/"), 0);
    EXPECT_EQ(requestsTo("/phpLyricFetcher/core/searchlyric.php"), 0);
    EXPECT_EQ(requestsTo("/ws/2/recording"), 1);
    EXPECT_EQ(requestsTo("/release/rel-1"), 0);
    EXPECT_EQ(files.first()->track(), QStringLiteral("01/01"));
}

TEST_F(AutoTagTest, AReleaseWithoutTheSearchedRecordingOrAMatchWritesNothing)
{
    platform::UserDefaults::standard().setBool(DQIdentifyAlbumCoverKey, false);
    platform::UserDefaults::standard().setBool(DQIdentifyLyricKey, false);
    // The only track has another recording id, title and artist than the searched file, so neither
    // the id nor a comparison of the names can match it.
    const QByteArray other = mbreplies::releaseReply({{QStringLiteral("Other"), QStringLiteral("Someone"), QStringLiteral("rec-9")}},
                                                     QStringLiteral("Someone"));
    // Replaces the handler from SetUp. The search still finds "rec-1" in "rel-1", but the release
    // then turns out not to hold that recording.
    server.setHandler([other](const FakeWebServer::Request& request) {
        if (request.path() == "/ws/2/recording")
            return FakeWebServer::Answer(200, mbreplies::searchReply(u"rec-1"_s, u"rel-1"_s));
        if (request.path() == "/ws/2/release/rel-1")
            return FakeWebServer::Answer(200, other);
        return FakeWebServer::Answer(404);
    });
    // The fixture's own values, taken before the run, since the test is about nothing being
    // changed.
    const auto track = files.first()->track();
    const auto title = files.first()->title();
    manager.addTaskWithAudios({files.first()});
    ASSERT_TRUE(spinUntil([&] { return manager.operationCount() == 0; }, 20000));
    // Shows that the release was really fetched. Without this check, a run that stopped after the
    // search would pass as well.
    EXPECT_EQ(requestsTo("/ws/2/release/rel-1"), 1);
    EXPECT_EQ(files.first()->track(), track);
    EXPECT_EQ(files.first()->title(), title);
    // Rewriting the same values could still mark the file as changed, so this is checked apart
    // from the values themselves.
    EXPECT_FALSE(files.first()->isDirty());
}

} // namespace

/*
 * Fetches answers from a FakeWebServer through HttpClient::get and checks how they end: inflated
 * and whole, or as an error once a size cap, a redirect rule or a decoding rule is broken. The
 * zlib helpers build the compressed bodies, fetch turns the callback into a returned Outcome by
 * spinning the event loop, and a table of rows covers the small cases. The memory tests then send
 * far more than the default cap and compare the process's peak resident memory with what it held
 * before, so the order reset, measure, fetch, compare matters there.
 */
#include "platform/Http/HttpClient.h"

#include "tests/common/FakeWebServer.h"
#include "tests/common/TestSupport.h"

#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <optional>

#include <zlib.h>

namespace {

using platform::HttpClient;

// What the callback delivered, kept as copies. error stays empty when the client passed no error,
// and done tells an answer from a wait that ran out.
struct Outcome {
    bool done = false;
    platform::HttpReply reply;
    std::optional<DQError> error;
};

Outcome fetch(const QUrl& url, const HttpClient::Options& options = {})
{
    // Shared with the callback, so a callback that comes after the wait has given up still writes
    // into live memory.
    auto outcome = std::make_shared<Outcome>();
    HttpClient::get(url, options, [outcome](const platform::HttpReply& reply, const DQError* error) {
        outcome->done = true;
        outcome->reply = reply;
        if (error)
            outcome->error = *error;
    });
    // A wait that runs out marks the test as failed but does not stop it: the caller then gets an
    // Outcome with done false and no error.
    EXPECT_TRUE(testsupport::spinUntil([&] { return outcome->done; }, 20000));
    return *outcome;
}

// Deflates data in gzip form through stream, flushed as flush says.
QByteArray deflated(z_stream& stream, QByteArray data, int flush)
{
    // One call to deflate has to take all the input, so the output is sized for the worst case,
    // with 64 bytes to spare for what a flush appends.
    QByteArray out(qsizetype(deflateBound(&stream, uLong(data.size()))) + 64, Qt::Uninitialized);
    // next_in wants a pointer to non-const bytes, which is why data is taken by value: data()
    // detaches this copy and leaves the caller's array alone.
    stream.next_in = reinterpret_cast<Bytef*>(data.data());
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    // Finishing ends the stream and says so with Z_STREAM_END. A flush leaves the stream open for
    // more and returns Z_OK.
    EXPECT_EQ(deflate(&stream, flush), flush == Z_FINISH ? Z_STREAM_END : Z_OK);
    // avail_out now counts the bytes left unwritten, so the size less avail_out is the length of
    // the output.
    out.resize(out.size() - qsizetype(stream.avail_out));
    return out;
}

// Sets up a deflating stream at the highest level. The caller ends it with deflateEnd, which frees
// the state zlib allocated for it.
z_stream gzipStream()
{
    z_stream stream{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer in place of its own
    // format.
    EXPECT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, 16 + MAX_WBITS, 9, Z_DEFAULT_STRATEGY), Z_OK);
    return stream;
}

constexpr qint64 MiB = 1 << 20;

// A gzip stream of many MiB of zeros as its header and one piece sent again and again: each
// piece is one MiB deflated from a fresh state (a full flush), so the pieces are alike and the
// stream needs no deflating of all it inflates to.
struct GzipOfZeros {
    // What deflate writes once, ahead of the first piece. It has to reach the client before any
    // piece, or the stream is no gzip.
    QByteArray header;
    QByteArray piece; // inflates to a MiB
};

// Deflates the same MiB twice on one stream. The header comes out with the first output alone, so
// where the second output is a suffix of the first, the bytes before that suffix are the header.
GzipOfZeros gzipOfZeros()
{
    z_stream stream = gzipStream();
    const QByteArray first = deflated(stream, QByteArray(MiB, '\0'), Z_FULL_FLUSH);
    const QByteArray second = deflated(stream, QByteArray(MiB, '\0'), Z_FULL_FLUSH);
    // The stream is dropped without Z_FINISH, so neither part carries a gzip trailer and the
    // pieces can be repeated any number of times.
    deflateEnd(&stream);
    EXPECT_TRUE(first.endsWith(second)) << "each piece deflates alike";
    return {first.left(first.size() - second.size()), second};
}

// One complete gzip member, trailer included, so two results put together form a valid gzip of two
// members.
QByteArray gzipOf(const QByteArray& data)
{
    z_stream stream = gzipStream();
    const QByteArray gzip = deflated(stream, data, Z_FINISH);
    deflateEnd(&stream);
    return gzip;
}

// The "deflate" content encoding means the zlib format, with its own header and checksum, and that
// is what compress2 writes.
QByteArray zlibOf(const QByteArray& data)
{
    QByteArray out(qsizetype(compressBound(uLong(data.size()))), Qt::Uninitialized);
    // Goes in as the room in the buffer and comes back as the bytes written.
    uLongf length = uLongf(out.size());
    EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &length, reinterpret_cast<const Bytef*>(data.constData()),
                        uLong(data.size()), 9),
              Z_OK);
    out.resize(qsizetype(length));
    return out;
}

// Only labels the body: the bytes go out as given, so a row can pair a label with bytes that do
// not fit it.
FakeWebServer::Answer encoded(const QByteArray& body, const QByteArray& encoding)
{
    FakeWebServer::Answer answer(200, body);
    answer.headers.append(qMakePair(QByteArray("Content-Encoding"), encoding));
    return answer;
}

// One answer and how the client ends it.
struct AnswerRow {
    // Becomes part of the test's name, so it has to be unique among the rows and made of
    // characters a C++ identifier may hold.
    const char* name;
    FakeWebServer::Answer answer;
    // Empty when the answer arrives whole; otherwise a part of the error's description.
    QString failure;
    // Counted after decoding, and read only for rows whose failure is empty.
    qsizetype bodySize = 0;
};

// Each row runs with a server of its own, so no handler or recorded request carries over from one
// row to the next.
class HttpClientAnswerTest : public ::testing::TestWithParam<AnswerRow> {
protected:
    FakeWebServer server;
};

// Runs one row with a cap of 1000 bytes, small enough that the rows can sit exactly on it and one
// byte past it. The row decides which half of the checks applies.
TEST_P(HttpClientAnswerTest, EndsAsTheCapAndTheRedirectRulesSay)
{
    const AnswerRow& row = GetParam();
    server.setHandler([&](const FakeWebServer::Request&) { return row.answer; });
    HttpClient::Options options;
    options.maxBytes = 1000;
    const Outcome outcome = fetch(QUrl(QString::fromLatin1(server.baseUrl()) + QStringLiteral("/answer")), options);
    if (row.failure.isEmpty()) {
        ASSERT_FALSE(outcome.error) << outcome.error->description.toStdString();
        EXPECT_EQ(outcome.reply.status, 200);
        EXPECT_EQ(outcome.reply.body.size(), row.bodySize);
        return;
    }
    // Without an error the message shows the status instead, which tells a wrongly accepted answer
    // from one that failed in another way.
    ASSERT_TRUE(outcome.error) << "status " << outcome.reply.status;
    EXPECT_TRUE(outcome.error->description.contains(row.failure)) << outcome.error->description.toStdString();
    // These failures come from the client's own rules, so the text must not put them down to the
    // status the server sent.
    EXPECT_FALSE(outcome.error->description.contains(QStringLiteral("Response Code")));
}

// The cap counts inflated bytes and includes its own value: 10 chunks of 100 bytes pass and 11
// fail; 1000 deflated bytes pass and 1001 fail, though both are tiny on the wire. Two gzip members
// add up, 600 + 400 = 1000. DamagedGzip keeps the 10-byte header and follows it with 0xff bytes,
// which start no valid deflate block. CutGzip loses 6 of the 8 trailer bytes, so its data is whole
// but its end is not. An empty body labelled gzip passes as empty rather than as cut.
INSTANTIATE_TEST_SUITE_P(
    HttpClient, HttpClientAnswerTest,
    ::testing::Values(AnswerRow{"ChunkedWithinTheCap", FakeWebServer::Answer::chunked(QByteArray(100, 'x'), 10), {}, 1000},
                      AnswerRow{"ChunkedPastTheCap", FakeWebServer::Answer::chunked(QByteArray(100, 'x'), 11),
                                QStringLiteral("larger than 1000 bytes")},
                      AnswerRow{"LengthPastTheCap", FakeWebServer::Answer(200, QByteArray(1001, 'x')),
                                QStringLiteral("larger than 1000 bytes")},
                      AnswerRow{"RedirectToAFile", FakeWebServer::Answer::redirect("file:///etc/passwd"),
                                QStringLiteral("file:///etc/passwd, an address that is not http or https")},
                      AnswerRow{"GzipWithinTheCap", encoded(gzipOf(QByteArray(1000, 'a')), "gzip"), {}, 1000},
                      AnswerRow{"GzipPastTheCap", encoded(gzipOf(QByteArray(1001, 'a')), "gzip"),
                                QStringLiteral("larger than 1000 bytes")},
                      AnswerRow{"TwoGzipMembers",
                                encoded(gzipOf(QByteArray(600, 'a')) + gzipOf(QByteArray(400, 'b')), "x-gzip"), {}, 1000},
                      AnswerRow{"Deflate", encoded(zlibOf(QByteArray(800, 'd')), "deflate"), {}, 800},
                      AnswerRow{"DamagedGzip", encoded(gzipOf("x").left(10) + QByteArray(40, '\xff'), "gzip"),
                                QStringLiteral("compressed answer is damaged")},
                      AnswerRow{"CutGzip", encoded(gzipOf(QByteArray(900, 'c')).chopped(6), "gzip"),
                                QStringLiteral("ended before its end")},
                      AnswerRow{"UnknownEncoding", encoded("abc", "br"), QStringLiteral("“br” encoding")},
                      AnswerRow{"EmptyGzip", encoded({}, "gzip"), {}, 0},
                      AnswerRow{"Identity", encoded(QByteArray(10, 'i'), "identity"), {}, 10}),
    [](const auto& info) { return std::string(info.param.name); });

// Reads one number from the kernel's status text: for "VmRSS", a line "VmRSS:    5120 kB" gives
// 5120. The result is -1 when the file cannot be opened or has no such line.
qint64 statusKiB(const QByteArray& field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // The colon belongs to the match, so a field whose name merely begins with the one asked
        // for is passed over.
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// Resets the process's peak resident memory to what it holds now.
void resetPeakMemory()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    // A failed ASSERT returns from this helper alone, and the calling test goes on.
    ASSERT_TRUE(clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1);
}

// Sends 4 GiB of zeros packed into a few MiB. The client has to stop inflating when it reaches the
// default cap, which shows in the time taken, in the error and in the peak memory.
TEST(HttpClientMemory, AGzipBombEndsAtTheCapAtOnce)
{
    const GzipOfZeros gzip = gzipOfZeros();
    const qint64 pieces = 4096; // 4 GiB inflated
    // For 4096 pieces the limit of 8 MiB leaves room for just under 2048 bytes a piece.
    ASSERT_LT(gzip.piece.size() * pieces, 8 * 1024 * 1024) << "a few MiB on the wire";
    FakeWebServer server;
    server.setHandler([&](const FakeWebServer::Request&) {
        FakeWebServer::Answer answer = FakeWebServer::Answer::chunked(gzip.piece, pieces);
        // The header goes out once as the first chunk, and the repeated pieces then continue the
        // same gzip stream.
        answer.firstChunk = gzip.header;
        answer.headers.append(qMakePair(QByteArray("Content-Encoding"), QByteArray("gzip")));
        return answer;
    });
    // Done after the pieces are built, so the buffers used for deflating them do not count towards
    // the peak measured below.
    resetPeakMemory();
    const qint64 before = statusKiB("VmRSS");
    QElapsedTimer clock;
    clock.start();
    const Outcome outcome = fetch(QUrl(QString::fromLatin1(server.baseUrl()) + QStringLiteral("/bomb")));
    // Bounds the time as well as the memory: a client that inflated all 4 GiB and threw the bytes
    // away would keep to the memory bound but should miss this one.
    EXPECT_LT(clock.elapsed(), 1000);
    ASSERT_TRUE(outcome.error);
    // fetch was called without options, so the cap in force is the one a default Options holds.
    const HttpClient::Options defaults;
    EXPECT_TRUE(outcome.error->description.contains(QStringLiteral("larger than %1 bytes").arg(defaults.maxBytes)))
        << outcome.error->description.toStdString();
    // VmHWM is the peak and VmRSS the starting point, both in KiB, hence the factor 1024. The
    // extra 16 MiB leaves room for buffers and for the fake server, whose memory counts here too.
    EXPECT_LT((statusKiB("VmHWM") - before) * 1024, defaults.maxBytes + 16 * 1024 * 1024);
}

// An inflated size equal to the cap is allowed. Comparing the whole body, not just its size, also
// catches bytes lost or doubled between pieces of inflated output.
TEST(HttpClientMemory, AGzipAnswerOfTheCapArrivesInflatedWhole)
{
    const QByteArray body(3 * MiB, 'z');
    const QByteArray gzip = gzipOf(body);
    FakeWebServer server;
    server.setHandler([&](const FakeWebServer::Request&) { return encoded(gzip, "gzip"); });
    HttpClient::Options options;
    options.maxBytes = body.size();
    const Outcome outcome = fetch(QUrl(QString::fromLatin1(server.baseUrl()) + QStringLiteral("/small")), options);
    ASSERT_FALSE(outcome.error) << outcome.error->description.toStdString();
    EXPECT_EQ(outcome.reply.body, body);
    // The client names the encodings it can undo, so a server has no reason to pick another one.
    EXPECT_EQ(server.requests().value(0).headers.value("accept-encoding"), "gzip, deflate");
}

// A chunked answer gives no length in advance, so the client can notice the excess only by
// counting what arrives. 1024 chunks of 64 KiB make 64 MiB.
TEST(HttpClientMemory, AChunkedAnswerPastTheCapNeverHoldsMuchMoreThanTheCap)
{
    FakeWebServer server;
    const qint64 chunk = 64 * 1024;
    server.setHandler([&](const FakeWebServer::Request&) {
        return FakeWebServer::Answer::chunked(QByteArray(chunk, 'x'), 1024); // 64 MiB
    });
    resetPeakMemory();
    const qint64 before = statusKiB("VmRSS");
    const Outcome outcome = fetch(QUrl(QString::fromLatin1(server.baseUrl()) + QStringLiteral("/big")));
    ASSERT_TRUE(outcome.error);
    EXPECT_TRUE(outcome.error->description.contains(QStringLiteral("larger than")));
    const HttpClient::Options defaults;
    // Holding the whole 64 MiB would break this bound for any default cap below 48 MiB.
    EXPECT_LT((statusKiB("VmHWM") - before) * 1024, defaults.maxBytes + 16 * 1024 * 1024);
}

} // namespace

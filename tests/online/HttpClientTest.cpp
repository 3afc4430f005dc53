#include "platform/Http/HttpClient.h"

#include "tests/common/FakeWebServer.h"
#include "tests/common/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

#include <optional>

namespace {

using platform::HttpClient;

struct Outcome {
    bool done = false;
    platform::HttpReply reply;
    std::optional<DQError> error;
};

Outcome fetch(const QUrl& url, const HttpClient::Options& options = {})
{
    auto outcome = std::make_shared<Outcome>();
    HttpClient::get(url, options, [outcome](const platform::HttpReply& reply, const DQError* error) {
        outcome->done = true;
        outcome->reply = reply;
        if (error)
            outcome->error = *error;
    });
    EXPECT_TRUE(testsupport::spinUntil([&] { return outcome->done; }, 20000));
    return *outcome;
}

// One answer and how the client ends it.
struct AnswerRow {
    const char* name;
    FakeWebServer::Answer answer;
    // Empty when the answer arrives whole; otherwise a part of the error's description.
    QString failure;
    qsizetype bodySize = 0;
};

class HttpClientAnswerTest : public ::testing::TestWithParam<AnswerRow> {
protected:
    FakeWebServer server;
};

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
    ASSERT_TRUE(outcome.error) << "status " << outcome.reply.status;
    EXPECT_TRUE(outcome.error->description.contains(row.failure)) << outcome.error->description.toStdString();
    EXPECT_FALSE(outcome.error->description.contains(QStringLiteral("Response Code")));
}

INSTANTIATE_TEST_SUITE_P(
    HttpClient, HttpClientAnswerTest,
    ::testing::Values(AnswerRow{"ChunkedWithinTheCap", FakeWebServer::Answer::chunked(QByteArray(100, 'x'), 10), {}, 1000},
                      AnswerRow{"ChunkedPastTheCap", FakeWebServer::Answer::chunked(QByteArray(100, 'x'), 11),
                                QStringLiteral("larger than 1000 bytes")},
                      AnswerRow{"LengthPastTheCap", FakeWebServer::Answer(200, QByteArray(1001, 'x')),
                                QStringLiteral("larger than 1000 bytes")},
                      AnswerRow{"RedirectToAFile", FakeWebServer::Answer::redirect("file:///etc/passwd"),
                                QStringLiteral("file:///etc/passwd, an address that is not http or https")}),
    [](const auto& info) { return std::string(info.param.name); });

qint64 statusKiB(const QByteArray& field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

TEST(HttpClientMemory, AChunkedAnswerPastTheCapNeverHoldsMuchMoreThanTheCap)
{
    FakeWebServer server;
    const qint64 chunk = 64 * 1024;
    server.setHandler([&](const FakeWebServer::Request&) {
        return FakeWebServer::Answer::chunked(QByteArray(chunk, 'x'), 1024); // 64 MiB
    });
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    ASSERT_TRUE(clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1) << "resets the peak to now";
    clearRefs.close();
    const qint64 before = statusKiB("VmRSS");
    const Outcome outcome = fetch(QUrl(QString::fromLatin1(server.baseUrl()) + QStringLiteral("/big")));
    ASSERT_TRUE(outcome.error);
    EXPECT_TRUE(outcome.error->description.contains(QStringLiteral("larger than")));
    const HttpClient::Options defaults;
    EXPECT_LT((statusKiB("VmHWM") - before) * 1024, defaults.maxBytes + 16 * 1024 * 1024);
}

} // namespace

/*
 * Drives DQRemoteImageView against a small HTTP server living in the test's own thread, so answers
 * arrive only while a test spins the event loop. Checks made right after setUrlPath therefore see
 * the loading state, and those after a wait see the result. Delegate messages and subclass hooks
 * are recorded as ordered lists of words, which lets a test compare the sequence of a load, a
 * cancel or a failure. The shared image cache is emptied before each test, since a cached picture
 * would show without any request.
 */
#include "DQUIKit/DQImageCache.h"
#include "DQUIKit/DQImageRequest.h"
#include "DQUIKit/DQRemoteImageView.h"
#include "DQUIKit/DQRemoteImageViewDelegate.h"
#include "tests/common/TestSupport.h"
#include "UIKitTestSupport.h"
#include "platform/core/DQError.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

// Encodes a 4 by 4 picture of a single colour in memory. PNG is lossless, so a pixel read back
// from the view can be compared with the exact colour.
QByteArray pngOf(const QColor& colour)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    uikittest::solidImage(QSize(4, 4), colour).save(&buffer, "PNG");
    return bytes;
}

// An HTTP server on the loopback address answering from a table of paths; paths marked
// held get their answer only when released.
class PictureServer : public QObject {
public:
    struct Answer {
        int status = 200;
        QByteArray body;
        // When set, this replaces the computed Content-Length header, so it must bring its own
        // line ending. A test uses it to declare a length that differs from the body's.
        QByteArray extraHeaders;
    };

    PictureServer()
    {
        // No port is given, so the system picks a free one and address() reads it back. Test
        // programs running side by side do not collide.
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost));
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, hence the loop. The sockets
            // are children of m_server and are deleted with it.
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onRequest(socket); });
        });
    }

    QString address(const QString& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }

    // Sets or replaces the answer for a path. For a held path the key in m_held is the mark; its
    // null socket is filled in by onRequest when the request arrives, so the hold must be set
    // before the address is loaded.
    void answer(const QString& path, Answer a, bool held = false)
    {
        m_answers[path] = std::move(a);
        if (held)
            m_held.insert(path, nullptr);
    }

    // Taking the entry also ends the hold, so later requests for the path are answered at once. If
    // no request has arrived yet, the socket is null and nothing is sent.
    void release(const QString& path)
    {
        QPointer<QTcpSocket> socket = m_held.take(path);
        if (socket)
            respond(socket, path);
    }

    int requests(const QString& path) const { return m_requests.value(path); }

private:
    void onRequest(QTcpSocket* socket)
    {
        const QByteArray head = socket->readAll();
        // From "GET /red.png HTTP/1.1" the second piece between spaces is "/red.png". The
        // request's headers are ignored.
        const QString path = QString::fromLatin1(head.split(' ').value(1));
        // Counted before the hold is looked at, so a test can wait until a held request has
        // reached the server.
        m_requests[path] += 1;
        if (m_held.contains(path)) {
            m_held[path] = socket;
            return;
        }
        respond(socket, path);
    }

    void respond(QTcpSocket* socket, const QString& path)
    {
        // A path without an entry gets a 404, so a mistyped path shows up as a failed load.
        const Answer a = m_answers.value(path, Answer{404, "missing", {}});
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(a.status) + " X\r\nConnection: close\r\n";
        reply += a.extraHeaders.isEmpty() ? "Content-Length: " + QByteArray::number(a.body.size()) + "\r\n" : a.extraHeaders;
        reply += "\r\n" + a.body;
        socket->write(reply);
        // Closes after the written bytes have gone out, which matches the Connection: close
        // header; each request thus uses its own connection.
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QString, Answer> m_answers;
    QHash<QString, QPointer<QTcpSocket>> m_held;
    QHash<QString, int> m_requests;
};

class RecordingImageDelegate : public DQRemoteImageViewDelegate {
public:
    void imageViewDidStartLoad(DQRemoteImageView*) override { events << QStringLiteral("start"); }
    // A null error means the load was cancelled; a real one is recorded with its code, as in "fail
    // 5" for code 5.
    void imageViewDidFailLoadWithError(DQRemoteImageView*, const DQError* error) override
    {
        events << (error ? QStringLiteral("fail %1").arg(error->code) : QStringLiteral("cancel"));
    }
    void imageViewWillSendARequest(DQRemoteImageView*, DQImageRequest*) override { events << QStringLiteral("send"); }
    QStringList events;
};

// Records the subclass hooks as well.
class HookedImageView : public DQRemoteImageView {
public:
    QStringList hooks;

protected:
    void imageViewDidStartLoad() override { hooks << QStringLiteral("start"); }
    void imageViewDidLoadImage(const QImage&) override { hooks << QStringLiteral("loaded"); }
    void imageViewDidFailLoadWithError(const DQError* error) override
    {
        hooks << (error ? QStringLiteral("fail") : QStringLiteral("cancel"));
    }
};

const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);

class RemoteImageViewTest : public ::testing::Test {
protected:
    PictureServer server;
    HookedImageView view;
    RecordingImageDelegate delegate;

    void SetUp() override
    {
        DQImageCache::sharedCache().removeAllImages();
        server.answer(QStringLiteral("/red.png"), {200, pngOf(kRed), {}});
        server.answer(QStringLiteral("/blue.png"), {200, pngOf(kBlue), {}});
        view.setDelegate(&delegate);
    }

    // With no image this gives an invalid colour, which equals neither kRed nor kBlue, so a colour
    // check fails instead of reading a pixel of a null image.
    QColor shownColour() const { return view.image().isNull() ? QColor() : view.image().pixelColor(0, 0); }
    bool waitLoaded() { return testsupport::spinUntil([&] { return view.isLoaded(); }); }
    // Also ends when a load fails, whereas waitLoaded would then run until it gives up. Failure
    // tests need this one.
    bool waitIdle() { return testsupport::spinUntil([&] { return !view.isLoading(); }); }
};

TEST_F(RemoteImageViewTest, WithoutAnAddressTheDefaultPictureShows)
{
    EXPECT_FALSE(view.defaultImage().isNull());
    EXPECT_TRUE(view.isShowingDefaultImage());
    EXPECT_FALSE(view.isLoaded());
    EXPECT_FALSE(view.isLoading());
}

TEST_F(RemoteImageViewTest, TheAnswerForTheCurrentAddressIsShown)
{
    view.setUrlPath(server.address(QStringLiteral("/red.png")));
    EXPECT_TRUE(view.isLoading());
    EXPECT_TRUE(view.isShowingDefaultImage());
    // Both messages have come before the event loop turns, so they are sent from within
    // setUrlPath, with "send" ahead of "start".
    EXPECT_EQ(delegate.events, (QStringList{QStringLiteral("send"), QStringLiteral("start")}));
    ASSERT_TRUE(waitLoaded());
    EXPECT_EQ(shownColour(), kRed);
    EXPECT_FALSE(view.isLoading());
    EXPECT_EQ(view.hooks, (QStringList{QStringLiteral("start"), QStringLiteral("loaded")}));
    EXPECT_EQ(delegate.events.size(), 2) << "a finished load sends no delegate message";

    // Setting the address already shown must not start a load: the view is not loading straight
    // afterwards and the server's count stays at 1.
    view.setUrlPath(server.address(QStringLiteral("/red.png")));
    EXPECT_FALSE(view.isLoading());
    EXPECT_EQ(server.requests(QStringLiteral("/red.png")), 1) << "the same address is not fetched again";
}

TEST_F(RemoteImageViewTest, ACachedPictureShowsAtOnceWithoutMessages)
{
    view.setUrlPath(server.address(QStringLiteral("/red.png")));
    ASSERT_TRUE(waitLoaded());
    HookedImageView other;
    RecordingImageDelegate otherDelegate;
    other.setDelegate(&otherDelegate);
    // The second view has made no request of its own, so the picture can only come from the shared
    // cache. It is there when setUrlPath returns, without a turn of the event loop.
    other.setUrlPath(server.address(QStringLiteral("/red.png")));
    EXPECT_TRUE(other.isLoaded());
    EXPECT_FALSE(other.isLoading());
    EXPECT_TRUE(otherDelegate.events.isEmpty());
    EXPECT_EQ(server.requests(QStringLiteral("/red.png")), 1);
}

TEST_F(RemoteImageViewTest, ANewAddressCancelsTheOldRequestAndItsAnswerNeverShows)
{
    server.answer(QStringLiteral("/slow-red.png"), {200, pngOf(kRed), {}}, true);
    view.setUrlPath(server.address(QStringLiteral("/slow-red.png")));
    // Waits until the server has the request, so the next address interrupts one that is really in
    // flight and not one still unsent.
    ASSERT_TRUE(testsupport::spinUntil([&] { return server.requests(QStringLiteral("/slow-red.png")) == 1; }));
    view.setUrlPath(server.address(QStringLiteral("/blue.png")));
    EXPECT_TRUE(view.isLoading()) << "the new address is loaded, not skipped";
    // The old load's cancel comes before the new load's messages, so a delegate sees the two loads
    // one after the other and never interleaved.
    EXPECT_EQ(delegate.events, (QStringList{QStringLiteral("send"), QStringLiteral("start"), QStringLiteral("cancel"),
                                            QStringLiteral("send"), QStringLiteral("start")}));
    ASSERT_TRUE(waitLoaded());
    // The old answer is released only after blue is showing. The 200 ms that follow give a late
    // red answer time to replace it, if the view still listened.
    server.release(QStringLiteral("/slow-red.png"));
    testsupport::spinFor(200);
    EXPECT_EQ(shownColour(), kBlue);
    EXPECT_EQ(server.requests(QStringLiteral("/blue.png")), 1);
}

TEST_F(RemoteImageViewTest, StoppingReportsACancelWithNoError)
{
    server.answer(QStringLiteral("/slow-red.png"), {200, pngOf(kRed), {}}, true);
    view.setUrlPath(server.address(QStringLiteral("/slow-red.png")));
    // The event loop does not run between the two calls, so the cancel has to be reported from
    // inside stopLoading.
    view.stopLoading();
    EXPECT_FALSE(view.isLoading());
    EXPECT_EQ(delegate.events.last(), QStringLiteral("cancel"));
    EXPECT_EQ(view.hooks.last(), QStringLiteral("cancel"));
    EXPECT_TRUE(view.isShowingDefaultImage());
}

TEST_F(RemoteImageViewTest, AnEmptyAddressStopsLoadingAndShowsTheDefault)
{
    server.answer(QStringLiteral("/slow-red.png"), {200, pngOf(kRed), {}}, true);
    view.setUrlPath(server.address(QStringLiteral("/slow-red.png")));
    view.setUrlPath(QString());
    EXPECT_FALSE(view.isLoading());
    EXPECT_TRUE(view.isShowingDefaultImage());
    EXPECT_EQ(delegate.events.last(), QStringLiteral("cancel"));
}

struct FailureCase {
    const char* name;
    const char* path; // on the server, or a whole address when it has a scheme
    PictureServer::Answer answer;
    // Compared with the error's code through the text "fail" plus the number that the delegate
    // records.
    qint64 code;
};

class RemoteImageFailureTest : public RemoteImageViewTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(RemoteImageFailureTest, AFailedLoadKeepsTheDefaultAndReportsTheError)
{
    const FailureCase& c = GetParam();
    const QString path = QString::fromLatin1(c.path);
    // A leading slash marks a path on the test server. Anything else, such as the file: and data:
    // addresses, is handed to the view unchanged and needs no server answer.
    const bool local = path.startsWith(QLatin1Char('/'));
    if (local)
        server.answer(path, c.answer);
    view.setUrlPath(local ? server.address(path) : path);
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(view.isShowingDefaultImage());
    EXPECT_FALSE(view.isLoaded());
    ASSERT_FALSE(delegate.events.isEmpty());
    EXPECT_EQ(delegate.events.last(), QStringLiteral("fail %1").arg(c.code));
    EXPECT_EQ(view.hooks.last(), QStringLiteral("fail"));
}

// NotAPicture succeeds as HTTP but its body cannot be decoded. TooLarge declares 999999999 bytes
// and sends one, so the refusal has to rest on the declared length and not on the data received.
INSTANTIATE_TEST_SUITE_P(
    Failures, RemoteImageFailureTest,
    ::testing::Values(
        FailureCase{"NotFound", "/missing.png", {404, "no", {}}, DQImageRequest::NetworkFailure},
        FailureCase{"NotAPicture", "/text.png", {200, "hello", {}}, DQImageRequest::NotAnImage},
        FailureCase{"TooLarge", "/huge.png", {200, "x", "Content-Length: 999999999\r\n"}, DQImageRequest::TooLarge},
        FailureCase{"FileAddress", "file:///etc/hostname", {}, DQImageRequest::UnsupportedAddress},
        FailureCase{"DataAddress", "data:image/png;base64,AAAA", {}, DQImageRequest::UnsupportedAddress}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RemoteImageViewTest, UnsetImageShowsNothing)
{
    // Unlike an empty address, which brings back the default picture, this leaves the view with no
    // picture at all.
    view.unsetImage();
    EXPECT_TRUE(view.image().isNull());
    EXPECT_FALSE(view.isLoaded());
    EXPECT_FALSE(view.isShowingDefaultImage());
}

} // namespace

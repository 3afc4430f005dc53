#include "engine/save/ZORFileIO.h"
#include "tests/engine/save/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>

#include <algorithm>

#include <cerrno>

#include <limits.h>
#include <sys/mman.h>
#include <unistd.h>

// Reads through the window give the file's bytes wherever they fall: across the window's
// edges, while it grows, after a jump and at the end of the file.

namespace {

using ZORFileIO::ReadWindow;

constexpr qint64 FileSize = 3 * ReadWindow::Longest + 123;

QByteArray pattern()
{
    QByteArray bytes(FileSize, Qt::Uninitialized);
    for (qint64 i = 0; i < FileSize; ++i)
        bytes[i] = char((i * 131 + (i >> 9)) & 0xFF);
    return bytes;
}

class ReadWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_fd = ::memfd_create("window", MFD_CLOEXEC);
        ASSERT_GE(m_fd, 0);
        ASSERT_EQ(::write(m_fd, m_bytes.constData(), size_t(m_bytes.size())), m_bytes.size());
    }
    void TearDown() override { ::close(m_fd); }

    // Whether at() and read() give the file's bytes for every read of length at from, from
    // + step and so on while before to; at() gives nothing past the end or past the longest
    // window.
    void expectWalk(qint64 from, qint64 to, qint64 step, qint64 length)
    {
        ReadWindow atWindow(m_fd, FileSize);
        ReadWindow readWindow(m_fd, FileSize);
        QByteArray out(length, Qt::Uninitialized);
        for (qint64 offset = from; step > 0 ? offset < to : offset > to; offset += step) {
            const QByteArray expected = m_bytes.mid(offset, length);
            const char* data = atWindow.at(offset, length);
            if (expected.size() < length || length > ReadWindow::Longest) {
                EXPECT_EQ(data, nullptr) << "at " << offset;
            } else {
                ASSERT_NE(data, nullptr) << "at " << offset;
                ASSERT_EQ(QByteArray(data, length), expected) << "at " << offset;
            }
            ASSERT_EQ(readWindow.read(offset, out.data(), length), expected.size()) << "at " << offset;
            ASSERT_EQ(out.left(expected.size()), expected) << "at " << offset;
        }
    }

    const QByteArray m_bytes = pattern();
    int m_fd = -1;
};

TEST_F(ReadWindowTest, OnwardReadsAcrossEveryEdgeAsTheWindowGrows)
{
    expectWalk(0, FileSize, 4093, 8);
    expectWalk(5, FileSize, 417, 4);
    expectWalk(0, FileSize, 65536, 65536);
}

TEST_F(ReadWindowTest, JumpsBackAndReadsPastTheEnd)
{
    expectWalk(FileSize - 3, 0, -ReadWindow::Longest + 7, 16);
    expectWalk(FileSize - 40, FileSize, 9, 16);
}

// Reads that take turns between more places than there are windows, each place read on a
// little further at every turn, as a reader goes between the tags, the audio and the end.
TEST_F(ReadWindowTest, ReadsTakingTurnsBetweenPlacesGiveEachPlacesBytes)
{
    ReadWindow window(m_fd, FileSize);
    const qint64 places[] = {0, ReadWindow::Longest - 9, 2 * ReadWindow::Longest + 5, FileSize - 4096};
    QByteArray out(64, Qt::Uninitialized);
    for (qint64 turn = 0; turn < 40; ++turn) {
        for (const qint64 place : places) {
            const qint64 offset = std::min(place + turn * 61, FileSize - 64);
            const char* data = window.at(offset, 64);
            ASSERT_NE(data, nullptr) << "at " << offset;
            ASSERT_EQ(QByteArray(data, 64), m_bytes.mid(offset, 64)) << "at " << offset;
            ASSERT_EQ(window.read(offset + 3, out.data(), 64), 64);
            ASSERT_EQ(out, m_bytes.mid(offset + 3, 64)) << "at " << offset + 3;
        }
    }
}

TEST_F(ReadWindowTest, ReadsLongerThanTheWindowGoStraightToTheFile)
{
    expectWalk(3, FileSize, ReadWindow::Longest + 1, ReadWindow::Longest + 5);
}

// How many reads this process has asked of the kernel.
qint64 readCalls()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n')) {
        if (line.startsWith("syscr:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}

// A tag reader's looks: the header, a longer read on from it, the header again, then the
// trailing tags from the end back. Each place costs one read of the file.
TEST_F(ReadWindowTest, EachPlaceATagReaderLooksAtIsReadOnce)
{
    ReadWindow window(m_fd, FileSize);
    const std::pair<qint64, qint64> looks[] = {
        {0, 10},
        {0, 4096},
        {1078, 16384},
        {0, 1078},
        {FileSize - 128, 128},
        {FileSize - 131, 131},
        {FileSize - 32, 32},
        // A look at the end longer than a first window.
        {FileSize - 10000, 10000},
    };
    // Reading the count takes reads of its own.
    const qint64 first = readCalls();
    const qint64 before = readCalls();
    const qint64 itself = before - first;
    ASSERT_GE(before, 0);
    QByteArray out;
    for (const auto& [offset, length] : looks) {
        out.resize(length);
        ASSERT_EQ(window.read(offset, out.data(), length), length);
        ASSERT_EQ(out, m_bytes.mid(offset, length)) << "at " << offset;
    }
    EXPECT_EQ(readCalls() - before - itself, 4);
}

TEST(ReadWindow, AFileThatCannotBeReadGivesNothing)
{
    ReadWindow window(-1, 100);
    char out[4];
    EXPECT_EQ(window.at(0, 4), nullptr);
    EXPECT_EQ(window.read(0, out, 4), 0);
}

// Pieces of every length, empty ones among them, and more of them than one write takes.
QList<QByteArray> pieces()
{
    QList<QByteArray> all;
    for (int index = 0; index < 3 * IOV_MAX; ++index)
        all.append(QByteArray(index % 7 == 0 ? 0 : index % 61 + 1, char('a' + index % 26)));
    return all;
}

QList<QByteArrayView> views(const QList<QByteArray>& pieces) { return {pieces.begin(), pieces.end()}; }

QByteArray contents(int fd)
{
    QByteArray bytes(qsizetype(::lseek(fd, 0, SEEK_END)), Qt::Uninitialized);
    return ::pread(fd, bytes.data(), size_t(bytes.size()), 0) == bytes.size() ? bytes : QByteArray();
}

TEST(GatheredWrite, WritesEveryPieceInTurnFromTheOffset)
{
    const int fd = ::memfd_create("gathered", MFD_CLOEXEC);
    ASSERT_GE(fd, 0);
    const QList<QByteArray> all = pieces();
    ASSERT_TRUE(ZORFileIO::writeAt(fd, views(all), 5));
    EXPECT_EQ(contents(fd), QByteArray(5, '\0') + all.join());
    ::close(fd);
}

TEST(GatheredWrite, PiecesThatHoldNothingWriteNothing)
{
    const int fd = ::memfd_create("gathered", MFD_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(ZORFileIO::writeAt(fd, QList<QByteArrayView>{QByteArrayView(), QByteArrayView()}, 3));
    EXPECT_EQ(contents(fd), QByteArray());
    ::close(fd);
}

// The write the limit cuts short is taken up where it stopped, and the next one fails.
TEST(GatheredWrite, AWriteCutShortGoesOnWhereItStoppedAndFailsAtTheLimit)
{
    const int fd = ::memfd_create("gathered", MFD_CLOEXEC);
    ASSERT_GE(fd, 0);
    const QList<QByteArray> all = pieces();
    const QByteArray joined = all.join();
    constexpr rlim_t Limit = 4000;
    ASSERT_GT(joined.size(), qsizetype(Limit));
    bool written = true;
    int code = 0;
    {
        const FileSizeLimit limit(Limit);
        written = ZORFileIO::writeAt(fd, views(all), 0);
        code = errno;
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(code, EFBIG);
    EXPECT_EQ(contents(fd), joined.left(Limit));
    ::close(fd);
}

} // namespace

#include "engine/ZORFileReadStream.h"
#include "engine/ZORAudioFileMgr.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <chrono>
#include <future>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The read stream gives TagLib the file's bytes wherever its seeks and reads fall, and opens
// nothing but a regular file, so that a read never waits on a pipe.

namespace {

using testsupport::writeBytes;

QByteArray contentOf(const TagLib::ByteVector& block) { return QByteArray(block.data(), qsizetype(block.size())); }

class ZORFileReadStreamTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }

    QTemporaryDir m_dir;
};

// Short reads, reads across a window's edge, whole covers and reads past the end, from seeks
// of each kind, give what a buffer of the same bytes gives.
TEST_F(ZORFileReadStreamTest, ReadsWhatTheFileHolds)
{
    QByteArray bytes(300 * 1024 + 77, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 131 + (i >> 10)) & 0xFF);
    ASSERT_TRUE(writeBytes(path("file"), bytes));
    ZORFileReadStream stream(QFile::encodeName(path("file")));
    ASSERT_TRUE(stream.isOpen());
    EXPECT_TRUE(stream.readOnly());
    EXPECT_EQ(stream.length(), bytes.size());
    EXPECT_EQ(qint64(stream.status().st_size), bytes.size());

    QRandomGenerator random(23);
    qint64 position = 0;
    for (int step = 0; step < 2000; ++step) {
        const qint64 target = random.bounded(int(bytes.size() + 100));
        switch (random.bounded(3)) {
        case 0:
            stream.seek(long(target));
            position = target;
            break;
        case 1:
            stream.seek(long(target - position), TagLib::IOStream::Current);
            position = target;
            break;
        default:
            stream.seek(long(target - bytes.size()), TagLib::IOStream::End);
            position = target;
            break;
        }
        ASSERT_EQ(stream.tell(), position);
        const int length = random.bounded(4) == 0 ? random.bounded(16 << 10, 320 << 10) : random.bounded(1, 600);
        const QByteArray expected = bytes.mid(std::min<qint64>(position, bytes.size()), length);
        ASSERT_EQ(contentOf(stream.readBlock(static_cast<unsigned long>(length))), expected)
            << "step " << step << ": " << length << " bytes at " << position;
        position += expected.size();
        ASSERT_EQ(stream.tell(), position);
        if (position + 8 <= bytes.size()) {
            const char* peeked = stream.peek(position, 8);
            ASSERT_TRUE(peeked);
            ASSERT_EQ(QByteArray(peeked, 8), bytes.mid(position, 8));
        }
    }
    EXPECT_FALSE(stream.peek(bytes.size() - 4, 8)) << "nothing past the end";
}

// A pipe, a folder and a missing file do not open, and the pipe does not wait for a writer.
TEST_F(ZORFileReadStreamTest, OpensOnlyRegularFiles)
{
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("pipe")).constData(), 0600), 0);
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("folder")));
    for (const char* name : {"pipe", "folder", "missing"}) {
        const ZORFileReadStream stream(QFile::encodeName(path(name)));
        EXPECT_FALSE(stream.isOpen()) << name;
    }
}

// A pipe named like an audio file reads as a file with nothing in it, at once. Should the read
// wait for a writer, the test becomes one, so that the read ends and the failure shows.
TEST_F(ZORFileReadStreamTest, ReadingAPipeDoesNotWaitForAWriter)
{
    const QString pipe = path("pipe.mp3");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    auto read = std::async(std::launch::async, [&pipe] { return ZORAudioFileMgr::readAudioFileAgain(pipe, nullptr); });
    const bool ended = read.wait_for(std::chrono::seconds(3)) == std::future_status::ready;
    if (!ended) {
        const int writer = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
    }
    const ZORAudioFilePtr file = read.get();
    EXPECT_TRUE(ended) << "the read waited for a writer";
    ASSERT_TRUE(file);
    EXPECT_TRUE(file->dicReadInfo().value(QStringLiteral("title")).isEmpty());
}

} // namespace

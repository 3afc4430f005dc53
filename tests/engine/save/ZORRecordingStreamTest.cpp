/*
 * Drives a recording stream through the calls TagLib makes and compares the result with a plain
 * byte array given the same edits. The fixture fills a temporary file, and each test opens a
 * stream on its descriptor and length. Edits must show when the stream is read back while the file
 * itself keeps its bytes. The other tests ask where untouched original bytes now stand, and check
 * that a byte limit or a deadline ends the work with an exception.
 */
#include "engine/save/ZORRecordingStream.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QTemporaryFile>

#include <taglib/tbytevector.h>

namespace {

TagLib::ByteVector vector(const QByteArray& bytes)
{
    return TagLib::ByteVector(bytes.constData(), static_cast<unsigned int>(bytes.size()));
}

QByteArray contentOf(ZORRecordingStream& stream)
{
    stream.seek(0);
    const TagLib::ByteVector data = stream.readBlock(static_cast<unsigned long>(stream.length()));
    return QByteArray(data.data(), data.size());
}

class RecordingStream : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Seven times 256 wraps to zero in a char, so i * 7 alone would repeat every 256 bytes.
        // Adding i / 256 shifts each block by one (byte 0 is 0, byte 256 is 1), so a read from the
        // wrong block shows.
        for (int i = 0; i < 4096; ++i)
            original.append(char(i * 7 + i / 256));
        ASSERT_TRUE(file.open());
        ASSERT_EQ(file.write(original), original.size());
        // The streams read through the descriptor, which does not see bytes still in QFile's
        // buffer.
        ASSERT_TRUE(file.flush());
    }

    QByteArray original;
    QTemporaryFile file;
};

// Whatever TagLib does to the stream, it reads back as the same calls do to a buffer, and the
// file under it stays as it was.
TEST_F(RecordingStream, ReadsBackAsTheWritesLeftIt)
{
    ZORRecordingStream stream(file.handle(), original.size(), "model");
    QByteArray model = original;
    QRandomGenerator random(17);
    for (int step = 0; step < 400; ++step) {
        // The upper bound is exclusive, so the + 1 lets an edit start exactly at the end.
        const qsizetype at = random.bounded(int(model.size() + 1));
        const QByteArray data(random.bounded(1, 64), char('a' + step % 26));
        const qsizetype span = random.bounded(0, 80);
        switch (random.bounded(4)) {
        case 0:
            stream.seek(long(at));
            stream.writeBlock(vector(data));
            // A write across the end replaces what is left and grows the rest: 30 bytes at 90 of
            // 100 replace 10 and leave 120.
            model.replace(at, std::min<qsizetype>(data.size(), model.size() - at), data);
            break;
        case 1:
            stream.insert(vector(data), at, span);
            model.replace(at, std::min<qsizetype>(span, model.size() - at), data);
            break;
        case 2:
            stream.removeBlock(at, span);
            model.remove(at, span);
            break;
        default:
            stream.truncate(long(std::max<qsizetype>(model.size() - span, 0)));
            model.truncate(std::max<qsizetype>(model.size() - span, 0));
        }
        ASSERT_EQ(stream.length(), model.size()) << "step " << step;
    }
    // Entry by entry over a table and past the end, as TagLib rewrites chunk offsets.
    stream.seek(40);
    // Fixed before the loop, because the model grows while it runs.
    const qsizetype end = model.size() + 200;
    for (qsizetype at = 40; at < end; at += 4) {
        stream.writeBlock(vector("abcd"));
        model.replace(at, std::min<qsizetype>(4, model.size() - at), "abcd");
    }
    EXPECT_EQ(contentOf(stream), model);
    // Short reads as TagLib makes them: most within one piece, some across pieces or the end.
    for (int read = 0; read < 400; ++read) {
        const qsizetype at = random.bounded(int(model.size() + 1));
        const qsizetype length = random.bounded(1, 96);
        stream.seek(long(at));
        const TagLib::ByteVector data = stream.readBlock(static_cast<unsigned long>(length));
        ASSERT_EQ(QByteArray(data.data(), data.size()), model.mid(at, length)) << "read at " << at;
        // The position advances by the bytes got, not those asked for, which differ at the end.
        ASSERT_EQ(stream.tell(), long(at + data.size()));
    }
    file.seek(0);
    EXPECT_EQ(file.readAll(), original);
}

TEST_F(RecordingStream, LocatesOriginalBytesThatMovedWhole)
{
    ZORRecordingStream stream(file.handle(), original.size(), "moves");
    EXPECT_TRUE(stream.isUnchanged());
    stream.insert(vector("a larger tag"), 0, 4); // everything after grows by 8
    EXPECT_FALSE(stream.isUnchanged());
    EXPECT_EQ(stream.locate(100, 2000), 108);
    stream.seek(1008);
    stream.writeBlock(vector("x")); // original byte 1000
    // The end of the range is exclusive, so this one stops just before the overwritten byte 1000.
    EXPECT_EQ(stream.locate(100, 1000), 108);
    EXPECT_EQ(stream.locate(100, 1001), std::nullopt);
    EXPECT_EQ(stream.locate(1001, 4096), 1009);
    // With the shift of 8, this cuts original bytes from 2992 on.
    stream.truncate(3000);
    EXPECT_EQ(stream.locate(1001, 4096), std::nullopt);
}

TEST_F(RecordingStream, WritesPastItsBoundsStop)
{
    ZORRecordingStream stream(file.handle(), original.size(), "bounded");
    stream.setBounds(100, std::chrono::steady_clock::now() + std::chrono::hours(1));
    stream.writeBlock(vector(QByteArray(100, 'x')));
    EXPECT_THROW(stream.writeBlock(vector("y")), ZORRecordingStream::Stopped);
    // The limit now leaves room, so only the expired deadline can stop the read.
    stream.setBounds(1000, std::chrono::steady_clock::now() - std::chrono::seconds(1));
    EXPECT_THROW(stream.readBlock(1), ZORRecordingStream::Stopped);
}

} // namespace

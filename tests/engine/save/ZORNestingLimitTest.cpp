#include "engine/save/ZORNestingLimit.h"
#include "engine/ZORAudioFileMgr.h"
#include "engine/save/ZORTagInventory.h"
#include "tests/common/LogCapture.h"
#include "tests/common/TestSupport.h"
#include "tests/engine/Mp3LayoutBytes.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtEndian>

#include <functional>

// Files nested far deeper than any real one, made from the fixtures here: each is refused as
// damaged at once, when it is opened and when it is saved, and never reaches a parser that
// recurses; nesting as deep as the limit allows still opens and saves.

namespace {

using testsupport::readBytes;
using testsupport::writeBytes;

QByteArray bigEndian32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

QByteArray littleEndian32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

using mp3layout::syncSafe;

// ---- MP4: a chain of container atoms, each the only child of the one before, cycling
// through the types given, placed at the end of the fixture's movie atom (its last atom).

QByteArray atomChain(const QList<QByteArray>& types, int depth)
{
    QByteArray chain;
    chain.reserve(8 * qsizetype(depth));
    for (int i = 0; i < depth; ++i)
        chain += bigEndian32(quint32(8 * (depth - i))) + types[i % types.size()];
    return chain;
}

QByteArray inMovie(QByteArray file, const QByteArray& chain)
{
    qint64 offset = 0;
    while (file.mid(offset + 4, 4) != "moov")
        offset += qFromBigEndian<quint32>(file.constData() + offset);
    EXPECT_EQ(offset + qFromBigEndian<quint32>(file.constData() + offset), file.size()) << "the movie atom comes last";
    qToBigEndian(quint32(qFromBigEndian<quint32>(file.constData() + offset) + chain.size()), file.data() + offset);
    return file + chain;
}

// ---- ID3v2: a tag whose one frame is a chain of chapter (or table-of-contents) frames, each
// embedded in the one before.

// A chapter's element ID and four times; a table of contents' element ID, its flags and no
// entries.
QByteArray leadingFields(const QByteArray& id)
{
    return id == "CHAP" ? QByteArray("c\0", 2) + QByteArray(16, '\0') : QByteArray("t\0\3\0", 4);
}

QByteArray tagOf(int version, const QByteArray& frames)
{
    return QByteArray("ID3") + char(version) + QByteArray(2, '\0') + syncSafe(quint32(frames.size())) + frames;
}

QByteArray chapterFrames(int version, const QByteArray& id, int depth)
{
    const QByteArray fields = leadingFields(id);
    QByteArray frames;
    frames.reserve((fields.size() + 10) * qsizetype(depth));
    for (int i = 0; i < depth; ++i) {
        const auto size = quint32(fields.size() * (depth - i) + 10 * (depth - i - 1));
        frames += id + (version == 4 ? syncSafe(size) : bigEndian32(size)) + QByteArray(2, '\0') + fields;
    }
    return frames;
}

QByteArray chapterTag(int version, const QByteArray& id, int depth)
{
    return tagOf(version, chapterFrames(version, id, depth));
}

// The same chain with its outermost chapter compressed (version 2.4, with the length of its
// fields before them), so that all the nesting lies in compressed data.
QByteArray compressedChapterTag(int depth)
{
    const QByteArray fields = leadingFields("CHAP") + chapterFrames(4, "CHAP", depth - 1);
    const QByteArray body = syncSafe(quint32(fields.size())) + qCompress(fields).mid(4); // without Qt's length
    return tagOf(4, QByteArray("CHAP") + syncSafe(quint32(body.size())) + QByteArray("\0\x09", 2) + body);
}

// The fixture without the ID3v2 tag it may begin with.
QByteArray withoutID3v2(const QByteArray& file)
{
    if (!file.startsWith("ID3"))
        return file;
    return file.mid(10 + ZORTagInventory::syncSafe(file, 6));
}

// A RIFF or AIFF file with one more chunk at its end.
QByteArray withChunk(QByteArray file, const QByteArray& id, const QByteArray& data, bool bigEndian)
{
    QByteArray chunk = id + (bigEndian ? bigEndian32(quint32(data.size())) : littleEndian32(quint32(data.size()))) + data;
    if (data.size() % 2)
        chunk += '\0';
    file += chunk;
    const auto formSize = quint32(file.size() - 8);
    if (bigEndian)
        qToBigEndian(formSize, file.data() + 4);
    else
        qToLittleEndian(formSize, file.data() + 4);
    return file;
}

// A chain of LIST chunks of the INFO kind, each the only subchunk of the one before, as the
// data of an outer one.
QByteArray listChain(int depth)
{
    QByteArray chain("INFO");
    chain.reserve(12 * qsizetype(depth));
    for (int i = 1; i < depth; ++i)
        chain += QByteArray("LIST") + littleEndian32(quint32(12 * (depth - i) - 8)) + "INFO";
    return chain;
}

// ---- ASF: a chain of header extension objects, each the only object in the one before, as
// the first object of the header.

QByteArray littleEndian64(quint64 value)
{
    QByteArray bytes(8, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

QByteArray inAsfHeader(QByteArray file, int depth)
{
    static const QByteArray Extension = QByteArray::fromHex("b503bf5f2ea9cf118ee300c00c205365");
    static const QByteArray Reserved = QByteArray::fromHex("11d2d3abbaa9cf118ee600c00c205365");
    constexpr qsizetype ObjectHeader = 46;
    QByteArray chain;
    chain.reserve(ObjectHeader * qsizetype(depth));
    for (int i = 0; i < depth; ++i) {
        const quint64 size = ObjectHeader * quint64(depth - i);
        chain += Extension + littleEndian64(size) + Reserved + QByteArray("\6\0", 2) + littleEndian32(quint32(size - ObjectHeader));
    }
    qToLittleEndian(qFromLittleEndian<quint64>(file.constData() + 16) + quint64(chain.size()), file.data() + 16);
    qToLittleEndian(qFromLittleEndian<quint32>(file.constData() + 24) + 1, file.data() + 24);
    return file.insert(30, chain);
}

struct NestingRow {
    const char* name;
    const char* fixture;
    const char* extension;
    std::function<QByteArray(const QByteArray& fixture, int depth)> nest;
    int depth;
    bool refused;
    // What a save within the limit refuses to lose, where it cannot keep it.
    const char* lost = nullptr;
};

QByteArray nestedFile(const NestingRow& row)
{
    return row.nest(readBytes(testsupport::fixturePath(QString::fromLatin1(row.fixture))), row.depth);
}

class ZORNestingLimitTest : public ::testing::TestWithParam<NestingRow> {
protected:
    QString write(const QByteArray& bytes)
    {
        const QString path = m_dir.path() + QStringLiteral("/nested.") + QString::fromLatin1(GetParam().extension);
        EXPECT_TRUE(writeBytes(path, bytes));
        return path;
    }

private:
    QTemporaryDir m_dir;
};

const QString TooDeep = QStringLiteral("levels deep");

TEST_P(ZORNestingLimitTest, OpenRefusesOnlyNestingPastTheLimit)
{
    const NestingRow& row = GetParam();
    const QString path = write(nestedFile(row));
    const LogCapture log;
    QElapsedTimer clock;
    clock.start();
    const ZORAudioFilePtr file = ZORAudioFileMgr::createAudioFileWithPath(path, true);
    EXPECT_LT(clock.elapsed(), 1000);
    if (!row.refused) {
        ASSERT_TRUE(file);
        EXPECT_FALSE(file->damage()) << file->damage()->toStdString();
        return;
    }
    EXPECT_FALSE(file) << "a damaged file is left out";
    const ZORAudioFilePtr unread = ZORAudioFileMgr::createAudioFileWithPath(path, false);
    DQError error;
    unread->dumpMediaAttribInfo(&error);
    ASSERT_TRUE(unread->damage());
    EXPECT_EQ(error.code, ZORAudioFileErrorDamaged);
    EXPECT_EQ(error.description, QStringLiteral("“nested.%1” is a damaged file: %2.")
                                     .arg(QString::fromLatin1(row.extension), *unread->damage()));
    EXPECT_TRUE(unread->damage()->contains(TooDeep)) << unread->damage()->toStdString();
    EXPECT_TRUE(log.contains(error.description)) << "the warning says why it was left out";
}

// The file was read whole and then replaced by its nested form: past the limit the save
// refuses it before any parser sees it and leaves it as it is; within it the save holds.
TEST_P(ZORNestingLimitTest, SaveRefusesOnlyNestingPastTheLimit)
{
    const NestingRow& row = GetParam();
    const QString path = write(readBytes(testsupport::fixturePath(QString::fromLatin1(row.fixture))));
    const ZORAudioFilePtr file = ZORAudioFileMgr::createAudioFileWithPath(path, true);
    ASSERT_TRUE(file);
    const QByteArray nested = nestedFile(row);
    ASSERT_TRUE(writeBytes(path, nested));
    file->setter(QStringLiteral("title"), QStringLiteral("Saved over a nested file"));
    DQError error;
    QElapsedTimer clock;
    clock.start();
    const bool saved = file->saveNew(path, &error);
    EXPECT_LT(clock.elapsed(), 2000);
    if (row.lost) {
        EXPECT_FALSE(saved);
        EXPECT_TRUE(error.description.contains(QString::fromLatin1(row.lost))) << error.description.toStdString();
        EXPECT_EQ(readBytes(path), nested);
        return;
    }
    if (!row.refused) {
        ASSERT_TRUE(saved) << error.description.toStdString();
        const ZORAudioFilePtr again = ZORAudioFileMgr::createAudioFileWithPath(path, true);
        ASSERT_TRUE(again);
        EXPECT_EQ(again->dicReadInfo().value(QStringLiteral("title")), QStringLiteral("Saved over a nested file"));
        return;
    }
    EXPECT_FALSE(saved);
    EXPECT_TRUE(error.description.contains(TooDeep)) << error.description.toStdString();
    EXPECT_EQ(readBytes(path), nested);
}

const QList<QByteArray> Udta{"udta"};
const QList<QByteArray> MovieTrack{"moov", "trak", "mdia", "minf"};
const QList<QByteArray> Fragment{"moof", "traf"};

QByteArray mp4(const QList<QByteArray>& types, const QByteArray& fixture, int depth)
{
    return inMovie(fixture, atomChain(types, depth));
}

QByteArray id3Before(int version, const QByteArray& id, const QByteArray& fixture, int depth)
{
    return chapterTag(version, id, depth) + withoutID3v2(fixture);
}

QByteArray compressedId3Before(const QByteArray& fixture, int depth)
{
    return compressedChapterTag(depth) + withoutID3v2(fixture);
}

QByteArray id3Chunk(bool bigEndian, const QByteArray& fixture, int depth)
{
    return withChunk(fixture, "ID3 ", chapterTag(4, "CHAP", depth), bigEndian);
}

QByteArray listChunk(const QByteArray& fixture, int depth)
{
    return withChunk(fixture, "LIST", listChain(depth), false);
}

using std::placeholders::_1;
using std::placeholders::_2;
constexpr int Limit = ZORNestingLimit::MaxDepth;

INSTANTIATE_TEST_SUITE_P(
    Containers, ZORNestingLimitTest,
    ::testing::Values(
        NestingRow{"Mp4UserData", "m4a-aac.m4a", "m4a", std::bind(mp4, Udta, _1, _2), 100000, true},
        NestingRow{"Mp4MovieTracks", "m4a-aac.m4a", "m4a", std::bind(mp4, MovieTrack, _1, _2), 50000, true},
        NestingRow{"Mp4Fragments", "m4a-aac.m4a", "m4a", std::bind(mp4, Fragment, _1, _2), 20000, true},
        NestingRow{"Mp4UserDataAtTheLimit", "m4a-aac.m4a", "m4a", std::bind(mp4, Udta, _1, _2), Limit - 1, false},
        NestingRow{"Mp4OneLevelPastTheLimit", "m4a-aac.m4a", "m4a", std::bind(mp4, Udta, _1, _2), Limit, true},
        NestingRow{"Mp3Chapters", "mp3-id3v1.mp3", "mp3", std::bind(id3Before, 4, "CHAP", _1, _2), 100000, true},
        NestingRow{"Mp3ChaptersVersion3", "mp3-id3v1.mp3", "mp3", std::bind(id3Before, 3, "CHAP", _1, _2), 20000, true},
        NestingRow{"Mp3CompressedChapters", "mp3-id3v1.mp3", "mp3", compressedId3Before, 100000, true},
        NestingRow{"Mp3CompressedChaptersAtTheLimit", "mp3-id3v1.mp3", "mp3", compressedId3Before, Limit, false},
        NestingRow{"Mp3TablesOfContents", "mp3-id3v1.mp3", "mp3", std::bind(id3Before, 4, "CTOC", _1, _2), 20000, true},
        NestingRow{"Mp3ChaptersAtTheLimit", "mp3-id3v1.mp3", "mp3", std::bind(id3Before, 4, "CHAP", _1, _2), Limit,
                   false},
        NestingRow{"Mp3ChaptersPastTheLimit", "mp3-id3v1.mp3", "mp3", std::bind(id3Before, 4, "CHAP", _1, _2),
                   Limit + 1, true},
        NestingRow{"FlacChapters", "flac.flac", "flac", std::bind(id3Before, 4, "CHAP", _1, _2), 20000, true},
        NestingRow{"TrueAudioChapters", "tta.tta", "tta", std::bind(id3Before, 4, "CHAP", _1, _2), 20000, true},
        NestingRow{"WavChapters", "wav-plain.wav", "wav", std::bind(id3Chunk, false, _1, _2), 20000, true},
        NestingRow{"AiffChapters", "aiff.aiff", "aiff", std::bind(id3Chunk, true, _1, _2), 20000, true},
        NestingRow{"WavChaptersAtTheLimit", "wav-plain.wav", "wav", std::bind(id3Chunk, false, _1, _2), Limit, false},
        // Read flat, by TagLib and by the tag inventory alike: however deep, they open.
        // The INFO list a save keeps holds the chain as a field that is no text, which TagLib
        // would drop.
        NestingRow{"WavListsInLists", "wav-plain.wav", "wav", listChunk, 100000, false,
                   "it would lose 1 field that was not edited: LIST"},
        NestingRow{"AsfHeaderExtensions", "wma.wma", "wma", inAsfHeader, 100000, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

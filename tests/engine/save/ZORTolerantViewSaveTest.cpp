#include "tests/common/AudioIntegrity.h"
#include "tests/common/TestSupport.h"
#include "tests/engine/Mp3LayoutBytes.h"
#include "tests/engine/Mp3TestSupport.h"
#include "tests/engine/TitleChangeTestSupport.h"
#include "tests/engine/save/SafeSaveTestSupport.h"

#include <QColor>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace Qt::Literals::StringLiterals;

// Tags damaged as tolerant readers (mutagen) still read them whole: a title change keeps
// every other field mutagen reads and the audio, or is refused naming the fields it would
// lose, the file left byte for byte as it was.

namespace {

QByteArray sizeBytes(quint32 value, bool bigEndian)
{
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[bigEndian ? 3 - i : i] = char((value >> (8 * i)) & 0xff);
    return bytes;
}

using mp3layout::syncSafe;

// A chunk as it stands, claiming size bytes, its pad left out where asked.
QByteArray chunk(const QByteArray& id, const QByteArray& data, bool bigEndian, qint64 size = -1, bool pad = true)
{
    const QByteArray padding(pad ? data.size() & 1 : 0, '\0');
    return id + sizeBytes(quint32(size < 0 ? data.size() : size), bigEndian) + data + padding;
}

// An ID3v2.4 frame with its two flag bytes.
QByteArray frame(const char* id, const QByteArray& body, char status = 0, char format = 0)
{
    return QByteArray(id) + syncSafe(quint32(body.size())) + status + format + body;
}

QByteArray frame3(const char* id, const QByteArray& body, char status = 0)
{
    return QByteArray(id) + sizeBytes(quint32(body.size()), true) + status + '\0' + body;
}

QByteArray text(const char* value) { return '\x03' + QByteArray(value); }

QByteArray tag(const QList<QByteArray>& frames, char major = 4)
{
    const QByteArray body = frames.join() + QByteArray(64, '\0');
    return QByteArray("ID3") + major + QByteArray(2, '\0') + syncSafe(quint32(body.size())) + body;
}

// Fifteen fields, the cover among them.
QList<QByteArray> fullFrames()
{
    QList<QByteArray> frames;
    for (const auto& [id, value] : {std::pair{"TIT2", "Tag Title"},
                                    {"TPE1", "Tag Artist"},
                                    {"TALB", "Tag Album"},
                                    {"TDRC", "2001"},
                                    {"TCON", "Rock"},
                                    {"TRCK", "3/12"},
                                    {"TPOS", "1/2"},
                                    {"TCOM", "Tag Composer"},
                                    {"TPE2", "Tag Band"},
                                    {"TBPM", "120"},
                                    {"TPUB", "Tag Label"},
                                    {"TCOP", "Tag Copyright"}})
        frames.append(frame(id, text(value)));
    frames.append(frame("COMM",
                        QByteArray("\x03"
                                   "eng"
                                   "\0"
                                   "Tag comment",
                                   16)));
    frames.append(frame("TXXX",
                        QByteArray("\x03"
                                   "MOOD"
                                   "\0"
                                   "Calm",
                                   10)));
    frames.append(frame("APIC", QByteArray("\0image/png\0\x03\0", 13) + testsupport::pictureBytes("PNG", Qt::red)));
    return frames;
}

// The chunks of a fixture after its header, without its ID3v2 chunk.
QByteArray chunksOf(const char* fixture, bool bigEndian)
{
    const QByteArray file = testsupport::readBytes(testsupport::fixturePath(QString::fromUtf8(fixture)));
    QByteArray kept;
    for (qsizetype at = 12; at + 8 <= file.size();) {
        const QByteArray size = file.mid(at + 4, 4);
        quint32 length = 0;
        for (int i = 0; i < 4; ++i)
            length |= quint32(quint8(size.at(bigEndian ? 3 - i : i))) << (8 * i);
        const qsizetype next = at + 8 + length + (length & 1);
        if (file.mid(at, 4) != "ID3 " && file.mid(at, 4) != "id3 ")
            kept += file.mid(at, next - at);
        at = next;
    }
    return kept;
}

QByteArray wavWith(const QByteArray& chunks)
{
    const QByteArray body = "WAVE" + chunksOf("wav-plain.wav", false) + chunks;
    return "RIFF" + sizeBytes(quint32(body.size()), false) + body;
}

QByteArray aiffWith(const QByteArray& chunks)
{
    const QByteArray body = "AIFF" + chunksOf("aiff.aiff", true) + chunks;
    return "FORM" + sizeBytes(quint32(body.size()), true) + body;
}

QByteArray mp3With(const QByteArray& tagBytes)
{
    return tagBytes
        + testsupport::AudioIntegrity::stripOuterTags(
               testsupport::readBytes(testsupport::fixturePath(QStringLiteral("mp3-id3v24.mp3"))));
}

// INFO lists whose writer left the pad of an odd value out, the second list holding a field
// the first lacks.
QByteArray unpaddedInfo()
{
    const QByteArray first = "INFO" + chunk("INAM", QByteArray("Info Title", 11), false)
        + chunk("IART", "Info Artist", false, -1, false) + chunk("ICMT", QByteArray("Info comment", 13), false);
    const QByteArray second = "INFO" + chunk("ISFT", QByteArray("Writer Tool", 12), false);
    return wavWith(chunk("LIST", first, false, -1, false) + chunk("LIST", second, false));
}

// The ID3v2 chunk claims more bytes than the file holds.
QByteArray overlongChunk(bool bigEndian)
{
    const QByteArray tagBytes = tag(fullFrames());
    const QByteArray overlong = chunk(bigEndian ? "ID3 " : "id3 ", tagBytes, bigEndian, tagBytes.size() + 4096, false);
    return bigEndian ? aiffWith(overlong) : wavWith(overlong);
}

// A comment frame of size 0 ahead of seven others, in an AIFF file's chunk or at an MP3 file's start.
QByteArray emptyComment(bool aiff)
{
    QList<QByteArray> frames{frame("TIT2", text("Tag Title")), frame("COMM", {})};
    for (const char* id : {"TALB", "TPE1", "TDRC", "TCON", "TPE2", "TCOM", "TRCK"})
        frames.append(frame(id, text(id == QByteArray("TDRC") ? "2001" : "Value")));
    const QByteArray tagBytes = tag(frames);
    return aiff ? aiffWith(chunk("ID3 ", tagBytes, true)) : mp3With(tagBytes);
}

// A date or album frame whose flag byte is damaged.
QByteArray damagedFlags(const char* id, char status, char format)
{
    return mp3With(tag({frame("TIT2", text("Tag Title")), frame("TPE1", text("Tag Artist")),
                        frame(id, text(id == QByteArray("TDRC") ? "2001" : "Tag Album"), status, format)}));
}

// The same date frame in an AIFF file's chunk.
QByteArray discardedDateInChunk()
{
    return aiffWith(chunk("ID3 ", tag({frame("TIT2", text("Tag Title")), frame("TDRC", text("2001"), 0x40)}), true));
}

// An ID3v2.3 year frame that asks to be dropped when the tag changes, as TagLib does to any frame
// so flagged.
QByteArray discardedYear()
{
    const auto latin1 = [](const char* value) { return '\0' + QByteArray(value); };
    return mp3With(tag({frame3("TIT2", latin1("Tag Title")), frame3("TPE1", latin1("Tag Artist")),
                        frame3("TYER", latin1("2001"), char(0x80))},
                       3));
}

// An M4A file of thirteen items with a chapter track whose sample description claims the rest of
// the file: TagLib's walk of the atoms ends there, before the item list, which mutagen reads.
QByteArray chapterTrackPastItsEnd()
{
    const QTemporaryDir dir;
    const QString chapters = dir.filePath(QStringLiteral("chapters.txt"));
    const QString out = dir.filePath(QStringLiteral("chapters.m4a"));
    testsupport::writeBytes(chapters,
                            ";FFMETADATA1\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=100\ntitle=One\n"
                            "[CHAPTER]\nTIMEBASE=1/1000\nSTART=100\nEND=200\ntitle=Two\n");
    QStringList arguments{QStringLiteral("-nostdin"),
                          QStringLiteral("-v"),
                          QStringLiteral("error"),
                          QStringLiteral("-i"),
                          testsupport::fixturePath(QStringLiteral("m4a-aac.m4a")),
                          QStringLiteral("-i"),
                          chapters,
                          QStringLiteral("-map_metadata"),
                          QStringLiteral("1"),
                          QStringLiteral("-map_chapters"),
                          QStringLiteral("1"),
                          QStringLiteral("-c"),
                          QStringLiteral("copy")};
    for (const char* field : {"title=Tag Title", "artist=Tag Artist", "album_artist=Tag Band", "album=Tag Album",
                              "date=2001", "genre=Rock", "comment=Tag comment", "composer=Tag Composer",
                              "copyright=Tag Copyright", "grouping=Tag Group", "track=3/12", "disc=1/2"})
        arguments << QStringLiteral("-metadata") << QString::fromUtf8(field);
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), arguments << out);
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0) {
        ADD_FAILURE() << "ffmpeg: " << ffmpeg.readAllStandardError().constData();
        return {};
    }
    QByteArray bytes = testsupport::readBytes(out);
    // The chapter track comes after the audio track; its one entry follows the stsd header.
    const qsizetype entry = bytes.lastIndexOf("stsd") + 12;
    if (bytes.indexOf("stsd") == entry - 12 || bytes.indexOf("udta", entry) < 0) {
        ADD_FAILURE() << "no chapter track ahead of the item list";
        return {};
    }
    bytes.replace(entry, 4, sizeBytes(quint32(bytes.size() - entry), true));
    return bytes;
}

struct TolerantCase {
    const char* name;
    const char* suffix;
    const char* titleField;
    QByteArray (*bytes)();
    qint64 id3v2Version; // the version the settings save in
    const char* refusal; // what the refusal names; none when the save keeps every field
    // Fields the save writes anew (from the INFO lists it drops, in another version), with a
    // value each holds.
    std::vector<std::pair<const char*, const char*>> written = {};
};

void PrintTo(const TolerantCase& c, std::ostream* os) { *os << c.name << " v" << c.id3v2Version; }

class TolerantView : public ::testing::TestWithParam<TolerantCase> {};

TEST_P(TolerantView, ATitleChangeKeepsWhatMutagenReadsOrIsRefused)
{
    const TolerantCase& c = GetParam();
    const mp3test::TagSettings settings(false, true, c.id3v2Version);
    const QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromUtf8(c.name) + QLatin1Char('.') + QString::fromUtf8(c.suffix));
    ASSERT_TRUE(testsupport::writeBytes(path, c.bytes()));
    titlechangetest::expectTitleChangeKeepsTheRestOrIsRefused(
        path, {.titleField = c.titleField, .refusal = c.refusal, .written = c.written, .needsFieldsToKeep = true});
}

std::string caseName(const ::testing::TestParamInfo<TolerantCase>& info)
{
    return QStringLiteral("%1_v%2").arg(QString::fromUtf8(info.param.name)).arg(info.param.id3v2Version).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, TolerantView,
    ::testing::Values(
        TolerantCase{"unpaddedInfo",
                     "wav",
                     "TIT2",
                     unpaddedInfo,
                     4,
                     nullptr,
                     {{"(version)", "[2,4,0]"},
                      {"TPE1", "Info Artist"},
                      {"COMM::eng", "Info comment"},
                      {"TXXX:ISFT", "Writer Tool"}}},
        TolerantCase{"overlongChunkWav", "wav", "TIT2", [] { return overlongChunk(false); }, 4, nullptr},
        TolerantCase{"overlongChunkAiff", "aiff", "TIT2", [] { return overlongChunk(true); }, 4, nullptr},
        TolerantCase{"emptyCommentAiff", "aiff", "TIT2", [] { return emptyComment(true); }, 4, nullptr},
        TolerantCase{"emptyCommentMp3", "mp3", "TIT2", [] { return emptyComment(false); }, 4, nullptr},
        TolerantCase{"discardedDate", "mp3", "TIT2", [] { return damagedFlags("TDRC", 0x40, 0); }, 4, nullptr},
        TolerantCase{"discardedDate",
                     "mp3",
                     "TIT2",
                     [] { return damagedFlags("TDRC", 0x40, 0); },
                     3,
                     nullptr,
                     {{"(version)", "[2,3,0]"}}},
        TolerantCase{"discardedDateAiff", "aiff", "TIT2", discardedDateInChunk, 4, nullptr},
        TolerantCase{"discardedYear", "mp3", "TIT2", discardedYear, 4, nullptr, {{"(version)", "[2,4,0]"}}},
        TolerantCase{"chapterTrackPastItsEnd", "m4a", "©nam", chapterTrackPastItsEnd, 4,
                     "would lose 12 fields that were not edited: ©ART, aART, ©wrt, ©alb, ©day, ©too, ©cmt, ©gen, cprt, "
                     "©grp, trkn, disk"},
        TolerantCase{"groupedAlbum", "mp3", "TIT2", [] { return damagedFlags("TALB", 0, 0x40); }, 4, nullptr}),
    caseName);

// A date frame that a change of version converts may take another form, but not vanish.
TEST(TolerantView, ADateFrameLostInAChangeOfVersionIsNamed)
{
    const ZORTagInventory before = safesavetest::inventoryOf(discardedYear());
    ZORTagInventory after = before;
    after.id3v2Version = 4;
    after.items.removeIf([](const ZORTagInventory::Item& item) { return item.name == u"TDRC"_s; });
    ZORTagInventory::Allowance allowance;
    allowance.id3v2Version = 4;
    qsizetype count = 0;
    EXPECT_EQ(ZORTagInventory::lost(before, after, allowance, &count), QStringList{u"TDRC"_s});
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(ZORTagInventory::lost(before, before, allowance, &count).isEmpty());
}

QStringList itemNames(const QByteArray& bytes)
{
    QStringList names;
    for (const ZORTagInventory::Item& item : safesavetest::inventoryOf(bytes).items)
        names.append(item.name);
    return names;
}

// The guard sees what tolerant readers see, whether or not TagLib is given it.
TEST(TolerantView, TheInventoryReadsUnpaddedInfoFieldsAndOverlongChunks)
{
    EXPECT_EQ(itemNames(unpaddedInfo()), (QStringList{u"INAM"_s, u"IART"_s, u"ICMT"_s, u"ISFT (second INFO list)"_s}));
    for (const bool bigEndian : {false, true}) {
        const QStringList names = itemNames(overlongChunk(bigEndian));
        // The chunk's name and 15 frames, and the AIFF file's name and annotation chunks.
        EXPECT_EQ(names.size(), bigEndian ? 18 : 16) << names.join(u' ').toStdString();
        EXPECT_TRUE(names.contains(u"APIC"_s)) << bigEndian;
    }
}

} // namespace

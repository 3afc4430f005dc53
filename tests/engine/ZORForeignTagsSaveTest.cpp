#include "engine/ZORAudioFileMgr.h"

#include "tests/common/AudioIntegrity.h"
#include "tests/common/NativeTags.h"
#include "tests/common/TestSupport.h"
#include "tests/engine/Mp3TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

#include <gtest/gtest.h>

#include <vector>

using namespace Qt::Literals::StringLiterals;

// Files tagged by another program (the committed foreign-*, id3-* and peer-names fixtures, made
// with mutagen or byte by byte): they read as that program meant, and an edit changes only the
// native fields it stands for, and the ID3v1 tag the settings strip, as mutagen reads the file
// before and after.

namespace {

using testsupport::FixtureCopy;

// A native field the save changes: what its values read afterwards hold, or nullptr when it is gone.
struct NativeChange {
    const char* field;
    const char* holds;
};

struct ForeignCase {
    const char* fixture;
    const char* key;
    const char* value;
    std::vector<NativeChange> changes;
    qint64 id3v2Version = 4;
    bool keepsID3v1 = false;
};

void PrintTo(const ForeignCase& c, std::ostream* os)
{
    *os << c.fixture << " " << c.key;
}

ForeignCase titleChange(const char* fixture, const char* titleField, std::vector<NativeChange> others = {},
                        qint64 id3v2Version = 4, bool keepsID3v1 = false)
{
    others.insert(others.begin(), NativeChange{titleField, "\"Changed Title\""});
    return ForeignCase{fixture, "title", "Changed Title", std::move(others), id3v2Version, keepsID3v1};
}

std::string testName(const char* fixture, const char* key, const QString& suffix = {})
{
    return QStringLiteral("%1_%2%3")
        .arg(QString::fromUtf8(fixture), QString::fromUtf8(key), suffix)
        .replace(u'.', u'_')
        .replace(u'-', u'_')
        .toStdString();
}

std::string caseName(const ::testing::TestParamInfo<ForeignCase>& info)
{
    return testName(info.param.fixture, info.param.key,
                    QStringLiteral("_id3v2%1%2")
                        .arg(info.param.id3v2Version)
                        .arg(info.param.keepsID3v1 ? u"_keepsID3v1"_s : u""_s));
}

const NativeChange ID3v1Stripped{"(ID3v1)", nullptr};

class ForeignTags : public ::testing::TestWithParam<ForeignCase> {};

TEST_P(ForeignTags, AnEditLeavesEveryOtherNativeFieldAsItWas)
{
    const bool stripsID3v1 = !GetParam().keepsID3v1;
    const mp3test::TagSettings settings(false, stripsID3v1, GetParam().id3v2Version, stripsID3v1);
    const FixtureCopy copy(GetParam().fixture);
    std::optional<QJsonObject> before = testsupport::nativeTagFields(copy.path());
    ASSERT_TRUE(before);
    const testsupport::AudioIntegrity::Fingerprint audio = testsupport::AudioIntegrity::of(copy.path());

    const ZORAudioFilePtr file = ZORAudioFileMgr::createAudioFileWithPath(copy.path(), true);
    const QString key = QString::fromUtf8(GetParam().key);
    // The artwork takes the picture file the value names.
    if (key == ZORAlbumImgKey)
        ASSERT_TRUE(file->setValues(ZORValueChanges().setArtwork(ZORAudioFile::AlbumImgList{
            ZORAudioAlbumImgItem::itemWithImgFile(testsupport::fixturePath(QString::fromUtf8(GetParam().value)))})));
    else
        ASSERT_TRUE(file->setter(key, QString::fromUtf8(GetParam().value)));
    DQError error;
    ASSERT_TRUE(file->saveNew(copy.path(), &error)) << error.description.toStdString();

    std::optional<QJsonObject> after = testsupport::nativeTagFields(copy.path());
    ASSERT_TRUE(after);
    for (const NativeChange& change : GetParam().changes) {
        const QString field = QString::fromUtf8(change.field);
        const QJsonValue written = after->take(field);
        before->remove(field);
        if (!change.holds) {
            EXPECT_TRUE(written.isUndefined()) << change.field << " is still there";
            continue;
        }
        const QByteArray json = QJsonDocument(QJsonObject{{field, written}}).toJson(QJsonDocument::Compact);
        EXPECT_TRUE(json.contains(change.holds)) << json.constData();
    }
    EXPECT_EQ(testsupport::nativeFieldDifferences(*before, *after).toStdString(), "");
    EXPECT_EQ(testsupport::AudioIntegrity::of(copy.path()), audio);
}

INSTANTIATE_TEST_SUITE_P(
    Containers, ForeignTags,
    ::testing::Values(titleChange("foreign-id3.mp3", "TIT2"), titleChange("foreign-id3.wav", "TIT2"),
                      titleChange("foreign-id3.aiff", "TIT2"),
                      titleChange("foreign-id3.tta", "TIT2",
                                  {{"(APE) TITLE", "\"Changed Title\""}, {"APE:TITLE", "\"Changed Title\""}}),
                      titleChange("foreign.m4a", "\xC2\xA9nam"), titleChange("foreign.3g2", "\xC2\xA9nam"),
                      titleChange("3g2-aac.3g2", "\xC2\xA9nam"), titleChange("mp4-video.m4v", "\xC2\xA9nam"),
                      titleChange("foreign.flac", "TITLE"), titleChange("foreign.ogg", "TITLE"),
                      titleChange("foreign.ape", "TITLE"), titleChange("foreign.mpc", "TITLE"),
                      titleChange("foreign.wma", "Title")),
    caseName);

// ID3 as other programs write it. Stripping the ID3v1 tag moves into ID3v2 only what the
// ID3v1 tag alone held; the APE tag keeps its own values and cover.
INSTANTIATE_TEST_SUITE_P(
    ID3Variants, ForeignTags,
    ::testing::Values(titleChange("id3-wxxx-undescribed.mp3", "TIT2", {ID3v1Stripped}),
                      titleChange("id3-tdrc-zero.mp3", "TIT2", {ID3v1Stripped}),
                      // A kept ID3v1 tag takes the new title, and the two tags fill their empty
                      // basic fields from each other, but a year of 0 leaves the date alone.
                      titleChange("id3-tdrc-zero.mp3", "TIT2", {{"(ID3v1)", "bytes:128:"}}, 4, true),
                      titleChange("id3-ape-id3v1.mp3", "TIT2",
                                  {{"(ID3v1)", "bytes:128:"}, {"(APE) TITLE", "\"Changed Title\""},
                                   {"TALB", "\"V1 Album\""}, {"TDRC", "\"2020\""}, {"TRCK", "\"3\""}},
                                  4, true),
                      titleChange("id3-comm-id3v1.mp3", "TIT2", {ID3v1Stripped}, 3),
                      ForeignCase{"id3-comm-id3v1.mp3", "comment", "Changed comment",
                                  {ID3v1Stripped, {"COMM:ID3v1 Comment:eng", "\"Changed comment\""}}, 3},
                      titleChange("id3-described-text.mp3", "TIT2"),
                      ForeignCase{"id3-described-text.mp3", "comment", "Changed note",
                                  {{"COMM:Note:eng", "\"Changed note\""}}},
                      ForeignCase{"id3-described-text.mp3", "lyric", "Changed words",
                                  {{"USLT:Words:eng", "\"Changed words\""}}},
                      titleChange("id3-rva2.mp3", "TIT2"),
                      titleChange("id3-ape-id3v1.mp3", "TIT2",
                                  {ID3v1Stripped, {"(APE) TITLE", "\"Changed Title\""}, {"TALB", "\"V1 Album\""},
                                   {"TDRC", "\"2020\""}, {"TRCK", "\"3\""}}),
                      titleChange("id3v22-date.mp3", "TIT2", {{"(version)", "[[2,4,0]]"}, {"TDRC", "\"2019-05-31\""}}),
                      // A cover edit reaches the APE tag only where it holds covers.
                      ForeignCase{"id3-ape-text.mp3", "AlbumImg", "cover.png", {{"APIC:", "\"image/png\""}}},
                      ForeignCase{"id3-ape-id3v1.mp3", "AlbumImg", "cover.png",
                                  {ID3v1Stripped, {"APIC:", "\"image/png\""}, {"(APE) COVER ART (FRONT)", "cover.png"},
                                   {"TALB", "\"V1 Album\""}, {"TDRC", "\"2020\""}, {"TRCK", "\"3\""}}}),
    caseName);

// Files of other taggers (eyeD3, id3v2, lltag, ffmpeg): a stripped ID3v1 tag leaves the values
// it alone held to the file's own tag (a comment beside another program's described one
// included), and an APE tag before a Lyrics3v2 block keeps the ID3v1 tag by which other
// readers find it.
INSTANTIATE_TEST_SUITE_P(
    OtherWriters, ForeignTags,
    ::testing::Values(titleChange("other-v1-comment.mp3", "TIT2", {ID3v1Stripped, {"COMM::eng", "\"Only in ID3v1\""}}),
                      // Without the blanks that pad the ID3v1.0 field.
                      titleChange("other-v1-padded.mp3", "TIT2", {ID3v1Stripped, {"COMM::eng", "[\"Lltag comment\"]"}}),
                      titleChange("other-v1-comment.flac", "TITLE", {ID3v1Stripped, {"COMMENT", "[\"Only in ID3v1\"]"}}),
                      titleChange("ape-before-lyrics3.mp3", "TIT2", {{"(ID3v1)", "bytes:128:"}})),
    caseName);

// Other taggers' names of the track and disc totals and of the album artist: a changed value
// goes back under the name the file used.
INSTANTIATE_TEST_SUITE_P(
    PeerNames, ForeignTags,
    ::testing::Values(titleChange("peer-names.ogg", "TITLE"),
                      ForeignCase{"peer-names.ogg", "track", "4/13", {{"TRACKNUMBER", "[\"4\"]"}, {"TRACKTOTAL", "[\"13\"]"}}},
                      ForeignCase{"peer-names.ogg", "discNumber", "2/3", {{"DISCNUMBER", "[\"2\"]"}, {"DISCTOTAL", "[\"3\"]"}}},
                      titleChange("peer-names.ape", "TITLE"),
                      ForeignCase{"peer-names.ape", "track", "4/13",
                                  {{"TRACK", "[\"4\"]"}, {"TRACKTOTAL", "[\"13\"]"}}},
                      ForeignCase{"peer-names.ape", "albumArtist", "Changed Album Artist",
                                  {{"ALBUM ARTIST", "[\"Changed Album Artist\"]"}}}),
    caseName);

// Frames of some hundred kilobytes another program wrote, a cover and a private frame, stay
// out of TagLib's sight while a title save writes: they come back byte for byte, as mutagen
// reads them.
TEST(ForeignLargeFrames, ATitleSaveKeepsACoverAndAPrivateFrameByteForByte)
{
    const FixtureCopy copy(u"foreign-id3.mp3"_s);
    const QString add = uR"(import sys, random
from mutagen.id3 import ID3, APIC, PRIV
tags = ID3(sys.argv[1])
rnd = random.Random(7)
tags.add(APIC(encoding=0, mime="image/jpeg", type=3, desc="", data=bytes(rnd.getrandbits(8) for _ in range(200000))))
tags.add(PRIV(owner="other.program", data=bytes(rnd.getrandbits(8) for _ in range(100000))))
tags.save(v2_version=4)
print("true"))"_s;
    ASSERT_TRUE(testsupport::pythonJson({u"-c"_s, add, copy.path()}));
    std::optional<QJsonObject> before = testsupport::nativeTagFields(copy.path());
    ASSERT_TRUE(before);
    const testsupport::AudioIntegrity::Fingerprint audio = testsupport::AudioIntegrity::of(copy.path());

    const ZORAudioFilePtr file = ZORAudioFileMgr::createAudioFileWithPath(copy.path(), true);
    ASSERT_TRUE(file->setter(QStringLiteral("title"), QStringLiteral("Changed Title")));
    DQError error;
    ASSERT_TRUE(file->saveNew(copy.path(), &error)) << error.description.toStdString();

    std::optional<QJsonObject> after = testsupport::nativeTagFields(copy.path());
    ASSERT_TRUE(after);
    EXPECT_TRUE(QJsonDocument(QJsonObject{{u"TIT2"_s, after->take(u"TIT2"_s)}}).toJson().contains("Changed Title"));
    before->remove(u"TIT2"_s);
    EXPECT_EQ(testsupport::nativeFieldDifferences(*before, *after).toStdString(), "");
    const QStringList names = before->keys();
    EXPECT_TRUE(names.contains(u"APIC:"_s) && !names.filter(u"PRIV:other.program"_s).isEmpty()) << "no large frames";
    EXPECT_EQ(testsupport::AudioIntegrity::of(copy.path()), audio);
}

// ID3v2.3 has no place for RVA2: a save as ID3v2.3 is refused, the file left as it was.
TEST(ForeignVersions, ASaveThatWouldDropFramesOfItsVersionIsRefused)
{
    for (const char* fixture : {"id3-rva2.mp3", "id3-rva2.wav"}) {
        const mp3test::TagSettings settings(false, true, 3);
        const FixtureCopy copy(QString::fromUtf8(fixture));
        const QByteArray before = testsupport::readBytes(copy.path());
        const ZORAudioFilePtr file = ZORAudioFileMgr::createAudioFileWithPath(copy.path(), true);
        ASSERT_TRUE(file->setter(QStringLiteral("title"), QStringLiteral("Changed Title")));
        DQError error;
        EXPECT_FALSE(file->saveNew(copy.path(), &error));
        EXPECT_EQ(error.code, ZORAudioFileErrorFramesLostInVersion);
        EXPECT_TRUE(error.description.contains(QStringLiteral("its RVA2 frames"))) << error.description.toStdString();
        EXPECT_EQ(testsupport::readBytes(copy.path()), before);
        EXPECT_TRUE(file->isDirty());
    }
}

struct ReadCase {
    const char* fixture;
    const char* key;
    const char* value;
};

void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << c.fixture << " " << c.key;
}

class ForeignReads : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ForeignReads, ShowTheValueTheOtherProgramWrote)
{
    const ZORAudioFilePtr file = ZORAudioFileMgr::createAudioFileWithPath(
        testsupport::fixturePath(QString::fromUtf8(GetParam().fixture)), true);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->getter(QString::fromUtf8(GetParam().key)), QString::fromUtf8(GetParam().value));
}

INSTANTIATE_TEST_SUITE_P(
    Fields, ForeignReads,
    ::testing::Values(ReadCase{"id3-described-text.mp3", "comment", "Only a note"},
                      ReadCase{"id3-described-text.mp3", "lyric", "Only words"},
                      ReadCase{"id3-comm-id3v1.mp3", "comment", "Old comment"},
                      // The undescribed frame, not the iTunNORM one.
                      ReadCase{"foreign-id3.mp3", "comment", "Ein Kommentar"},
                      ReadCase{"id3v22-date.mp3", "date", "2019-05-31"},
                      ReadCase{"peer-names.ogg", "track", "3/12"}, ReadCase{"peer-names.ogg", "discNumber", "1/2"},
                      ReadCase{"peer-names.ape", "track", "3/12"}, ReadCase{"peer-names.ape", "discNumber", "1/2"},
                      ReadCase{"peer-names.ape", "albumArtist", "Peer Album Artist"}),
    [](const auto& info) { return testName(info.param.fixture, info.param.key); });

TEST(ForeignReads, OtherTaggersNamesReadAsFieldsAreNoCustomTags)
{
    for (const char* fixture : {"peer-names.ogg", "peer-names.ape"}) {
        const ZORAudioFilePtr file
            = ZORAudioFileMgr::createAudioFileWithPath(testsupport::fixturePath(QString::fromUtf8(fixture)), true);
        ASSERT_TRUE(file);
        EXPECT_EQ(file->dicCustomTags().keys(), QStringList()) << fixture;
    }
}

TEST(ForeignReads, APECoversKeepTheirFormat)
{
    const ZORAudioFilePtr file
        = ZORAudioFileMgr::createAudioFileWithPath(testsupport::fixturePath(u"peer-names.ape"_s), true);
    ASSERT_TRUE(file);
    QStringList covers;
    for (const ZORAudioAlbumImgItemPtr& item : file->albumImgs())
        covers << QStringLiteral("%1 %2").arg(item->coverType()).arg(ZORAudioAlbumImgItem::mimeTypeWithFileType(item->fileType()));
    EXPECT_EQ(covers, (QStringList{u"3 image/jpeg"_s, u"4 image/png"_s}));
}

// Tags in forms TagLib 1.13 misreads (hand-built bytes and files ffmpeg wrote): a title change
// keeps every other native field as mutagen reads it (MP4 items named through a keys atom
// included), or the save is refused with the
// fields it would lose named and the file left byte for byte as it was.
struct HandMadeCase {
    const char* fixture;
    const char* titleField;
    qint64 id3v2Version;  // the version the settings save in
    bool keepsID3v1;      // else the settings strip ID3v1, so that none is added
    const char* refusal;  // what the refusal names; none when the save goes ahead
};

void PrintTo(const HandMadeCase& c, std::ostream* os)
{
    *os << c.fixture;
}

class HandMadeTags : public ::testing::TestWithParam<HandMadeCase> {};

TEST_P(HandMadeTags, ATitleChangeKeepsEveryOtherFieldOrIsRefused)
{
    const mp3test::TagSettings settings(false, !GetParam().keepsID3v1, GetParam().id3v2Version);
    const FixtureCopy copy(GetParam().fixture);
    const QString title = QString::fromUtf8(GetParam().titleField);
    const QByteArray bytes = testsupport::readBytes(copy.path());
    std::optional<QJsonObject> before = testsupport::nativeTagFields(copy.path());
    ASSERT_TRUE(before);

    const ZORAudioFilePtr file = ZORAudioFileMgr::createAudioFileWithPath(copy.path(), true);
    ASSERT_TRUE(file->setter(QStringLiteral("title"), QStringLiteral("Changed Title")));
    DQError error;
    const bool saved = file->saveNew(copy.path(), &error);
    if (GetParam().refusal) {
        EXPECT_FALSE(saved);
        EXPECT_TRUE(error.description.contains(QString::fromUtf8(GetParam().refusal))) << error.description.toStdString();
        EXPECT_EQ(testsupport::readBytes(copy.path()), bytes);
        return;
    }
    ASSERT_TRUE(saved) << error.description.toStdString();
    std::optional<QJsonObject> after = testsupport::nativeTagFields(copy.path());
    ASSERT_TRUE(after);
    EXPECT_TRUE(QJsonDocument(QJsonObject{{title, after->take(title)}}).toJson().contains("\"Changed Title\""));
    before->remove(title);
    if (before->take(QStringLiteral("(version)")).isArray()) {
        EXPECT_EQ(after->take(QStringLiteral("(version)")), (QJsonArray{QJsonArray{2, GetParam().id3v2Version, 0}}));
    }
    // A kept ID3v1 tag takes the new title too.
    if (GetParam().keepsID3v1) {
        EXPECT_NE(before->take(QStringLiteral("(ID3v1)")), after->take(QStringLiteral("(ID3v1)")));
    }
    EXPECT_EQ(testsupport::nativeFieldDifferences(testsupport::withoutEncodings(*before), testsupport::withoutEncodings(*after)).toStdString(), "");
}

INSTANTIATE_TEST_SUITE_P(Forms, HandMadeTags,
                         ::testing::Values(HandMadeCase{"id3-v23-extended-header.mp3", "TIT2", 3, false, nullptr},
                                           HandMadeCase{"id3-v24-footer.mp3", "TIT2", 4, false, nullptr},
                                           HandMadeCase{"id3-v23-frame-flags.mp3", "TIT2", 3, false, nullptr},
                                           HandMadeCase{"id3-v23-frame-flags.mp3", "TIT2", 4, false, nullptr},
                                           HandMadeCase{"id3-v23-encrypted.mp3", "TIT2", 3, false,
                                                        "would lose 1 field that was not edited: TPE2"},
                                           HandMadeCase{"id3-v23-unsynchronised.mp3", "TIT2", 3, false, nullptr},
                                           HandMadeCase{"id3-v22.mp3", "TIT2", 4, false, nullptr},
                                           // Genre references, which TagLib rewrites in a form of its own.
                                           HandMadeCase{"id3-genre-refs.mp3", "TIT2", 3, false, nullptr},
                                           HandMadeCase{"id3-genre-refs.mp3", "TIT2", 4, false, nullptr},
                                           HandMadeCase{"ape-before-lyrics3.mp3", "TIT2", 4, true, nullptr},
                                           // A tag in a chunk named "id3 ", as mutagen names it.
                                           HandMadeCase{"wav-id3.wav", "TIT2", 3, false, nullptr},
                                           HandMadeCase{"mp4-mdta-keys.m4a", "", 4, false,
                                                        "would lose 4 fields that were not edited: mdta:title, "
                                                        "mdta:album, mdta:com.example.mood, mdta:encoder"}),
                         [](const auto& info) { return std::to_string(info.index); });

// The IDs of a RIFF file's top-level chunks, in order (AIFF's big-endian sizes too).
QStringList chunkIDs(const QByteArray& bytes)
{
    QStringList ids;
    const bool bigEndian = bytes.startsWith("FORM");
    for (qsizetype at = 12; at + 8 <= bytes.size();) {
        const auto byte = [&](qsizetype i) { return quint32(quint8(bytes.at(at + 4 + i))); };
        const quint32 size = bigEndian ? byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3)
                                       : byte(3) << 24 | byte(2) << 16 | byte(1) << 8 | byte(0);
        ids.append(QString::fromLatin1(bytes.mid(at, 4)));
        at += 8 + size + (size & 1);
    }
    return ids;
}

// What exiftool reads of the file's title, in its own words.
QString exiftoolTitle(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("exiftool"), {QStringLiteral("-s3"), QStringLiteral("-Title"), path});
    EXPECT_TRUE(process.waitForFinished(30000)) << "exiftool " << path.toStdString();
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// TagLib would move a WAV or AIFF tag into a new chunk "ID3 ", and readers that look for the
// name the file used ("id3 ", as mutagen writes it) would find none; a save keeps the name.
struct ChunkCase {
    const char* fixture;
    const char* tagChunk; // the ID of the chunk that holds the tag, before and after
};

class TagChunks : public ::testing::TestWithParam<ChunkCase> {};

TEST_P(TagChunks, ASaveKeepsTheTagInTheChunkOfItsOwnName)
{
    const mp3test::TagSettings settings(false, true, 4);
    const FixtureCopy copy(GetParam().fixture);
    const QString own = QString::fromLatin1(GetParam().tagChunk);
    const QString other = own == QLatin1String("ID3 ") ? QStringLiteral("id3 ") : QStringLiteral("ID3 ");
    const QStringList before = chunkIDs(testsupport::readBytes(copy.path()));
    ASSERT_TRUE(before.contains(own));
    const ZORAudioFilePtr file = ZORAudioFileMgr::createAudioFileWithPath(copy.path(), true);
    ASSERT_TRUE(file->setter(QStringLiteral("title"), QStringLiteral("Changed Title")));
    DQError error;
    ASSERT_TRUE(file->saveNew(copy.path(), &error)) << error.description.toStdString();
    const QStringList after = chunkIDs(testsupport::readBytes(copy.path()));
    EXPECT_EQ(after.count(own), before.count(own));
    EXPECT_FALSE(after.contains(other));
    EXPECT_EQ(exiftoolTitle(copy.path()), QStringLiteral("Changed Title"));
}

INSTANTIATE_TEST_SUITE_P(RIFF, TagChunks,
                         ::testing::Values(ChunkCase{"foreign-id3.wav", "id3 "}, ChunkCase{"wav-id3.wav", "id3 "},
                                           ChunkCase{"foreign-id3.aiff", "ID3 "}, ChunkCase{"id3-rva2.wav", "id3 "}),
                         [](const auto& info) { return testName(info.param.fixture, "chunk"); });

// Values only a stripped ID3v1 tag or INFO chunk held, and tags other programs write in
// forms TagLib 1.13 does not read whole: a WAV file's second INFO list (ffmpeg's list and one
// more holding the comment), two ID3v2 tags in a row (mid3v2 twice), a described comment and
// lyrics without text (from mutagen, and as TagLib 1.13 itself writes them, which mutagen
// reads as broken frames and TagLib without their description). Through a title save every
// field comes out in a form mutagen reads, the audio as it was.
struct KeptCase {
    const char* fixture;
    std::vector<const char*> fields; // mutagen's reading of each, as JSON, after the save
    const char* legacyEncoding = nullptr; // the one 8-bit text is decoded in, as the save worker does
};

void PrintTo(const KeptCase& c, std::ostream* os)
{
    *os << c.fixture;
}

class KeptFields : public ::testing::TestWithParam<KeptCase> {};

TEST_P(KeptFields, ATitleSaveKeepsEveryField)
{
    const mp3test::TagSettings settings(false, true, 4);
    const FixtureCopy copy(GetParam().fixture);
    const testsupport::AudioIntegrity::Fingerprint audio = testsupport::AudioIntegrity::of(copy.path());
    const ZORAudioFilePtr file = ZORAudioFileMgr::createAudioFileWithPath(copy.path(), true);
    ASSERT_TRUE(file->setter(QStringLiteral("title"), QStringLiteral("Changed Title")));
    if (GetParam().legacyEncoding)
        file->convertToEncoding(QString::fromLatin1(GetParam().legacyEncoding));
    DQError error;
    ASSERT_TRUE(file->saveNew(copy.path(), &error)) << error.description.toStdString();
    const std::optional<QJsonObject> after = testsupport::nativeTagFields(copy.path());
    ASSERT_TRUE(after);
    const QByteArray json = QJsonDocument(*after).toJson(QJsonDocument::Compact);
    for (const char* field : GetParam().fields)
        EXPECT_TRUE(json.contains(field)) << field << " not in " << json.constData();
    EXPECT_EQ(testsupport::AudioIntegrity::of(copy.path()), audio);
}

const char* const ChangedTitle = R"("TIT2":[{"encoding":3,"text":["Changed Title"]}])";
const char* const DescribedLyrics = R"("USLT:Words:eng":[{"desc":"Words","encoding":3,"lang":"eng","text":""}])";

INSTANTIATE_TEST_SUITE_P(
    OtherWriters, KeptFields,
    ::testing::Values(
        KeptCase{"other-two-info.wav",
                 {ChangedTitle, R"("TPE1":[{"encoding":3,"text":["Info Artist"]}])",
                  R"("COMM::eng":[{"desc":"","encoding":3,"lang":"eng","text":["Second list comment"]}])"}},
        // The fields only the INFO chunk held go into the ID3v2 chunk too.
        KeptCase{"other-id3-and-info.wav",
                 {ChangedTitle, R"("TPE1":[{"encoding":3,"text":["Info Artist"]}])",
                  R"("COMM::eng":[{"desc":"","encoding":3,"lang":"eng","text":["Info comment"]}])"}},
        KeptCase{"other-two-id3v2.mp3",
                 {ChangedTitle, R"("TPE1":[{"encoding":3,"text":["First Artist"]}])",
                  R"("TALB":[{"encoding":3,"text":["Second Album"]}])",
                  R"("COMM::eng":[{"desc":"","encoding":3,"lang":"eng","text":["Second comment"]}])"}},
        // The values only the stripped ID3v1 tag held, in the legacy encoding chosen.
        KeptCase{"other-v1-cyrillic.mp3",
                 {ChangedTitle, R"("TPE1":[{"encoding":3,"text":["Кино"]}])",
                  R"("COMM::eng":[{"desc":"","encoding":3,"lang":"eng","text":["Привет мир"]}])"},
                 "windows-1251"},
        KeptCase{"id3-empty-described-text.mp3", {ChangedTitle, DescribedLyrics}},
        KeptCase{"id3-v24-undelimited-empty-text.mp3",
                 {DescribedLyrics, R"("COMM:Note:deu":[{"desc":"Note","encoding":3,"lang":"deu","text":[""]}])"}}),
    [](const auto& info) { return testName(info.param.fixture, "kept"); });

// Files a save cannot keep whole: of a kind the class their name picks cannot save (named by
// uneditableKindOfFile(), which names none of the kinds the engine saves), two ID3v2 tags in a row whose frames share
// identifiers (mid3v2 twice), and a second INFO list with another comment than the first's
// (ffmpeg, then by hand), which TagLib would drop. Each is refused, byte for byte.
struct RefusalCase {
    const char* fixture;
    const char* kind;    // none for a kind the engine saves; "" for one it saves under another name
    const char* refusal; // what the refusal says; none for a file that is not refused
    qint64 code = ZORAudioFileErrorUnsupportedContent;
};

// The refusal of a kind the engine saves under a name it does not list: it names the limit, not the codec.
const char* const UnlistedName = "was not saved: its name does not end in an extension Orrelby lists.";

void PrintTo(const RefusalCase& c, std::ostream* os)
{
    *os << c.fixture;
}

class Refusals : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(Refusals, AFileASaveCannotKeepIsNamedAndLeftAsItWas)
{
    const FixtureCopy copy(GetParam().fixture);
    const std::optional<ZORAudioFileMgr::Uneditable> uneditable = ZORAudioFileMgr::uneditableKindOfFile(copy.path());
    EXPECT_EQ(uneditable.has_value(), GetParam().kind != nullptr);
    if (uneditable && GetParam().kind) {
        EXPECT_EQ(uneditable->kind.value_or(QString()), QString::fromUtf8(GetParam().kind));
    }
    if (!GetParam().refusal)
        return;
    const QByteArray bytes = testsupport::readBytes(copy.path());
    const ZORAudioFilePtr file = ZORAudioFileMgr::createAudioFileWithPath(copy.path(), true);
    ASSERT_TRUE(file->setter(QStringLiteral("title"), QStringLiteral("Changed Title")));
    DQError error;
    EXPECT_FALSE(file->saveNew(copy.path(), &error));
    EXPECT_EQ(error.code, GetParam().code);
    EXPECT_TRUE(error.description.contains(QString::fromUtf8(GetParam().refusal))) << error.description.toStdString();
    EXPECT_EQ(testsupport::readBytes(copy.path()), bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, Refusals,
    ::testing::Values(RefusalCase{"ogg-opus.ogg", "an Ogg Opus file", "is an Ogg Opus file, which Orrelby cannot save"},
                      RefusalCase{"kind.wv", "a WavPack file", "is a WavPack file, which Orrelby cannot save"},
                      RefusalCase{"kind.spx", "", UnlistedName}, RefusalCase{"kind.mov", "", UnlistedName},
                      RefusalCase{"kind.3gp", "", UnlistedName},
                      RefusalCase{"other-two-id3v2-clash.mp3", nullptr,
                                  "a second ID3v2 tag whose fields a save would lose: TIT2, TALB",
                                  ZORAudioFileErrorTagLost},
                      RefusalCase{"other-two-info-clash.wav", nullptr,
                                  "a second INFO list whose fields a save would lose: ICMT", ZORAudioFileErrorTagLost},
                      RefusalCase{"ogg-speex.ogg", nullptr, nullptr}, RefusalCase{"m4a-aac.m4a", nullptr, nullptr},
                      RefusalCase{"3g2-aac.3g2", nullptr, nullptr}, RefusalCase{"mp3-id3v24.mp3", nullptr, nullptr},
                      RefusalCase{"flac.flac", nullptr, nullptr}),
    [](const auto& info) { return testName(info.param.fixture, "refusal"); });

} // namespace

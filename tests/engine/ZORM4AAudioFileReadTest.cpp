/*
 * Writes MP4 items into copies of the fixtures with Mp4Atoms, opens the copies with
 * ZORM4AAudioFile and compares the keys, custom tags, pictures and errors it reports. The
 * parameterized suite takes one item per case; the tests after it take covers, the credits plist,
 * files without an item list and files that can't be read. Because the items go in through
 * Mp4Atoms and not through the class under test, a mistake in its reading can't be hidden by the
 * same mistake in its writing. A copy has to be written before openM4A is called on it, as the
 * tags are taken over at that point.
 */
#include "engine/ZORM4AAudioFile.h"

#include "tests/common/AudioIntegrity.h"
#include "tests/common/TestSupport.h"
#include "tests/engine/Mp4Atoms.h"

#include <gtest/gtest.h>


namespace {

using testsupport::AudioIntegrity;
using testsupport::FixtureCopy;
using testsupport::Mp4Atoms;
using testsupport::openM4A;
using testsupport::readBytes;
using Data = Mp4Atoms::Data;

// Covers four shapes of a credit: two names (cast), one name (directors), an empty array
// (screenwriters) and a key that is absent (studio, codirectors, producers).
const char* const Credits = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>cast</key>
  <array>
    <dict><key>name</key><string>A</string></dict>
    <dict><key>name</key><string>B</string></dict>
  </array>
  <key>directors</key>
  <array><dict><key>name</key><string>D</string></dict></array>
  <key>screenwriters</key>
  <array/>
</dict>
</plist>)";

// One item written by an independent writer, and the value the reader makes of it.
struct ReadCase {
    const char* name;
    // Held as UTF-8 and decoded with fromUtf8, because names such as "©nam" have a character
    // outside ASCII.
    const char* itemName;
    // More than one entry makes one item with several values, as in the TextList case.
    Mp4Atoms::DataList data;
    const char* key;
    // nullopt means that the key must be absent, which is not the same as present with an empty
    // value.
    std::optional<QString> expected;
};

// GoogleTest finds this overload through the type's namespace and prints the case name in failures
// instead of the raw bytes of the struct.
void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << c.name;
}

class M4AReadKindTest : public ::testing::TestWithParam<ReadCase> {};

// The fixture already has a title, so TextList also relies on Mp4Atoms::write replacing the item
// it names: a leftover "Fixture Title" would show up in the joined value.
TEST_P(M4AReadKindTest, ReadsTheItemByItsKind)
{
    const ReadCase& c = GetParam();
    FixtureCopy copy(QStringLiteral("m4a-aac.m4a"));
    Mp4Atoms::write(copy.path(), {{QString::fromUtf8(c.itemName), c.data}});
    DQError error;
    const auto file = openM4A(copy.path(), &error);
    EXPECT_EQ(error.code, 0);
    EXPECT_EQ(file->tagType(), ZORTagTypeMP4);
    // Looked up with constFind because value() would answer a null QString for a missing key, and
    // that compares equal to an empty one.
    const auto it = file->dicReadInfo().constFind(QString::fromUtf8(c.key));
    const std::optional<QString> value = it == file->dicReadInfo().constEnd() ? std::nullopt : std::optional(*it);
    EXPECT_EQ(value, c.expected);
    // A mapped item must not turn up a second time as a custom tag. firstKey() needs a map that
    // isn't empty; the message is built only when the expectation fails, and then there is a key.
    EXPECT_TRUE(file->dicCustomTags().isEmpty()) << file->dicCustomTags().firstKey().toStdString();
}

// The track payload 0000 0005 0000 0000 holds the number 5 in its second pair of bytes and the
// total 0 in its third, which gives "5/0". Zero is kept for disc, compilation and season, but a
// tempo of 0 counts as no tempo. 4000000000 is above the signed 32-bit maximum 2147483647, and 1
// << 40 needs more than 32 bits, so a reader with too narrow a type fails on these two. Two text
// values are joined with a space.
INSTANTIATE_TEST_SUITE_P(
    Items, M4AReadKindTest,
    ::testing::Values(
        ReadCase{"TrackWithoutTotal", "trkn", {Mp4Atoms::hex(0, "0000000500000000")}, "track", QStringLiteral("5/0")},
        ReadCase{"DiscZero", "disk", {Mp4Atoms::hex(0, "000000000000")}, "discNumber", QStringLiteral("0/0")},
        ReadCase{"TempoZeroIsNone", "tmpo", {Mp4Atoms::integer(0, 2)}, "BPM", std::nullopt},
        ReadCase{"Tempo", "tmpo", {Mp4Atoms::integer(120, 2)}, "BPM", QStringLiteral("120")},
        ReadCase{"CompilationFalse", "cpil", {Mp4Atoms::integer(0, 1)}, "partOfCompilation", QStringLiteral("0")},
        ReadCase{"Podcast", "pcst", {Mp4Atoms::integer(1, 1)}, "podcast", QStringLiteral("1")},
        ReadCase{"PlaylistId64", "plID", {Mp4Atoms::integer(1ULL << 40, 8)}, "tvPlaylistID", QStringLiteral("1099511627776")},
        ReadCase{"ContentIdUnsigned", "cnID", {Mp4Atoms::integer(4000000000U, 4)}, "tvContentID", QStringLiteral("4000000000")},
        ReadCase{"MediaTypeByte", "stik", {Mp4Atoms::integer(10, 1)}, "tvMediaType", QStringLiteral("10")},
        ReadCase{"SeasonZero", "tvsn", {Mp4Atoms::integer(0, 4)}, "tvSeason", QStringLiteral("0")},
        ReadCase{"EpisodeNumber", "tves", {Mp4Atoms::integer(12, 4)}, "tvEpisodeName", QStringLiteral("12")},
        ReadCase{"TextList", "©nam", {Mp4Atoms::text(QStringLiteral("A")), Mp4Atoms::text(QStringLiteral("B"))}, "title",
                 QStringLiteral("A B")},
        ReadCase{"FreeFormKey", "----:com.apple.iTunes:ISRC", {Mp4Atoms::text(QStringLiteral("GBAYE0000351"))}, "ISRC",
                 QStringLiteral("GBAYE0000351")},
        ReadCase{"RatingText", "rate", {Mp4Atoms::text(QStringLiteral("80"))}, "rating", QStringLiteral("80")},
        ReadCase{"UnparsableCreditsKeepTheirText", "----:com.apple.iTunes:iTunMOVI",
                 {Mp4Atoms::text(QStringLiteral("not xml <"))}, "movieInfo", QStringLiteral("not xml <")}),
    [](const auto& info) { return std::string(info.param.name); });

// An audio and a video file go through the same expectations. Reading alone must not leave
// anything to save, which is what the last check confirms.
TEST(M4AReadTest, FixturesOfTheFamilyReadTheirTags)
{
    for (const char* fixture : {"m4a-aac.m4a", "mp4-video.m4v"}) {
        SCOPED_TRACE(fixture);
        const auto file = openM4A(testsupport::fixturePath(QString::fromLatin1(fixture)));
        EXPECT_EQ(file->title(), QStringLiteral("Fixture Title"));
        EXPECT_EQ(file->artist(), QStringLiteral("Fixture Artist"));
        EXPECT_EQ(file->track(), QStringLiteral("3/12"));
        EXPECT_EQ(file->comment(), QStringLiteral("Fixture comment"));
        EXPECT_GT(file->sampleRate(), 0);
        EXPECT_GT(file->bitrate(), 0);
        EXPECT_EQ(file->tagType(), ZORTagTypeMP4);
        file->refreshIsDirty();
        EXPECT_FALSE(file->isDirty());
    }
}

// Audio properties have to be readable even when there is no item list, and the missing list must
// not be reported as an error.
TEST(M4AReadTest, A3GPPFileKeepsItsTagsOutsideTheItemList)
{
    const QString path = testsupport::fixturePath(QStringLiteral("3g2-aac.3g2"));
    // Precondition for the rest: with an item list in the fixture, an empty dicReadInfo would be a
    // reading failure and not the expected result.
    ASSERT_FALSE(Mp4Atoms::dump(path));
    DQError error;
    const auto file = openM4A(path, &error);
    EXPECT_EQ(error.code, 0) << error.description.toStdString();
    EXPECT_GT(file->sampleRate(), 0);
    EXPECT_TRUE(file->dicReadInfo().isEmpty());
    file->refreshIsDirty();
    EXPECT_FALSE(file->isDirty());
}

// Five items cover three outcomes: MOOD is text without a key and becomes a custom tag, ISRC is
// text with a key and goes there, and the two integers and the BLOB of data type 0 show up in
// neither place but have to outlive the save.
TEST(M4AReadTest, OnlyUnmappedTextItemsBecomeCustomTagsAndOtherKindsSurviveASave)
{
    FixtureCopy copy(QStringLiteral("m4a-aac.m4a"));
    // Kept apart from the full set because it serves twice, as input here and as the expected
    // content after the save.
    const QMap<QString, std::optional<Mp4Atoms::DataList>> untouched{
        {QStringLiteral("pgap"), Mp4Atoms::DataList{Mp4Atoms::integer(1, 1)}},
        {QStringLiteral("cmID"), Mp4Atoms::DataList{Mp4Atoms::integer(77, 4)}},
        {QStringLiteral("----:com.apple.iTunes:BLOB"), Mp4Atoms::DataList{Mp4Atoms::hex(0, "00ff10")}},
    };
    auto items = untouched;
    items.insert(QStringLiteral("----:com.apple.iTunes:MOOD"), Mp4Atoms::DataList{Mp4Atoms::text(QStringLiteral("Calm"))});
    items.insert(QStringLiteral("----:com.apple.iTunes:ISRC"), Mp4Atoms::DataList{Mp4Atoms::text(QStringLiteral("X1"))});
    Mp4Atoms::write(copy.path(), items);

    const auto file = openM4A(copy.path());
    // Comparing the whole map also proves that pgap, cmID, BLOB and ISRC did not become custom
    // tags.
    EXPECT_EQ(file->dicCustomTags(), (ZORAudioFile::TagDic{{QStringLiteral("----:com.apple.iTunes:MOOD"), QStringLiteral("Calm")}}));
    EXPECT_EQ(file->ISRC(), QStringLiteral("X1"));

    // Taken after Mp4Atoms::write and before saveNew, so that it describes exactly the file the
    // save starts from.
    const auto audio = AudioIntegrity::of(copy.path());
    file->setter(QStringLiteral("title"), QStringLiteral("Changed"));
    DQError error;
    ASSERT_TRUE(file->saveNew(copy.path(), &error)) << error.description.toStdString();
    EXPECT_EQ(AudioIntegrity::of(copy.path()), audio);
    const auto written = Mp4Atoms::dump(copy.path());
    ASSERT_TRUE(written);
    for (auto it = untouched.begin(); it != untouched.end(); ++it)
        EXPECT_EQ(written->value(it.key()), *it.value()) << it.key().toStdString();
    EXPECT_EQ(written->value(QStringLiteral("©nam")), Mp4Atoms::DataList{Mp4Atoms::text(QStringLiteral("Changed"))});
}

// The PNG is put before the JPEG so that a reader which sorts or reverses the pictures fails.
TEST(M4AReadTest, CoversBecomeFrontCoverItemsInFileOrder)
{
    FixtureCopy copy(QStringLiteral("m4a-aac.m4a"));
    const QByteArray png = readBytes(testsupport::fixturePath(QStringLiteral("cover.png")));
    const QByteArray jpeg = readBytes(testsupport::fixturePath(QStringLiteral("cover.jpg")));
    Mp4Atoms::write(copy.path(), {{QStringLiteral("covr"), Mp4Atoms::DataList{{14, png}, {13, jpeg}}}});
    const auto file = openM4A(copy.path());
    ASSERT_EQ(file->albumImgs().size(), 2);
    EXPECT_EQ(file->albumImgs().at(0)->imageData(), png);
    EXPECT_EQ(file->albumImgs().at(0)->fileType(), ZORImageFileTypePNG);
    EXPECT_EQ(file->albumImgs().at(1)->imageData(), jpeg);
    EXPECT_EQ(file->albumImgs().at(1)->fileType(), ZORImageFileTypeJPEG);
    for (const auto& img : file->albumImgs())
        EXPECT_EQ(img->coverType(), ZORCoverArtTypeFrontCover);
    // With a PNG first and a JPEG second the answer is the type of the second picture, not of the
    // first.
    EXPECT_EQ(file->strMineType(), QStringLiteral("image/jpeg"));

    const QByteArray gif("GIF89a-not-really");
    // Writing again to the same copy replaces both earlier covers. Data type 12 is neither 13
    // (JPEG) nor 14 (PNG): the bytes come through unchanged, the file type falls back to JPEG and
    // the MIME type stays the bare "image".
    Mp4Atoms::write(copy.path(), {{QStringLiteral("covr"), Mp4Atoms::DataList{{12, gif}}}});
    const auto gifFile = openM4A(copy.path());
    ASSERT_EQ(gifFile->albumImgs().size(), 1);
    EXPECT_EQ(gifFile->albumImgs().at(0)->imageData(), gif);
    EXPECT_EQ(gifFile->albumImgs().at(0)->fileType(), ZORImageFileTypeJPEG);
    EXPECT_EQ(gifFile->strMineType(), QStringLiteral("image"));
}

// Once the plist can be parsed, the six keys are set even where it has no names for them: studio
// is absent and screenwriters is empty, yet both compare equal to an empty string, which an unset
// optional would not.
TEST(M4AReadTest, CreditsFillTheSixCreditKeys)
{
    FixtureCopy copy(QStringLiteral("mp4-video.m4v"));
    Mp4Atoms::write(copy.path(), {{QStringLiteral("----:com.apple.iTunes:iTunMOVI"),
                                   Mp4Atoms::DataList{Mp4Atoms::text(QString::fromUtf8(Credits))}}});
    const auto file = openM4A(copy.path());
    EXPECT_EQ(file->cast(), QStringLiteral("A, B"));
    EXPECT_EQ(file->directors(), QStringLiteral("D"));
    EXPECT_EQ(file->screenwriters(), QString());
    EXPECT_EQ(file->studio(), QString());
    EXPECT_EQ(file->codirectors(), QString());
    EXPECT_EQ(file->producers(), QString());
    // The raw text is kept under movieInfo only as a fallback for a list that can't be parsed.
    EXPECT_FALSE(file->dicReadInfo().contains(QStringLiteral("movieInfo")));
}

// The plist breaks off after its opening tags. Its text stays readable under movieInfo, and the
// credit accessors answer nothing at all, unlike the empty strings that a parsed list gives.
TEST(M4AReadTest, UnparsableCreditsSetNoCreditKey)
{
    FixtureCopy copy(QStringLiteral("mp4-video.m4v"));
    Mp4Atoms::write(copy.path(), {{QStringLiteral("----:com.apple.iTunes:iTunMOVI"),
                                   Mp4Atoms::DataList{Mp4Atoms::text(QStringLiteral("<plist><dict>"))}}});
    const auto file = openM4A(copy.path());
    EXPECT_EQ(file->dicReadInfo().value(QStringLiteral("movieInfo")), QStringLiteral("<plist><dict>"));
    EXPECT_FALSE(file->cast());
    EXPECT_FALSE(file->studio());
}

// A file whose metadata folder is renamed to a free atom: it holds no item list.
TEST(M4AReadTest, AFileWithoutItemListReadsAsUntaggedAndClean)
{
    // A file that was never tagged is no error and nothing to save until the user edits it.
    FixtureCopy copy(QStringLiteral("m4a-aac.m4a"));
    QByteArray bytes = readBytes(copy.path());
    // A second match, for instance by chance inside the audio data, would be overwritten as well
    // and damage the file.
    ASSERT_EQ(bytes.count("udta"), 1);
    // Both names are four bytes long, so atom sizes and the offsets to the audio stay valid.
    bytes.replace("udta", "free");
    ASSERT_TRUE(testsupport::writeBytes(copy.path(), bytes));
    ASSERT_FALSE(Mp4Atoms::dump(copy.path()));

    // Built by hand instead of through openM4A so that a wrong tag type can be set first; the read
    // has to replace it with ZORTagTypeMP4.
    auto file = std::make_shared<ZORM4AAudioFile>();
    file->setFilePath(copy.path());
    file->setTagType(ZORTagTypeID3v2);
    DQError error;
    file->dumpMediaAttribInfo(&error);
    EXPECT_EQ(error.code, 0) << error.description.toStdString();
    EXPECT_GT(file->duration() + file->bitrate(), 0);
    EXPECT_GT(file->sampleRate(), 0);
    EXPECT_EQ(file->tagType(), ZORTagTypeMP4);
    EXPECT_TRUE(file->dicReadInfo().isEmpty());
    EXPECT_TRUE(file->dicCustomTags().isEmpty());
    file->refreshIsDirty();
    EXPECT_FALSE(file->isDirty());
}

// Both paths must end in the same domain and code, whether there is no file or one with other
// content.
TEST(M4AReadTest, AMissingOrForeignFileIsReportedNotCrashedOn)
{
    // One copy serves both cases: its directory is where the missing file is looked for, and its
    // MP3 content under an .m4a name shows that the extension alone is not enough.
    FixtureCopy mp3(QStringLiteral("mp3-id3v23.mp3"), QStringLiteral("disguised.m4a"));
    for (const QString& path : {mp3.dir() + QStringLiteral("/missing.m4a"), mp3.path()}) {
        SCOPED_TRACE(path.toStdString());
        DQError error;
        const auto file = openM4A(path, &error);
        EXPECT_EQ(error.domain, ZORM4AAudioFile::DumpErrorDomain);
        EXPECT_EQ(error.code, ZORM4AAudioFile::DumpFailed);
        EXPECT_TRUE(file->dicReadInfo().isEmpty());
        // After a failed read there is no original state at all, whereas the current dictionary
        // exists and is empty.
        EXPECT_FALSE(file->dicOriginalReadInfo());
    }
}

} // namespace

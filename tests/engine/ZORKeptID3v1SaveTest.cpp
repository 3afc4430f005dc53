#include "engine/ZORAudioFileMgr.h"

#include "tests/common/AudioIntegrity.h"
#include "tests/common/NativeTags.h"
#include "tests/common/TestSupport.h"
#include "tests/engine/Mp3LayoutBytes.h"
#include "tests/engine/Mp3TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

using namespace Qt::Literals::StringLiterals;

// An ID3v1 tag a save keeps (for the TAG+ or Lyrics3v2 block that extends it, or for its 8-bit
// text in an encoding not chosen) takes the fields the user changed, in its block too, as far
// as they can be written without guessing an encoding; every other byte stays.

namespace {

using namespace mp3layout;

const QString Script = QStringLiteral(ORRELBY_ENGINE_TESTS_DIR "/id3-readers.py");

// A field's place, counted back from the end of the file.
struct Place {
    qsizetype fromEnd;
    qsizetype width;
};
constexpr Place V1Title{125, 30}, V1Artist{95, 30}, V1Year{35, 4}, V1Comment{31, 30}, V1Track{2, 1}, V1Genre{1, 1};
constexpr Place PlusTitle{351, 60}, PlusArtist{291, 60}, PlusGenre{170, 30};

struct Expected {
    Place place;
    QByteArray bytes; // padded with zero bytes to the field's width
};

struct KeptCase {
    const char* name;
    QByteArray (*tail)(); // what follows the audio
    std::vector<std::pair<const char*, QString>> changes;
    std::vector<Expected> written;                            // every byte not listed stays
    std::vector<std::pair<const char*, QString>> readersShow; // by mutagen's and eyeD3's ID3v1
    const char* encoding = nullptr;                           // the legacy encoding the user chose
};

void PrintTo(const KeptCase& c, std::ostream* os) { *os << c.name; }

const QByteArray PlainID3v1 = id3v1("Old Title", "V1 Artist", "V1 Album", "1337");

QByteArray enhanced() { return enhancedBlock() + PlainID3v1; }

QByteArray windows1251()
{
    return id3v1(encoded("windows-1251", u"Привет"_s), encoded("windows-1251", u"Кино"_s),
                 encoded("windows-1251", u"Альбом"_s), "1988");
}

QByteArray windows1251Enhanced() { return enhancedBlock() + windows1251(); }

QByteArray versionOneZero() { return enhancedBlock() + id3v10("Old Title", "A comment thirty bytes long!!"); }

QString latin1(const QByteArray& bytes) { return QString::fromLatin1(bytes); }

std::vector<KeptCase> keptCases()
{
    const QByteArray longTitle = "A Title Longer Than Thirty Bytes In All";
    return {
        // A TAG+ block goes on with the title past the tag's 30 bytes; what it held of the old
        // title goes.
        {.name = "LongTitleGoesOnInTheTAGPlusBlock",
         .tail = &enhanced,
         .changes = {{"title", latin1(longTitle)}},
         .written = {{V1Title, longTitle.left(30)}, {PlusTitle, longTitle.mid(30)}},
         .readersShow = {{"title", latin1(longTitle.left(30))}, {"artist", u"V1 Artist"_s}}},
        // The tag's text is ASCII: Latin-1 text is written as Latin-1.
        {.name = "Latin1TitleInAnASCIITag",
         .tail = &enhanced,
         .changes = {{"title", u"Müller"_s}, {"artist", u"Ærø"_s}},
         .written = {{V1Title, "M\xFCller"}, {PlusTitle, {}}, {V1Artist, "\xC6r\xF8"}},
         .readersShow = {{"title", u"Müller"_s}, {"artist", u"Ærø"_s}}},
        {.name = "NumbersAndGenre",
         .tail = &enhanced,
         .changes = {{"date", u"2001-05-04"_s}, {"track", u"9/12"_s}, {"genre", u"Rock"_s}},
         .written = {{V1Year, "2001"}, {V1Track, "\x09"}, {V1Genre, "\x11"}, {PlusGenre, "Rock"}},
         .readersShow = {{"year", u"2001"_s}, {"track", u"9"_s}, {"genre", u"Rock"_s}, {"comment", u"Comment"_s}}},
        {.name = "ClearedArtist",
         .tail = &enhanced,
         .changes = {{"artist", u""_s}},
         .written = {{V1Artist, {}}, {PlusArtist, {}}},
         .readersShow = {{"artist", u""_s}, {"title", u"Old Title"_s}}},
        // A 30-byte comment keeps its last bytes, which TagLib would cut, until a track takes them.
        {.name = "VersionOneZeroCommentStays",
         .tail = &versionOneZero,
         .changes = {{"title", u"New Title"_s}},
         .written = {{V1Title, "New Title"}, {PlusTitle, {}}},
         .readersShow = {{"comment", u"A comment thirty bytes long!!"_s}, {"track", u""_s}}},
        {.name = "TrackTakesTheCommentEnd",
         .tail = &versionOneZero,
         .changes = {{"track", u"4"_s}, {"comment", u"Short"_s}},
         .written = {{V1Comment, "Short"}, {V1Track, "\x04"}},
         .readersShow = {{"comment", u"Short"_s}, {"track", u"4"_s}}},
        // 8-bit text of an encoding nobody chose: ASCII is written, other text clears its field.
        {.name = "ASCIITitleInUndecodedTag",
         .tail = &windows1251,
         .changes = {{"title", u"Changed Title"_s}},
         .written = {{V1Title, "Changed Title"}},
         .readersShow = {{"title", u"Changed Title"_s}, {"artist", latin1(encoded("windows-1251", u"Кино"_s))}}},
        {.name = "CyrillicTitleInUndecodedTagClearsIt",
         .tail = &windows1251,
         .changes = {{"title", u"Новый"_s}},
         .written = {{V1Title, {}}},
         .readersShow = {{"title", u""_s}, {"album", latin1(encoded("windows-1251", u"Альбом"_s))}}},
        {.name = "Latin1TitleInUndecodedTagClearsIt",
         .tail = &windows1251Enhanced,
         .changes = {{"title", u"Café"_s}},
         .written = {{V1Title, {}}, {PlusTitle, {}}},
         .readersShow = {{"title", u""_s}}},
        // Decoded in the encoding chosen, the tag takes new text in it; the text only decoded
        // keeps its bytes.
        {.name = "ChosenEncodingWritesTheNewText",
         .tail = &windows1251Enhanced,
         .changes = {{"title", u"Новый альбом"_s}},
         .written = {{V1Title, encoded("windows-1251", u"Новый альбом"_s)}, {PlusTitle, {}}},
         .readersShow = {{"title", latin1(encoded("windows-1251", u"Новый альбом"_s))},
                         {"artist", latin1(encoded("windows-1251", u"Кино"_s))}},
         .encoding = "windows-1251"},
    };
}

// The ID3v1 fields as mutagen and eyeD3 read them.
std::optional<QJsonObject> readers(const QString& path)
{
    const std::optional<QJsonValue> read = testsupport::pythonJson({Script, u"id3v1"_s, path});
    if (!read)
        return std::nullopt;
    return read->toObject();
}

class KeptID3v1 : public ::testing::TestWithParam<KeptCase> {};

TEST_P(KeptID3v1, TakesTheChangedFieldsAndKeepsTheOthers)
{
    const KeptCase& c = GetParam();
    const mp3test::TagSettings settings(false, true, 4);
    const QTemporaryDir dir;
    const QString path = dir.filePath(u"kept.mp3"_s);
    const QByteArray tail = c.tail();
    ASSERT_TRUE(testsupport::writeBytes(path, audio() + tail));
    const testsupport::AudioIntegrity::Fingerprint sound = testsupport::AudioIntegrity::of(path);

    const ZORAudioFilePtr file = mp3test::readFile(path);
    for (const auto& [key, value] : c.changes)
        ASSERT_TRUE(file->setter(QString::fromLatin1(key), value)) << key;
    if (c.encoding)
        file->convertToEncoding(QString::fromLatin1(c.encoding));
    mp3test::saveInPlace(file);

    QByteArray expected = tail;
    for (const Expected& field : c.written)
        expected.replace(tail.size() - field.place.fromEnd, field.place.width,
                         field.bytes.leftJustified(field.place.width, '\0', true));
    const QByteArray written = testsupport::readBytes(path);
    EXPECT_EQ(written.right(tail.size()).toHex().toStdString(), expected.toHex().toStdString());
    EXPECT_EQ(testsupport::AudioIntegrity::of(path), sound);

    const std::optional<QJsonObject> read = readers(path);
    ASSERT_TRUE(read);
    for (const char* reader : {"mutagen", "eyed3"}) {
        const QJsonObject fields = read->value(QLatin1String(reader)).toObject();
        for (const auto& [field, value] : c.readersShow)
            EXPECT_EQ(fields.value(QLatin1String(field)).toString(), value) << reader << " " << field;
    }
    // The ID3v2 tag holds the new values, and a new read shows them.
    const ZORAudioFilePtr again = mp3test::readFile(path);
    for (const auto& [key, value] : c.changes)
        EXPECT_EQ(again->getter(QString::fromLatin1(key)), file->getter(QString::fromLatin1(key))) << key;
}

INSTANTIATE_TEST_SUITE_P(Fields, KeptID3v1, ::testing::ValuesIn(keptCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The fields of a Lyrics3v2 block, and its size.
std::vector<std::pair<QByteArray, QByteArray>> lyricsFieldsOf(const QByteArray& file)
{
    const QByteArray trailer = file.chopped(128).right(15);
    EXPECT_TRUE(trailer.endsWith("LYRICS200"));
    const qsizetype size = trailer.left(6).toLongLong();
    const QByteArray content = file.chopped(128 + 15).right(size);
    EXPECT_TRUE(content.startsWith("LYRICSBEGIN")) << content.constData();
    std::vector<std::pair<QByteArray, QByteArray>> fields;
    for (qsizetype at = 11; at + 8 <= content.size();) {
        const qsizetype length = content.mid(at + 3, 5).toLongLong();
        fields.emplace_back(content.mid(at, 3), content.mid(at + 8, length));
        at += 8 + length;
    }
    return fields;
}

struct LyricsCase {
    const char* name;
    std::vector<std::pair<const char*, QString>> changes;
    std::vector<std::pair<QByteArray, QByteArray>> fields; // of the block after the save
    QByteArray title;                                      // of the ID3v1 tag after the save
};

void PrintTo(const LyricsCase& c, std::ostream* os) { *os << c.name; }

const std::vector<std::pair<const char*, QByteArray>> LyricsFields{{"IND", "10"},
                                                                   {"LYR", "[00:01]La la"},
                                                                   {"ETT", "Old Title Of The Lyrics Block"},
                                                                   {"EAR", "Old Artist"},
                                                                   {"INF", "made by hand"}};

class KeptLyrics3 : public ::testing::TestWithParam<LyricsCase> {};

// The block's size follows its fields; a field it does not hold is not added.
TEST_P(KeptLyrics3, BlockFieldsFollowTheChange)
{
    const mp3test::TagSettings settings(false, true, 4);
    const QTemporaryDir dir;
    const QString path = dir.filePath(u"lyrics.mp3"_s);
    const QByteArray block = lyrics3v2Block(LyricsFields);
    ASSERT_TRUE(testsupport::writeBytes(path, audio() + block + PlainID3v1));
    const testsupport::AudioIntegrity::Fingerprint sound = testsupport::AudioIntegrity::of(path);
    const ZORAudioFilePtr file = mp3test::readFile(path);
    for (const auto& [key, value] : GetParam().changes)
        ASSERT_TRUE(file->setter(QString::fromLatin1(key), value)) << key;
    mp3test::saveInPlace(file);

    const QByteArray written = testsupport::readBytes(path);
    EXPECT_EQ(lyricsFieldsOf(written), GetParam().fields);
    EXPECT_EQ(written.right(128).mid(3, 30), GetParam().title.leftJustified(30, '\0'));
    EXPECT_EQ(written.right(128).mid(93).toHex().toStdString(), PlainID3v1.mid(93).toHex().toStdString());
    EXPECT_EQ(testsupport::AudioIntegrity::of(path), sound);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, KeptLyrics3,
    ::testing::Values(
        LyricsCase{"TitleReplacesTheBlockTitle",
                   {{"title", u"New Title"_s}},
                   {{"IND", "10"},
                    {"LYR", "[00:01]La la"},
                    {"ETT", "New Title"},
                    {"EAR", "Old Artist"},
                    {"INF", "made by hand"}},
                   "New Title"},
        // Text the tag's encoding cannot write leaves the field out of the block.
        LyricsCase{"CyrillicTitleLeavesTheBlock",
                   {{"title", u"Новый"_s}},
                   {{"IND", "10"}, {"LYR", "[00:01]La la"}, {"EAR", "Old Artist"}, {"INF", "made by hand"}},
                   ""},
        LyricsCase{
            "AlbumTheBlockLacksIsNotAdded",
            {{"album", u"New Album"_s}, {"artist", u""_s}},
            {{"IND", "10"}, {"LYR", "[00:01]La la"}, {"ETT", "Old Title Of The Lyrics Block"}, {"INF", "made by hand"}},
            "Old Title"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KeptLyrics3Block, StaysByteForByteWithoutAChangeToItsFields)
{
    const mp3test::TagSettings settings(false, true, 4);
    const QTemporaryDir dir;
    const QString path = dir.filePath(u"lyrics.mp3"_s);
    const QByteArray tail = lyrics3v2Block(LyricsFields) + PlainID3v1;
    ASSERT_TRUE(testsupport::writeBytes(path, audio() + tail));
    const ZORAudioFilePtr file = mp3test::readFile(path);
    ASSERT_TRUE(file->setter(u"composer"_s, u"Someone"_s));
    mp3test::saveInPlace(file);
    EXPECT_EQ(testsupport::readBytes(path).right(tail.size()).toHex().toStdString(), tail.toHex().toStdString());
}

// TagLib puts the APE tag that an APE tag before the audio moves into right before the ID3v1
// tag, which would part the tag from its TAG+ block: the save is refused, the file as it was.
TEST(KeptID3v1Block, ASaveThatWouldPartTheTagFromItsBlockIsRefused)
{
    const mp3test::TagSettings settings(false, true, 4);
    const QTemporaryDir dir;
    const QString path = dir.filePath(u"parted.mp3"_s);
    const QByteArray bytes = apeTag({{"Artist", "APE Artist"}}) + audio() + enhancedBlock() + PlainID3v1;
    ASSERT_TRUE(testsupport::writeBytes(path, bytes));
    const ZORAudioFilePtr file = mp3test::readFile(path);
    ASSERT_TRUE(file->setter(u"title"_s, u"Changed Title"_s));
    DQError error;
    EXPECT_FALSE(file->saveNew(path, &error));
    EXPECT_TRUE(error.description.contains(u"would part its ID3v1 tag from the block that extends it"_s))
        << error.description.toStdString();
    EXPECT_EQ(testsupport::readBytes(path), bytes);
    EXPECT_TRUE(file->isDirty());
}

} // namespace

/*
 * Edits fixture copies through ZORM4AAudioFile, saves them and checks the result from outside the
 * class. A typical test prepares items with Mp4Atoms::write, opens the copy, sets values, saves
 * through saveChecked and then compares dumped items with exact data types and payloads, often
 * followed by a second read with a fresh object. The parameterized suites cover key kinds, single
 * values, standard genres, custom names and refused saves. Refusals call saveNew directly, because
 * saveChecked demands success. Cover tests also depend on the artwork preference, a shared setting
 * that ArtworkPreference changes for the length of one test.
 */
#include "engine/ZORM4AAudioFile.h"
#include "engine/ZORMp3TagSettings.h"

#include "tests/common/AudioFileTestAccess.h"
#include "tests/common/AudioIntegrity.h"
#include "tests/common/TestSupport.h"
#include "tests/engine/Mp4Atoms.h"

#include <gtest/gtest.h>


#include <functional>
#include <memory>
#include <optional>

namespace {

using testsupport::AudioIntegrity;
using testsupport::FixtureCopy;
using testsupport::Mp4Atoms;
using testsupport::openM4A;
using testsupport::readBytes;
using DataList = Mp4Atoms::DataList;

// An item name, not a key: the six credit keys share this one item, so the tests look here and not
// for six separate items.
const QString Credits = QStringLiteral("----:com.apple.iTunes:iTunMOVI");

// Saves the file into its own path and checks the audio came through.
void saveChecked(ZORM4AAudioFile& file)
{
    // Has to be taken first, since the save writes over this same path.
    const auto audio = AudioIntegrity::of(file.filePath());
    DQError error;
    // A failed ASSERT leaves only this helper; the calling test goes on with its next line.
    ASSERT_TRUE(file.saveNew(file.filePath(), &error)) << error.description.toStdString();
    // Checked without a call to refreshIsDirty: a successful save has to clear the flag itself.
    EXPECT_FALSE(file.isDirty());
    EXPECT_EQ(AudioIntegrity::of(file.filePath()), audio);
}

// Turns a missing item list into a test failure and an empty map, so that callers can look up
// items without testing an optional each time.
Mp4Atoms::Items dumped(const QString& path)
{
    const auto items = Mp4Atoms::dump(path);
    // EXPECT and not ASSERT, because GoogleTest's fatal assertions work only in functions that
    // return void.
    EXPECT_TRUE(items);
    return items.value_or(Mp4Atoms::Items());
}

// The artwork preference for one test.
class ArtworkPreference {
public:
    // The old option is read in the initializer, before the body overwrites the shared setting.
    explicit ArtworkPreference(qint32 option) : m_old(ZORMp3TagSettings::sharedSettings().artworkFmtOption())
    {
        ZORMp3TagSettings::sharedSettings().setArtworkFmtOption(option);
    }
    // Runs on each way out of the test, also when an ASSERT returns early; otherwise later tests
    // in the same process would convert covers by this test's option.
    ~ArtworkPreference() { ZORMp3TagSettings::sharedSettings().setArtworkFmtOption(m_old); }

private:
    qint32 m_old;
};

// Every key of the MP4 table written in one save: what was set, what a fresh object reads
// back and what the independent reader finds in the item.
struct KeyExpectation {
    // The string handed to the setter, deliberately loose for some keys, such as "Yes" or "120
    // bpm".
    QString written;
    // Differs from what was written where the item can't hold the original spelling: "Yes" comes
    // back as "1".
    QString reread;
    // Data type and payload together, so a right number stored in the wrong width still fails.
    Mp4Atoms::Data data;
};

// Lists the keys whose item is not ordinary text; a key that is missing here is expected to be
// written as text by expectationFor.
QMap<QString, KeyExpectation> typedKeys()
{
    // The last argument is the width in bytes, which belongs to the expectation: 120 as a tempo
    // takes two bytes, while a media type takes one.
    const auto number = [](const char* written, const char* reread, quint64 value, int bytes) {
        return KeyExpectation{QString::fromLatin1(written), QString::fromLatin1(reread), Mp4Atoms::integer(value, bytes)};
    };
    // Several values sit on a limit. "300" in the single byte of tvContentRating keeps 300 - 256 =
    // 44. " +123456x" gives 123456, so leading space, sign and trailing letters don't stop the
    // parsing. 9007199254740993 is 2^53 + 1, which a double can't hold, and 4294967295 is the
    // largest unsigned 32-bit number. In the track payload 0003 is the number and 000c the total
    // 12.
    return {
        {QStringLiteral("track"), {QStringLiteral("3/12"), QStringLiteral("3/12"), Mp4Atoms::hex(0, "00000003000c0000")}},
        {QStringLiteral("discNumber"), {QStringLiteral("1/2"), QStringLiteral("1/2"), Mp4Atoms::hex(0, "000000010002")}},
        {QStringLiteral("partOfCompilation"), number("Yes", "1", 1, 1)},
        {QStringLiteral("podcast"), number("true", "1", 1, 1)},
        {QStringLiteral("BPM"), number("120 bpm", "120", 120, 2)},
        {QStringLiteral("tvMediaType"), number("10", "10", 10, 1)},
        {QStringLiteral("iTuensAccountType"), number("1", "1", 1, 1)},
        {QStringLiteral("tvContentRating"), number("300", "44", 44, 1)},
        {QStringLiteral("tvSeason"), number("7", "7", 7, 4)},
        {QStringLiteral("iTuensCountry"), number("143441", "143441", 143441, 4)},
        {QStringLiteral("tvContentID"), number("4000000000", "4000000000", 4000000000U, 4)},
        {QStringLiteral("tvArtistID"), number(" +123456x", "123456", 123456, 4)},
        {QStringLiteral("tvGenreID"), number("4294967295", "4294967295", 4294967295U, 4)},
        {QStringLiteral("tvPlaylistID"), number("9007199254740993", "9007199254740993", 9007199254740993ULL, 8)},
        {QStringLiteral("tvEpisodeName"), number("12", "12", 12, 4)},
        // Text, but with the implicit data type, as the store's own files carry it.
        {QStringLiteral("podcastURL"), {QStringLiteral("http://example.org/feed"), QStringLiteral("http://example.org/feed"),
                                        Mp4Atoms::Data{0, "http://example.org/feed"}}},
    };
}

// Used both to fill the file and to check it, so the two sides can't drift apart.
KeyExpectation expectationFor(const QString& key)
{
    const auto typed = typedKeys();
    if (typed.contains(key))
        return typed.value(key);
    // The key is part of the text, which makes each value unique: two keys written into each
    // other's items would be noticed. The é and © check the encoding.
    const QString text = QStringLiteral("Wert %1 é ©").arg(key);
    return {text, text, Mp4Atoms::text(text)};
}

// The cover key is left out because it holds pictures, not a string, and movieInfo because its
// item is the credits list, which has a test of its own.
QStringList roundTripKeys()
{
    QStringList keys = ZORTagMap::getTagMapDicWithTagType(ZORTagTypeMP4)->keys();
    keys.removeAll(ZORAlbumImgKey);
    keys.removeAll(QStringLiteral("movieInfo"));
    return keys;
}

// The keys are written together in one save and each parameter then looks at its own item. This
// also shows that the keys don't disturb each other, which a save per key would not.
class M4AEveryKeyTest : public ::testing::TestWithParam<QString> {
protected:
    // GoogleTest runs this once before the first test of the suite, so the cases share one saved
    // file and must only read from it.
    static void SetUpTestSuite()
    {
        s_copy = std::make_unique<FixtureCopy>(QStringLiteral("m4a-aac.m4a"));
        const auto file = openM4A(s_copy->path());
        for (const QString& key : roundTripKeys())
            file->setter(key, expectationFor(key).written);
        saveChecked(*file);
        // Two views of the same save: the items as the independent reader sees them, and below the
        // values a fresh object reads.
        s_items = dumped(s_copy->path());
        s_reread = openM4A(s_copy->path());
    }
    // The file object is released before the copy whose path it was opened with.
    static void TearDownTestSuite()
    {
        s_reread.reset();
        s_copy.reset();
    }

    // Static because GoogleTest creates a new fixture object for each parameter, and ordinary
    // members would be lost between them.
    static std::unique_ptr<FixtureCopy> s_copy;
    static Mp4Atoms::Items s_items;
    static std::shared_ptr<ZORM4AAudioFile> s_reread;
};

std::unique_ptr<FixtureCopy> M4AEveryKeyTest::s_copy;
Mp4Atoms::Items M4AEveryKeyTest::s_items;
std::shared_ptr<ZORM4AAudioFile> M4AEveryKeyTest::s_reread;

// The two checks separate the directions: a wrong item points to writing, a right item with a
// wrong value points to reading.
TEST_P(M4AEveryKeyTest, IsWrittenInItsKindAndReadBack)
{
    const QString& key = GetParam();
    const KeyExpectation expected = expectationFor(key);
    const QString itemName = ZORTagMap::getTagMapDicWithTagType(ZORTagTypeMP4)->value(key);
    // Compares the whole list, so a second data entry in the item would fail too.
    EXPECT_EQ(s_items.value(itemName), DataList{expected.data}) << itemName.toStdString();
    EXPECT_EQ(s_reread->getter(key), expected.reread);
}

// The key becomes the test's name. GoogleTest takes only letters, digits and underscores there,
// which a new key in the table has to respect.
INSTANTIATE_TEST_SUITE_P(MP4Table, M4AEveryKeyTest, ::testing::ValuesIn(roundTripKeys()),
                         [](const auto& info) { return info.param.toStdString(); });

// No file is involved. A value that was never set reads as nothing, one set to nullopt reads as an
// empty string, and changes made through asRead leave the object clean.
TEST(M4AWriteTest, TheNamedAccessorsReachTheirKeys)
{
    ZORM4AAudioFile file;
    EXPECT_FALSE(file.tvShow());
    asRead(file).setTvShow(QStringLiteral("Show"));
    asRead(file).setITuensAccount(std::nullopt);
    EXPECT_EQ(file.getter(QStringLiteral("tvShow")), QStringLiteral("Show"));
    EXPECT_EQ(file.iTuensAccount(), QString());
    EXPECT_FALSE(file.isDirty());
}

// One value of one key written over a file whose item holds before (none: absent).
struct ValueCase {
    const char* name;
    const char* key;
    // Passed on to Mp4Atoms::write as it is, where nullopt takes the item out of the copy.
    std::optional<DataList> before;
    const char* value;
    // nullopt means that the item must be gone, not that it is empty.
    std::optional<DataList> after;
};

void PrintTo(const ValueCase& c, std::ostream* os)
{
    *os << c.name;
}

class M4AValueTest : public ::testing::TestWithParam<ValueCase> {};

// Each case starts from a known item, makes one edit and compares what the item holds after a save
// that has to succeed, even where the value itself is not usable.
TEST_P(M4AValueTest, WritesTheItemOrLeavesIt)
{
    const ValueCase& c = GetParam();
    FixtureCopy copy(QStringLiteral("m4a-aac.m4a"));
    const QString key = QString::fromLatin1(c.key);
    const QString itemName = ZORTagMap::getTagMapDicWithTagType(ZORTagTypeMP4)->value(key);
    Mp4Atoms::write(copy.path(), {{itemName, c.before}});
    const auto file = openM4A(copy.path());
    // Gives the save something to write in the cases where the value under test changes nothing,
    // such as "3/12/1".
    file->setter(QStringLiteral("title"), QStringLiteral("Changed"));
    file->setter(key, QString::fromUtf8(c.value));
    saveChecked(*file);
    const Mp4Atoms::Items items = dumped(copy.path());
    // contains() is needed because value() answers an empty list for a missing item, which would
    // blur the two.
    EXPECT_EQ(items.contains(itemName) ? std::optional(items.value(itemName)) : std::nullopt, c.after);
}

// Track 7 of 9. Neither number occurs in the values written over it, so a leftover half of the old
// pair is visible.
const DataList pair79{Mp4Atoms::hex(0, "0000000700090000")};

// "3" over 7/9 gives 3/0: the old total is dropped, not kept. "3/12/1" has a part too many and
// leaves the item as it was, present or absent. An empty string removes an item, while "0" and
// "no" write a compilation of 0. Text without digits becomes a tempo of 0, and a season of -1
// wraps to 0xFFFFFFFF in its four bytes.
INSTANTIATE_TEST_SUITE_P(
    Values, M4AValueTest,
    ::testing::Values(
        ValueCase{"TrackAlone", "track", pair79, "3", DataList{Mp4Atoms::hex(0, "0000000300000000")}},
        ValueCase{"TrackAndTotal", "track", pair79, "3/12", DataList{Mp4Atoms::hex(0, "00000003000c0000")}},
        ValueCase{"ThreeNumbersLeaveTheTrack", "track", pair79, "3/12/1", pair79},
        ValueCase{"ThreeNumbersAddNoTrack", "track", std::nullopt, "3/12/1", std::nullopt},
        ValueCase{"EmptyTrackRemovesIt", "track", pair79, "", std::nullopt},
        ValueCase{"CompilationOne", "partOfCompilation", std::nullopt, "1", DataList{Mp4Atoms::integer(1, 1)}},
        ValueCase{"CompilationNo", "partOfCompilation", DataList{Mp4Atoms::integer(1, 1)}, "no",
                  DataList{Mp4Atoms::integer(0, 1)}},
        ValueCase{"CompilationZero", "partOfCompilation", std::nullopt, "0", DataList{Mp4Atoms::integer(0, 1)}},
        ValueCase{"EmptyCompilationRemovesIt", "partOfCompilation", DataList{Mp4Atoms::integer(1, 1)}, "", std::nullopt},
        ValueCase{"LettersWriteTempoZero", "BPM", std::nullopt, "abc", DataList{Mp4Atoms::integer(0, 2)}},
        ValueCase{"NegativeSeasonWraps", "tvSeason", std::nullopt, "-1", DataList{Mp4Atoms::integer(0xFFFFFFFFU, 4)}},
        ValueCase{"EmptyTextRemovesIt", "album", DataList{Mp4Atoms::text(QStringLiteral("Old"))}, "", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// A standard genre as mutagen, AtomicParsley and iTunes write it (the ID3v1 index plus one),
// in place of the fixture's genre text or beside it. TagLib writes it back as the text it
// names, which mutagen then reads as the same genre; beside a text of another genre one of
// the two would be lost, and the save is refused.
struct StandardGenreCase {
    const char* name;
    // One more than the index in the ID3v1 list: 18 stands for index 17, Rock.
    quint16 code;
    bool keepsText;    // the fixture's "Jazz"
    const char* genre; // set by the user; none for a title change alone
    const char* after; // the genre text the file then holds; none for a refused save
};

void PrintTo(const StandardGenreCase& c, std::ostream* os)
{
    *os << c.name;
}

class M4AStandardGenreTest : public ::testing::TestWithParam<StandardGenreCase> {};

// Both outcomes share the preparation. A case with no expected text must be refused with the file
// untouched; the others must end with the genre as text and without a gnre item.
TEST_P(M4AStandardGenreTest, IsKeptAsTheTextItNames)
{
    const StandardGenreCase& c = GetParam();
    FixtureCopy copy(QStringLiteral("m4a-aac.m4a"));
    const QString genreText = QStringLiteral("©gen");
    // Only the two payload bytes of integer() are used and stored with data type 0, not with the
    // type that integer() would give them.
    QMap<QString, std::optional<DataList>> items{{QStringLiteral("gnre"), DataList{{0, Mp4Atoms::integer(c.code, 2).payload}}}};
    if (!c.keepsText)
        items.insert(genreText, std::nullopt);
    Mp4Atoms::write(copy.path(), items);
    // Read after the preparation, so that the comparison after a refused save is with the file as
    // the object opened it.
    const QByteArray bytes = readBytes(copy.path());
    const auto file = openM4A(copy.path());
    file->setter(QStringLiteral("title"), QStringLiteral("Changed"));
    if (c.genre)
        file->setter(QStringLiteral("genre"), QString::fromUtf8(c.genre));
    if (!c.after) {
        DQError error;
        EXPECT_FALSE(file->saveNew(copy.path(), &error));
        // The error has to name the item that would be lost, or the user could not tell what
        // blocks the save.
        EXPECT_TRUE(error.description.contains(QStringLiteral("gnre"))) << error.description.toStdString();
        EXPECT_EQ(readBytes(copy.path()), bytes);
        return;
    }
    saveChecked(*file);
    const Mp4Atoms::Items after = dumped(copy.path());
    EXPECT_FALSE(after.contains(QStringLiteral("gnre")));
    EXPECT_EQ(after.value(genreText), DataList{Mp4Atoms::text(QString::fromUtf8(c.after))});
    EXPECT_EQ(after.value(QStringLiteral("©nam")), DataList{Mp4Atoms::text(QStringLiteral("Changed"))});
}

// 192 is index 191, the last entry of the list, and guards against a range that ends too early. In
// GenreEdited the user's "Pop" wins over code 18. In the last case code 18 (Rock) stands beside
// the fixture's "Jazz"; one would have to go, so the save is refused.
INSTANTIATE_TEST_SUITE_P(
    Genres, M4AStandardGenreTest,
    ::testing::Values(StandardGenreCase{"TitleChanged", 18, false, nullptr, "Rock"},
                      StandardGenreCase{"LastOfTheList", 192, false, nullptr, "Psybient"},
                      StandardGenreCase{"GenreEdited", 18, false, "Pop", "Pop"},
                      StandardGenreCase{"BesideAnotherGenreText", 18, true, nullptr, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(M4AWriteTest, ASaveChangesOnlyTheItemsThatChanged)
{
    FixtureCopy copy(QStringLiteral("m4a-aac.m4a"));
    Mp4Atoms::Items before = dumped(copy.path());
    const auto file = openM4A(copy.path());
    file->setter(QStringLiteral("album"), QStringLiteral("Other"));
    saveChecked(*file);
    Mp4Atoms::Items after = dumped(copy.path());
    // take() checks the edited item and removes it in one step, so that the comparison below is
    // about the remaining items alone.
    EXPECT_EQ(after.take(QStringLiteral("©alb")), DataList{Mp4Atoms::text(QStringLiteral("Other"))});
    before.remove(QStringLiteral("©alb"));
    EXPECT_EQ(after, before);
}

// Option 0 leaves the formats alone: the PNG keeps type 14 and the JPEG type 13, in the order they
// were appended. The exact comparison also shows that the fixture brought no cover of its own.
TEST(M4AWriteTest, CoversAreWrittenInTheirFormats)
{
    ArtworkPreference keep(0);
    FixtureCopy copy(QStringLiteral("m4a-aac.m4a"));
    const QByteArray png = readBytes(testsupport::fixturePath(QStringLiteral("cover.png")));
    const QByteArray jpeg = readBytes(testsupport::fixturePath(QStringLiteral("cover.jpg")));
    const auto file = openM4A(copy.path());
    file->appendAlbumImgs({ZORAudioAlbumImgItem::itemWithImgData(png, ZORCoverArtTypeFrontCover, ZORImageFileTypePNG),
                           ZORAudioAlbumImgItem::itemWithImgData(jpeg, ZORCoverArtTypeFrontCover, ZORImageFileTypeJPEG)});
    saveChecked(*file);
    EXPECT_EQ(dumped(copy.path()).value(QStringLiteral("covr")), (DataList{{14, png}, {13, jpeg}}));
    const auto reread = openM4A(copy.path());
    ASSERT_EQ(reread->albumImgs().size(), 2);
    EXPECT_EQ(reread->albumImgs().at(0)->fileType(), ZORImageFileTypePNG);
    EXPECT_EQ(reread->albumImgs().at(1)->imageData(), jpeg);
}

// With option 2 a changed picture is written as JPEG. The same PNG is saved twice, first with only
// the title edited and then with the artwork set again.
TEST(M4AWriteTest, ChangedArtworkFollowsThePreferenceAndUnchangedArtworkStays)
{
    ArtworkPreference toJpeg(2);
    FixtureCopy copy(QStringLiteral("m4a-aac.m4a"));
    const QByteArray png = readBytes(testsupport::fixturePath(QStringLiteral("cover.png")));
    Mp4Atoms::write(copy.path(), {{QStringLiteral("covr"), DataList{{14, png}}}});

    const auto untouched = openM4A(copy.path());
    untouched->setter(QStringLiteral("title"), QStringLiteral("Changed"));
    saveChecked(*untouched);
    // Still the original PNG bytes, so a preference alone never converts a cover that the user did
    // not touch.
    EXPECT_EQ(dumped(copy.path()).value(QStringLiteral("covr")), (DataList{{14, png}}));

    const auto changed = openM4A(copy.path());
    // Setting the very pictures that were read counts as a change of artwork, and that is enough
    // to bring the preference into play.
    changed->setValues(ZORValueChanges().setArtwork(ZORAudioFile::AlbumImgList{changed->albumImgs()}));
    saveChecked(*changed);
    const DataList covers = dumped(copy.path()).value(QStringLiteral("covr"));
    // Has to stop the test on failure, since at(0) on an empty list is not allowed.
    ASSERT_EQ(covers.size(), 1);
    EXPECT_EQ(covers.at(0).type, 13);
    // FF D8 are the two bytes a JPEG stream starts with; they show that the picture was converted
    // and not just given type 13.
    EXPECT_TRUE(covers.at(0).payload.startsWith("\xFF\xD8"));
}

// A failed conversion must neither fail the save nor drop the picture: it is stored unconverted
// under the PNG type it was given.
TEST(M4AWriteTest, APictureThatCannotBeConvertedKeepsItsOwnBytes)
{
    ArtworkPreference toJpeg(2);
    FixtureCopy copy(QStringLiteral("m4a-aac.m4a"));
    // Begins like a PNG signature but has no picture behind it, so decoding fails although the
    // declared type is PNG.
    const QByteArray broken("\x89PNG not really a picture");
    const auto file = openM4A(copy.path());
    file->appendAlbumImgs({ZORAudioAlbumImgItem::itemWithImgData(broken, ZORCoverArtTypeFrontCover, ZORImageFileTypePNG)});
    saveChecked(*file);
    EXPECT_EQ(dumped(copy.path()).value(QStringLiteral("covr")), (DataList{{14, broken}}));
}

TEST(M4AWriteTest, ClearingTheArtworkRemovesTheCovers)
{
    FixtureCopy copy(QStringLiteral("m4a-aac.m4a"));
    Mp4Atoms::write(copy.path(), {{QStringLiteral("covr"), DataList{{13, readBytes(testsupport::fixturePath(QStringLiteral("cover.jpg")))}}}});
    const auto file = openM4A(copy.path());
    ASSERT_EQ(file->albumImgs().size(), 1);
    // An empty list is a value in its own right here: it asks for the covers to be removed,
    // whereas a change without setArtwork leaves them.
    file->setValues(ZORValueChanges().setArtwork(ZORAudioFile::AlbumImgList{}));
    saveChecked(*file);
    // The item itself must be gone, not left behind without data.
    EXPECT_FALSE(dumped(copy.path()).contains(QStringLiteral("covr")));
    EXPECT_TRUE(openM4A(copy.path())->albumImgs().isEmpty());
}

// Goes through the life of the credits item in one file: absent after an unrelated save, created
// by six setters, read back, and removed again.
TEST(M4AWriteTest, TheSixCreditsRoundTripAndAFileWithoutCreditsGetsNoList)
{
    FixtureCopy copy(QStringLiteral("mp4-video.m4v"));
    const auto plain = openM4A(copy.path());
    plain->setter(QStringLiteral("title"), QStringLiteral("Changed"));
    saveChecked(*plain);
    EXPECT_FALSE(dumped(copy.path()).contains(Credits));
    const auto emptyRead = openM4A(copy.path());
    // The save must not have added empty credits, which would make the accessors answer an empty
    // string instead of nothing.
    EXPECT_FALSE(emptyRead->cast().has_value());
    EXPECT_FALSE(emptyRead->dicReadInfo().contains(QStringLiteral("movieInfo")));

    const QMap<QString, QString> credits{
        {QStringLiteral("studio"), QStringLiteral("Studio & Co")}, {QStringLiteral("cast"), QStringLiteral("A, B")},
        {QStringLiteral("directors"), QStringLiteral("D")},        {QStringLiteral("codirectors"), QStringLiteral("C1, C2")},
        {QStringLiteral("screenwriters"), QStringLiteral("W")},    {QStringLiteral("producers"), QStringLiteral("P")},
    };
    const auto file = openM4A(copy.path());
    for (auto it = credits.begin(); it != credits.end(); ++it)
        file->setter(it.key(), it.value());
    saveChecked(*file);
    // value(0) answers an empty entry if the item is missing, so the checks below fail instead of
    // the test crashing.
    const QByteArray text = dumped(copy.path()).value(Credits).value(0).payload;
    EXPECT_TRUE(text.contains("<key>codirectors</key>"));
    // The list is XML, so the ampersand has to be escaped on writing; the loop below proves that
    // reading turns it back into "Studio & Co".
    EXPECT_TRUE(text.contains("Studio &amp; Co"));
    const auto reread = openM4A(copy.path());
    for (auto it = credits.begin(); it != credits.end(); ++it)
        EXPECT_EQ(reread->getter(it.key()), it.value()) << it.key().toStdString();

    // Clearing every credit takes the list away rather than leaving an empty one.
    for (auto it = credits.begin(); it != credits.end(); ++it)
        reread->setter(it.key(), QString());
    saveChecked(*reread);
    EXPECT_FALSE(dumped(copy.path()).contains(Credits));
}

// A custom tag and the item it lands in.
struct CustomCase {
    const char* name;
    // The name as the user types it; it may differ from the item's name.
    const char* tagName;
    const char* itemName;
};

void PrintTo(const CustomCase& c, std::ostream* os)
{
    *os << c.name;
}

class M4ACustomTagTest : public ::testing::TestWithParam<CustomCase> {};

// The save has to settle on a storable name, and the object must adopt it.
TEST_P(M4ACustomTagTest, IsWrittenToAnItemThatHoldsIt)
{
    const CustomCase& c = GetParam();
    const QString itemName = QString::fromUtf8(c.itemName);
    FixtureCopy copy(QStringLiteral("m4a-aac.m4a"));
    const auto file = openM4A(copy.path());
    file->setValues(ZORValueChanges().set(QString::fromUtf8(c.tagName), QStringLiteral("Wert"), ZORValueChanges::Map::CustomTags));
    saveChecked(*file);
    EXPECT_EQ(dumped(copy.path()).value(itemName), DataList{Mp4Atoms::text(QStringLiteral("Wert"))});
    const ZORAudioFile::TagDic expected{{itemName, QStringLiteral("Wert")}};
    // After the save the object in memory has the tag under its item name: "MYTAG" is then
    // "----:com.apple.iTunes:MYTAG", just as a fresh read finds it. Without that, the object and
    // the file would disagree right after saving.
    EXPECT_EQ(file->dicCustomTags(), expected);
    EXPECT_EQ(openM4A(copy.path())->dicCustomTags(), expected);
}

// "ABCD" has four Latin characters and is used as an item name directly. "MYTAG" has five and goes
// into a freeform item under com.apple.iTunes. "€€€€" has four characters too, but each takes
// three bytes in UTF-8, so it doesn't fit a four-byte name and also becomes freeform. A complete
// freeform name keeps its own middle part.
INSTANTIATE_TEST_SUITE_P(
    Names, M4ACustomTagTest,
    ::testing::Values(CustomCase{"FreeForm", "----:com.apple.iTunes:MOOD", "----:com.apple.iTunes:MOOD"},
                      CustomCase{"OtherMean", "----:org.example:Note", "----:org.example:Note"},
                      CustomCase{"FourCharacters", "ABCD", "ABCD"},
                      CustomCase{"PlainName", "MYTAG", "----:com.apple.iTunes:MYTAG"},
                      CustomCase{"UnicodeName", "Stimmung€", "----:com.apple.iTunes:Stimmung€"},
                      CustomCase{"FourNonLatinCharacters", "€€€€", "----:com.apple.iTunes:€€€€"}),
    [](const auto& info) { return std::string(info.param.name); });

// Shows the two ways a custom tag can vanish from the object, with opposite results in the file.
TEST(M4AWriteTest, AnEmptyCustomTagRemovesItsItemAndADeletedOneStays)
{
    FixtureCopy copy(QStringLiteral("m4a-aac.m4a"));
    const QString mood = QStringLiteral("----:com.apple.iTunes:MOOD");
    const QString note = QStringLiteral("----:com.apple.iTunes:NOTE");
    Mp4Atoms::write(copy.path(), {{mood, DataList{Mp4Atoms::text(QStringLiteral("Calm"))}},
                                  {note, DataList{Mp4Atoms::text(QStringLiteral("Kept"))}}});
    const auto file = openM4A(copy.path());
    // Setting MOOD to an empty string tells the save to delete the item. Taking NOTE out of the
    // map only means that the object no longer speaks of it, and the item stays.
    file->setValues(ZORValueChanges().set(mood, QString(), ZORValueChanges::Map::CustomTags).remove(note, ZORValueChanges::Map::CustomTags));
    saveChecked(*file);
    const Mp4Atoms::Items items = dumped(copy.path());
    EXPECT_FALSE(items.contains(mood));
    EXPECT_EQ(items.value(note), DataList{Mp4Atoms::text(QStringLiteral("Kept"))});
}

// The middle part of this freeform name is empty. The item has to survive a save that edits only
// the title, and a later edit has to reach the same item under the same name.
TEST(M4AWriteTest, AFreeformItemReadFromTheFileIsWrittenBack)
{
    FixtureCopy copy(QStringLiteral("m4a-aac.m4a"));
    const QString unnamedMean = QStringLiteral("----::Note");
    Mp4Atoms::write(copy.path(), {{unnamedMean, DataList{Mp4Atoms::text(QStringLiteral("first"))}}});
    const auto file = openM4A(copy.path());
    // Makes sure the item was read as a custom tag; otherwise its survival would say nothing about
    // how such tags are written back.
    ASSERT_TRUE(file->dicCustomTags().contains(unnamedMean));
    file->setter(QStringLiteral("title"), QStringLiteral("Saved"));
    saveChecked(*file);
    EXPECT_EQ(dumped(copy.path()).value(unnamedMean), DataList{Mp4Atoms::text(QStringLiteral("first"))});
    const auto reread = openM4A(copy.path());
    EXPECT_EQ(reread->title(), QStringLiteral("Saved"));
    reread->setValues(ZORValueChanges().set(unnamedMean, QStringLiteral("edited"), ZORValueChanges::Map::CustomTags));
    saveChecked(*reread);
    EXPECT_EQ(dumped(copy.path()).value(unnamedMean), DataList{Mp4Atoms::text(QStringLiteral("edited"))});
}

// The fixture has no item list before the save, so the save has to create one, and saveChecked
// confirms that the audio is unaffected by the insertion.
TEST(M4AWriteTest, A3GPPFileGetsAnItemListAndKeepsItsAudio)
{
    {
        FixtureCopy copy(QStringLiteral("3g2-aac.3g2"));
        const auto file = openM4A(copy.path());
        file->setter(QStringLiteral("title"), QStringLiteral("Neu"));
        asRead(*file).setTvShow(QStringLiteral("Show"));
        // A change made through asRead does not mark the object dirty by itself, so the state is
        // worked out again before saving.
        file->refreshIsDirty();
        saveChecked(*file);
        const auto reread = openM4A(copy.path());
        EXPECT_EQ(reread->title(), QStringLiteral("Neu"));
        EXPECT_EQ(reread->tvShow(), QStringLiteral("Show"));
    }
}

// A change whose save the file refuses: the save answers NO with the error, the file stays
// dirty and the bytes on disk stay as they were.
struct RefusalCase {
    const char* name;
    const char* fixture;
    // Written into the copy before it is read.
    QMap<QString, std::optional<DataList>> items;
    // Makes the edit after the copy has been opened; it must leave the object dirty, as the test
    // expects that after the refusal.
    std::function<void(ZORM4AAudioFile&)> change;
    qint64 code;
    // What the error names; empty where it names nothing.
    QString named;
    // The save goes into an MP3 file that is named like an MP4 file.
    bool intoForeignFile = false;
};

void PrintTo(const RefusalCase& c, std::ostream* os)
{
    *os << c.name;
}

// Builds a case whose error must quote the rejected episode. The lambda captures the string by
// value because it runs long after this function has returned.
RefusalCase episodeName(const char* name, const char* episode)
{
    const QString value = QString::fromLatin1(episode);
    return {name, "mp4-video.m4v", {},
            [value](ZORM4AAudioFile& file) { file.setter(QStringLiteral("tvEpisodeName"), value); },
            ZORM4AAudioFile::EpisodeNameNotNumber, value};
}

// Through the whole map, as an empty name is no key the setters take.
RefusalCase customName(const char* name, const char* tagName)
{
    // Serves as the name to insert and as the text the error must contain.
    const QString key = QString::fromUtf8(tagName);
    return {name, "m4a-aac.m4a", {},
            [key](ZORM4AAudioFile& file) {
                // Starts from the tags already read, since the setter replaces the whole map.
                ZORAudioFile::TagDic custom = file.dicCustomTags();
                custom.insert(key, QStringLiteral("Wert"));
                asRead(file).setDicCustomTags(custom);
                // Needed because setting the map through asRead leaves the object clean, and the
                // refusal test expects it to be dirty.
                file.refreshIsDirty();
            },
            ZORM4AAudioFile::CustomNameNotStorable, key};
}

// Its last part contains a colon, so the full name splits into four parts. Defined at namespace
// scope so that the lambda in the case list can use it without a capture.
const QString ColonName = QStringLiteral("----:org.example:A:B");

// An edit that is storable by itself: where a case uses it, the refusal has to come from something
// else in the file or from the target.
void changeTitle(ZORM4AAudioFile& file)
{
    file.setter(QStringLiteral("title"), QStringLiteral("Changed"));
}

class M4ARefusedSaveTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(M4ARefusedSaveTest, AnswersNoAndLeavesTheFileAlone)
{
    const RefusalCase& c = GetParam();
    FixtureCopy copy(QString::fromLatin1(c.fixture));
    if (!c.items.isEmpty())
        Mp4Atoms::write(copy.path(), c.items);
    // Declared outside the if so that the foreign copy lives until the target has been compared at
    // the end.
    std::optional<FixtureCopy> foreign;
    if (c.intoForeignFile)
        foreign.emplace(QStringLiteral("mp3-id3v23.mp3"), QStringLiteral("disguised.m4a"));
    const QString target = foreign ? foreign->path() : copy.path();
    // Read from the target, not from the source: in the foreign case the MP3 file is the one that
    // must stay unchanged.
    const QByteArray bytes = readBytes(target);
    const auto file = openM4A(copy.path());
    c.change(*file);
    DQError error;
    EXPECT_FALSE(file->saveNew(target, &error));
    EXPECT_EQ(error.domain, ZORM4AAudioFile::SaveErrorDomain);
    EXPECT_EQ(error.code, c.code);
    EXPECT_TRUE(error.description.contains(c.named)) << error.description.toStdString();
    EXPECT_TRUE(file->isDirty());
    EXPECT_EQ(readBytes(target), bytes);
}

// An episode must be a plain number within 32 bits, so 4294967296 (2^32) is one too many. The rule
// is stricter than for other numbers: "120 bpm" is accepted as a tempo and "-1" as a season, but
// "12 Pilot" and "-3" are refused here. A freeform name needs exactly three parts, so two or four
// are refused, as are a plain name with a colon, the name of the cover item and an empty name.
INSTANTIATE_TEST_SUITE_P(
    Refusals, M4ARefusedSaveTest,
    ::testing::Values(
        episodeName("EpisodeNameOfLetters", "Pilot"), episodeName("EpisodeNumberWithText", "12 Pilot"),
        episodeName("NegativeEpisodeNumber", "-3"), episodeName("EpisodeNumberOverThirtyTwoBits", "4294967296"),
        customName("CustomNameWithAColon", "A:B"), customName("FreeformNameOfFourParts", "----:com.apple.iTunes:A:B"),
        customName("FreeformNameOfTwoParts", "----:x"), customName("CustomNameOfTheCoverItem", "covr"),
        customName("EmptyCustomName", ""),
        // TagLib drops such an item on every save: the file is not saved rather than lose it.
        RefusalCase{"FreeformItemTagLibCannotWriteBack", "m4a-aac.m4a",
                    {{ColonName, DataList{Mp4Atoms::text(QStringLiteral("second"))}}},
                    [](ZORM4AAudioFile& file) {
                        // Confirms that the item was read, so that the refusal is about an item
                        // the edit does not touch. On failure only the lambda returns, and the
                        // title stays unedited.
                        ASSERT_TRUE(file.dicCustomTags().contains(ColonName));
                        changeTitle(file);
                    },
                    ZORM4AAudioFile::CustomNameNotStorable, ColonName},
        RefusalCase{"ContentOfAnotherContainer", "m4a-aac.m4a", {}, changeTitle, ZORM4AAudioFile::NoTag, {}, true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

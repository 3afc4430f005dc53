/*
 * Checks how a file name is cut into tag values along a comma-separated pattern of tag tokens and
 * literals. A table of patterns and names runs through getTagsObjWithFileName, and the resulting
 * pairs are compared in order. The other tests look up token names and keys, then let
 * updateAudioFile write parsed values to an audio file object and check its tags and dirty state.
 */
#include "library/DQFileNameTagParser.h"

#include "tests/library/LibraryTestFiles.h"

#include <gtest/gtest.h>

#include <ostream>

// GoogleTest finds this by argument lookup when it prints a failed comparison, so it stands in the
// global namespace and not in the anonymous one below. The quotes make an empty or padded value
// visible.
void PrintTo(const DQFileNameTagObj& pair, std::ostream* os)
{
    *os << '(' << pair.tagName.toStdString() << ", \"" << pair.tagValue.toStdString() << "\", "
        << pair.tagLocalName.toStdString() << ')';
}

namespace {

using Pairs = QList<DQFileNameTagObj>;

DQFileNameTagObj pair(const char* key, const char* value, const char* token)
{
    // The order is key, value, token. Just the value is decoded as UTF-8, so keys and tokens must
    // stay within Latin-1.
    return {QString::fromLatin1(key), QString::fromUtf8(value), QString::fromLatin1(token)};
}

struct ParseCase {
    const char* name;
    const char* pattern;
    const char* fileName;
    Pairs expected;
    friend void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }
};

class FileNameParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(FileNameParseTest, CutsTheNameAlongTheLiterals)
{
    const ParseCase& c = GetParam();
    // List equality takes in length and order, so a missing, extra or swapped pair fails the row.
    EXPECT_EQ(DQFileNameTagParser::getTagsObjWithFileName(QString::fromUtf8(c.fileName), QString::fromUtf8(c.pattern)),
              c.expected);
}

// A tag takes the text up to the next literal, and a last tag takes what is left: "A_B_C" with
// Title,_,_ gives A, then B, and C is dropped. A literal the name lacks costs the tag before it
// its value, so Artist,-,Title on "Song" yields just the title. A tag directly followed by another
// tag gets no pair.
INSTANTIATE_TEST_SUITE_P(
    Table, FileNameParseTest,
    ::testing::Values(
        ParseCase{"OnlyTheFirstSeparatorCuts", "Track Number,_,Title", "01_Song_Name.mp3",
                  {pair("track", "01", "Track Number"), pair("title", "Song_Name", "Title")}},
        ParseCase{"MissingLiteral", "Artist,-,Title", "Song.mp3", {pair("title", "Song", "Title")}},
        ParseCase{"TitleAlone", "Title", "Some Song.mp3", {pair("title", "Some Song", "Title")}},
        ParseCase{"LastExtensionOnly", "Title", "Some.Song", {pair("title", "Some", "Title")}},
        ParseCase{"NameWithoutExtension", "Title", "Plain", {pair("title", "Plain", "Title")}},
        ParseCase{"LeadingLiteralStays", "_,Title", "_Song.mp3", {pair("title", "_Song", "Title")}},
        ParseCase{"LeadingSeparatorInName", "Track Number,_,Title", "_Song.mp3",
                  {pair("track", "", "Track Number"), pair("title", "Song", "Title")}},
        ParseCase{"RepeatedLiteral", "Title,_,_", "A_B_C.mp3",
                  {pair("title", "A", "Title"), pair("title", "B", "Title")}},
        ParseCase{"TagAfterTag", "Artist,Title", "A - B.mp3", {pair("title", "A - B", "Title")}},
        ParseCase{"DoubleComma", "Title,,Artist", "X.mp3", {pair("artist", "X", "Artist")}},
        ParseCase{"TrailingComma", "Title,", "X.mp3", {pair("title", "X", "Title")}},
        ParseCase{"TrailingCommaAfterLiteral", "Artist, - ,Title,", "A - T.mp3",
                  {pair("artist", "A", "Artist"), pair("title", "T", "Title")}},
        ParseCase{"TrailingLiteralDropsTheRest", "Artist,-", "A-B.mp3", {pair("artist", "A", "Artist")}},
        ParseCase{"TagMapKeyIsATag", "Title,-,mood", "T-Calm.mp3",
                  {pair("title", "T", "Title"), pair("mood", "Calm", "mood")}},
        ParseCase{"ArtworkKeyIsALiteral", "Title,AlbumImg", "xAlbumImgy.mp3", {pair("title", "x", "Title")}},
        ParseCase{"RolesKeyIsALiteral", "Title,TIPL", "aTIPLb.mp3", {pair("title", "a", "Title")}},
        ParseCase{"EmptyPattern", "", "A.mp3", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FileNameTagParser, TokenTable)
{
    ASSERT_EQ(DQFileNameTagParser::tokenNames().size(), 18);
    EXPECT_EQ(DQFileNameTagParser::tokenNames().first(), QStringLiteral("Title"));
    EXPECT_EQ(DQFileNameTagParser::getTagKeyWithLocalToken(QStringLiteral("Catalog #")), QStringLiteral("catalog"));
    EXPECT_EQ(DQFileNameTagParser::getTagKeyWithLocalToken(QStringLiteral("Description")), QStringLiteral("descStr"));
    EXPECT_EQ(DQFileNameTagParser::getTagKeyWithLocalToken(QStringLiteral("Year")), QStringLiteral("date"));
    EXPECT_EQ(DQFileNameTagParser::getTagKeyWithLocalToken(QStringLiteral("_")), QStringLiteral("_"));
    EXPECT_EQ(DQFileNameTagParser::getTagKeyWithLocalToken(QString()), QString());
    EXPECT_TRUE(DQFileNameTagParser::isTagTokenField(QStringLiteral("ISRC #")));
    EXPECT_FALSE(DQFileNameTagParser::isTagTokenField(QStringLiteral("File Name")));
    // The key mood is no token name, yet it is a valid key, which is why the TagMapKeyIsATag row
    // fills it. AlbumImg and TIPL are not valid keys and act as literals in the table.
    EXPECT_FALSE(DQFileNameTagParser::isTagTokenField(QStringLiteral("mood")));
    EXPECT_TRUE(DQFileNameTagParser::isValidTagKey(QStringLiteral("mood")));
    EXPECT_FALSE(DQFileNameTagParser::isValidTagKey(QStringLiteral("AlbumImg")));
    EXPECT_FALSE(DQFileNameTagParser::isValidTagKey(QStringLiteral("TIPL")));
}

TEST(FileNameTagParser, StoresOnlyNonEmptyValuesTheLastWinning)
{
    const ZORAudioFilePtr file = librarytest::makeFile(QStringLiteral("/m/_A_B_C.mp3"),
                                                       {{QStringLiteral("title"), QStringLiteral("Old")},
                                                        {QStringLiteral("track"), QStringLiteral("9")}});
    // The name yields an empty track, title A and title B, and the final C is dropped. The empty
    // track leaves the old 9 in place, and the second title overwrites the first.
    EXPECT_TRUE(DQFileNameTagParser::updateAudioFile(*file, QStringLiteral("Track Number,_,Title,_,_")));
    EXPECT_EQ(file->track(), QStringLiteral("9"));
    EXPECT_EQ(file->title(), QStringLiteral("B"));
    EXPECT_TRUE(file->isDirty());
}

TEST(FileNameTagParser, ANameThatDoesNotFitChangesNothing)
{
    const ZORAudioFilePtr file =
        librarytest::makeFile(QStringLiteral("/m/Song.mp3"), {{QStringLiteral("artist"), QStringLiteral("Old")}});
    // The name holds no "-", so Artist gets no value, and no later tag is there to take the rest.
    // The false result goes with an untouched file.
    EXPECT_FALSE(DQFileNameTagParser::updateAudioFile(*file, QStringLiteral("Artist,-")));
    EXPECT_EQ(file->artist(), QStringLiteral("Old"));
    EXPECT_FALSE(file->isDirty());
}

} // namespace

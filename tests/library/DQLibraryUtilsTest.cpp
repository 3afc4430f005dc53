/*
 * Checks the helpers behind the library table: the column map and its ordered key list, the text a
 * cell shows, which columns accept edits, and reading or writing a tag by its column name. Files
 * are built by makeFile from a path and a map of tags. The cell cases share one parameterized test
 * that builds the same file for each case and varies the column, the row and the expected text.
 */
#include "library/DQLibraryUtils.h"
#include "tests/library/LibraryTestFiles.h"

#include <gtest/gtest.h>

namespace {

using librarytest::makeFile;

TEST(DQLibraryUtils, HasFortySevenColumnsInFiveMenuGroups)
{
    EXPECT_EQ(DQLibraryUtils::getColumnMap().size(), 47);
    const QStringList& keys = DQLibraryUtils::getColumnKeys();
    ASSERT_EQ(keys.size(), 51);
    // Empty keys separate the groups: 51 keys less 4 empty ones leave the 47 columns of the map,
    // and four gaps make five groups.
    EXPECT_EQ(keys.count(QString()), 4);
    EXPECT_EQ(keys.first(), QStringLiteral("fileName"));
    // The first group fills indexes 0 to 16, so its separator sits at 17 and the second group
    // starts at 18.
    EXPECT_TRUE(keys[17].isEmpty());
    EXPECT_EQ(keys[16], QStringLiteral("releaseTime"));
    EXPECT_EQ(keys[18], QStringLiteral("originArtist"));
    EXPECT_EQ(keys.last(), QStringLiteral("buyCDURL"));
    for (const QString& key : keys) {
        if (!key.isEmpty()) {
            EXPECT_TRUE(DQLibraryUtils::getColumnMap().contains(key)) << key.toStdString();
        }
    }
    EXPECT_EQ(DQLibraryUtils::getColumnMap().value(QStringLiteral("track")).title, QStringLiteral("Track #"));
    EXPECT_EQ(DQLibraryUtils::getColumnMap().value(QStringLiteral("BPM")).width, 55);
    EXPECT_EQ(DQLibraryUtils::getColumnMap().value(QStringLiteral("encodedBy")).title, QStringLiteral("Encoded By"));
}

struct CellCase {
    const char* identifier;
    qint64 row;
    const char* expected;
};

// UTF-8 bytes read as Latin-1 from 8-bit storage: the display re-decoding (UTF-8 at launch)
// repairs them; the same characters stored as Unicode stay.
const QString kMisread = QString::fromLatin1("Caf\xc3\xa9");

class DQLibraryCellText : public ::testing::TestWithParam<CellCase> {};

TEST_P(DQLibraryCellText, ShowsEachColumnKind)
{
    // Artist, date and discNumber are left out while ISRC holds a null string; both give an empty
    // cell. The length of 205.7 seconds is 3 minutes and 25.7 seconds, shown as 00:03:25 with the
    // fraction dropped.
    const auto file = makeFile(QStringLiteral("/music/a b.mp3"),
                               {{QStringLiteral("title"), kMisread},
                                {QStringLiteral("track"), QStringLiteral("3/12")},
                                {QStringLiteral("BPM"), kMisread},
                                {QStringLiteral("ISRC"), QString()},
                                {QStringLiteral("encodedBy"), kMisread},
                                {QStringLiteral("composer"), kMisread}},
                               205.7);
    // encodedBy is marked too yet is expected unrepaired, so the mark alone does not decide;
    // composer has no mark and stays as stored.
    for (const char* eightBit : {"title", "BPM", "encodedBy"})
        file->setLegacyText(QString::fromLatin1(eightBit), true);
    EXPECT_EQ(DQLibraryUtils::getObjectValue(*file, QString::fromLatin1(GetParam().identifier), GetParam().row),
              QString::fromUtf8(GetParam().expected));
}

// Number comes from the row, counted from one and padded to two digits: row 8 gives 09 and row 99
// gives 100.
INSTANTIATE_TEST_SUITE_P(
    Columns, DQLibraryCellText,
    ::testing::Values(CellCase{"Number", 8, "09"}, CellCase{"Number", 99, "100"}, CellCase{"Number", 0, "01"},
                      CellCase{"fileName", 0, "a b.mp3"}, CellCase{"duration", 0, "00:03:25"},
                      CellCase{"title", 0, "Caf\u00e9"}, CellCase{"artist", 0, ""}, CellCase{"track", 0, "3/12"},
                      CellCase{"encodedBy", 0, "Caf\u00c3\u00a9"}, CellCase{"date", 0, ""},
                      CellCase{"BPM", 0, "Caf\u00e9"}, CellCase{"discNumber", 0, ""}, CellCase{"ISRC", 0, ""},
                      CellCase{"composer", 0, "Caf\u00c3\u00a9"}));

TEST(DQLibraryUtils, FixedNameAndLengthColumnsAreNotEditable)
{
    for (const char* fixed : {"fileName", "Status", "Number", "duration"})
        EXPECT_FALSE(DQLibraryUtils::isEditableColumn(QString::fromLatin1(fixed))) << fixed;
    for (const char* editable : {"title", "track", "genre", "buyCDURL"})
        EXPECT_TRUE(DQLibraryUtils::isEditableColumn(QString::fromLatin1(editable))) << editable;
}

TEST(DQLibraryUtils, NamedAccessorsTellAbsentFromEmpty)
{
    const auto file = makeFile(QStringLiteral("/m/x.mp3"), {{QStringLiteral("genre"), QString()}});
    // genre is present but empty, so the optional holds a string; artist is absent and Status is
    // no tag, so both give nullopt.
    EXPECT_EQ(DQLibraryUtils::namedValue(*file, QStringLiteral("genre")), QString());
    EXPECT_EQ(DQLibraryUtils::namedValue(*file, QStringLiteral("artist")), std::nullopt);
    EXPECT_EQ(DQLibraryUtils::namedValue(*file, QStringLiteral("Status")), std::nullopt);
    EXPECT_TRUE(DQLibraryUtils::setNamedValue(*file, QStringLiteral("artist"), QStringLiteral("A")));
    EXPECT_EQ(file->artist(), QStringLiteral("A"));
    // An unknown name is refused through the return value.
    EXPECT_FALSE(DQLibraryUtils::setNamedValue(*file, QStringLiteral("x"), QStringLiteral("A")));
}

} // namespace

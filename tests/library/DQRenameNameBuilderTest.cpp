/*
 * Checks how a pattern of comma-separated tokens becomes a file name. A token that exactly matches
 * a known title is replaced by a tag, the file's own name or a date; other tokens are kept as
 * literal text, and the file's extension is added at the end. If the pattern asks for tags and
 * none of them has text, the whole name is empty, which DQRenameJob treats as keeping the old
 * name. Text decoding and the remembered pattern keys depend on global settings, so the tests that
 * change those set them back or remove them.
 */
#include "library/DQRenameNameBuilder.h"

#include "DQBaseCore/Classes/GlobalFun.h"
#include "app/core/ZORExtension.h"
#include "library/DQFileNameToTagWndCtlV1.h"
#include "library/DQRenameViewCtl.h"
#include "platform/core/UserDefaults.h"
#include "tests/library/LibraryTestFiles.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

namespace {

using Tags = QMap<QString, QString>;

// The path only supplies the extension and the File Name token, so most rows need no file on disk.
// The style applies to track and disc numbers.
struct NameCase {
    const char* name;
    const char* pattern;
    const char* path;
    Tags tags;
    const char* style;
    const char* expected;
    friend void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }
};

class RenameNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(RenameNameTest, BuildsTheNameFromTheTokens)
{
    const NameCase& c = GetParam();
    const ZORAudioFilePtr file = librarytest::makeFile(QString::fromUtf8(c.path), c.tags);
    // The number style is passed in as an argument, so these rows do not depend on the shared
    // settings.
    EXPECT_EQ(DQRenameNameBuilder::getDestNameWithTokenString(QString::fromUtf8(c.pattern), *file,
                                                              QString::fromLatin1(c.style)),
              QString::fromUtf8(c.expected));
}

// The track holds a total, of which the names must show nothing: "7/12" counts as 7.
const Tags kIntro{{QStringLiteral("track"), QStringLiteral("7/12")}, {QStringLiteral("title"), QStringLiteral("Intro")}};
const Tags kAT{{QStringLiteral("artist"), QStringLiteral("A")}, {QStringLiteral("title"), QStringLiteral("T")}};

// In style "0x" the track "7/12" gives "07"; an unknown style falls back to the plain number. A
// track with nothing before the slash adds nothing, while "A1" is read as 0. Literals remain
// beside an empty tag, so artist "A" without a title gives "A - .mp3". Once no requested tag has
// text, the name is empty, even if File Name or a date could have filled a part. A pattern that
// requests no tag at all, such as "File Name,_,copy", still works on an untagged file.
INSTANTIATE_TEST_SUITE_P(
    Table, RenameNameTest,
    ::testing::Values(
        NameCase{"TwoDigits", "Track Number,_,Title", "/m/a.mp3", kIntro, "0x", "07_Intro.mp3"},
        NameCase{"ThreeDigits", "Track Number,_,Title", "/m/a.mp3", kIntro, "00x", "007_Intro.mp3"},
        NameCase{"Plain", "Track Number,_,Title", "/m/a.mp3", kIntro, "x", "7_Intro.mp3"},
        NameCase{"UnknownStyle", "Track Number,_,Title", "/m/a.mp3", kIntro, "000x", "7_Intro.mp3"},
        NameCase{"EmptyTrack", "Track Number,_,Title", "/m/a.mp3",
                 {{QStringLiteral("track"), QString()}, {QStringLiteral("title"), QStringLiteral("Intro")}}, "0x",
                 "_Intro.mp3"},
        NameCase{"NoNumberBeforeSlash", "Track Number,_,Title", "/m/a.mp3",
                 {{QStringLiteral("track"), QStringLiteral("/12")}, {QStringLiteral("title"), QStringLiteral("Intro")}},
                 "0x", "_Intro.mp3"},
        NameCase{"NonNumericTrack", "Track Number,_,Title", "/m/a.mp3",
                 {{QStringLiteral("track"), QStringLiteral("A1")}, {QStringLiteral("title"), QStringLiteral("Intro")}},
                 "x", "0_Intro.mp3"},
        NameCase{"Disc", "Disc Number,-,Track Number", "/m/a.flac",
                 {{QStringLiteral("discNumber"), QStringLiteral("2/3")}, {QStringLiteral("track"), QStringLiteral("4")}},
                 "0x", "02-04.flac"},
        NameCase{"SpacedLiteral", "Artist, - ,Title", "/m/a.mp3", kAT, "x", "A - T.mp3"},
        NameCase{"EmptyToken", "Title,,Artist", "/m/a.mp3", kAT, "x", "TA.mp3"},
        NameCase{"ForeignTitleIsLiteral", "Titel,_,Title", "/m/a.mp3", kAT, "x", "Titel_T.mp3"},
        NameCase{"TitlesAreExact", "title", "/m/a.mp3", kAT, "x", "title.mp3"},
        NameCase{"FileNameToken", "File Name,_,Artist", "/m/my.song.mp3", kAT, "x", "my.song_A.mp3"},
        NameCase{"NoExtension", "Title", "/m/noext", {{QStringLiteral("title"), QStringLiteral("T")}}, "x", "T"},
        NameCase{"NothingAddsNothing", "Album,Genre", "/m/a.mp3", kAT, "x", ""},
        NameCase{"SlashesStay", "Artist,/,Title", "/m/a.ogg", kAT, "x", "A/T.ogg"},
        NameCase{"UntaggedGetsNoName", "Artist, - ,Title", "/m/a.mp3", {}, "x", ""},
        NameCase{"UntaggedGetsNoFolders", "Artist,/,Album,/,Track Number, ,Title", "/m/a.mp3", {}, "0x", ""},
        NameCase{"OwnNameAndDatesAreNoTags", "File Name, - ,Title,_,Date Modified", "/m/a.mp3", {}, "x", ""},
        NameCase{"OneTagIsEnough", "Artist, - ,Title", "/m/a.mp3", {{QStringLiteral("artist"), QStringLiteral("A")}},
                 "x", "A - .mp3"},
        NameCase{"TrackAloneIsATag", "Track Number, - ,Title", "/m/a.mp3", {{QStringLiteral("track"), QStringLiteral("3")}},
                 "0x", "03 - .mp3"},
        NameCase{"LiteralsAloneAreTheUsersName", "Song, ,Take", "/m/a.mp3", {}, "x", "Song Take.mp3"},
        NameCase{"OwnNameWithoutTags", "File Name,_,copy", "/m/a.mp3", {}, "x", "a_copy.mp3"},
        NameCase{"EveryField",
                 "Album,Album Artist,Year,Genre,Publisher,Composer,Copyright,Grouping,Release Time,BPM,Comments,ISRC #,"
                 "Catalog #,Description",
                 "/m/a.mp3",
                 {{QStringLiteral("album"), QStringLiteral("a")},       {QStringLiteral("albumArtist"), QStringLiteral("b")},
                  {QStringLiteral("date"), QStringLiteral("c")},        {QStringLiteral("genre"), QStringLiteral("d")},
                  {QStringLiteral("publisher"), QStringLiteral("e")},   {QStringLiteral("composer"), QStringLiteral("f")},
                  {QStringLiteral("copyright"), QStringLiteral("g")},   {QStringLiteral("grouping"), QStringLiteral("h")},
                  {QStringLiteral("releaseTime"), QStringLiteral("i")}, {QStringLiteral("BPM"), QStringLiteral("j")},
                  {QStringLiteral("comment"), QStringLiteral("k")},     {QStringLiteral("ISRC"), QStringLiteral("l")},
                  {QStringLiteral("catalog"), QStringLiteral("m")},     {QStringLiteral("descStr"), QStringLiteral("n")}},
                 "x", "abcdefghijklmn.mp3"}),
    [](const auto& info) { return std::string(info.param.name); });

// The types are positions in the title list, so the 21 titles run from 0 to 20. Text that matches
// no title exactly, including the empty string and "title" in lower case, gives 99, the value for
// literal text.
TEST(RenameNameBuilder, TypesByExactTitle)
{
    EXPECT_EQ(DQRenameNameBuilder::titles().size(), 21);
    EXPECT_EQ(DQRenameNameBuilder::getRenameTypeByStr(QStringLiteral("File Name")), 0);
    EXPECT_EQ(DQRenameNameBuilder::getRenameTypeByStr(QStringLiteral("Title")), 1);
    EXPECT_EQ(DQRenameNameBuilder::getRenameTypeByStr(QStringLiteral("Description")), 18);
    EXPECT_EQ(DQRenameNameBuilder::getRenameTypeByStr(QStringLiteral("Date Modified")), 20);
    EXPECT_EQ(DQRenameNameBuilder::getRenameTypeByStr(QStringLiteral("title")), 99);
    EXPECT_EQ(DQRenameNameBuilder::getRenameTypeByStr(QString()), 99);
}

// The width is the number of characters in the style, so "00x" pads to three digits. The longer
// "000x" is not a known style and gets the plain format.
TEST(RenameNameBuilder, NumberStyles)
{
    EXPECT_EQ(DQRenameNameBuilder::getTrackNumFmt(QStringLiteral("x")), QStringLiteral("%d"));
    EXPECT_EQ(DQRenameNameBuilder::getTrackNumFmt(QStringLiteral("0x")), QStringLiteral("%02d"));
    EXPECT_EQ(DQRenameNameBuilder::getTrackNumFmt(QStringLiteral("00x")), QStringLiteral("%03d"));
    EXPECT_EQ(DQRenameNameBuilder::getTrackNumFmt(QStringLiteral("000x")), QStringLiteral("%d"));
}

TEST(RenameNameBuilder, DatesUseTheFilesStyleAndItsModificationDate)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.mp3"));
    QFile disk(path);
    ASSERT_TRUE(disk.open(QIODevice::WriteOnly));
    const QDateTime modified(QDate(2021, 3, 4), QTime(5, 6));
    // setFileTime needs the file to be open, so the time is set before closing. Nothing is
    // written, which leaves the chosen time in place.
    ASSERT_TRUE(disk.setFileTime(modified, QFileDevice::FileModificationTime));
    disk.close();
    const ZORAudioFilePtr file = librarytest::makeFile(path);
    EXPECT_EQ(file->dateFmt(), QStringLiteral("yyyy-MM-dd"));
    EXPECT_EQ(DQRenameNameBuilder::getDestNameWithTokenString(QStringLiteral("Date Modified"), *file, QStringLiteral("x")),
              QStringLiteral("2021-03-04.mp3"));
    // The style belongs to the file object, not to the builder. Its slashes go into the name
    // unchanged, just like slashes from literal tokens.
    file->setDateFmt(QStringLiteral("yy/MM/dd HH:mm"));
    EXPECT_EQ(DQRenameNameBuilder::getDestNameWithTokenString(QStringLiteral("Date Modified"), *file, QStringLiteral("x")),
              QStringLiteral("21/03/04 05:06.mp3"));

    // The creation date, where the file system keeps one; otherwise the token adds nothing.
    const QDateTime born = QFileInfo(path).birthTime();
    // Not every file system records a creation time. Without one the only token is empty, and then
    // the name is empty too, without even the extension.
    const QString created = born.isValid() ? born.toString(file->dateFmt()) + QStringLiteral(".mp3") : QString();
    EXPECT_EQ(DQRenameNameBuilder::getDestNameWithTokenString(QStringLiteral("Date Created"), *file, QStringLiteral("x")),
              created);
}

// With no file at the path, neither date has a value, so no bare ".mp3" is built.
TEST(RenameNameBuilder, DatesOfAMissingFileAddNothing)
{
    const ZORAudioFilePtr file = librarytest::makeFile(QStringLiteral("/nowhere/at/all.mp3"));
    EXPECT_EQ(DQRenameNameBuilder::getDestNameWithTokenString(QStringLiteral("Date Created,Date Modified"), *file,
                                                              QStringLiteral("x")),
              QString());
}

TEST(RenameNameBuilder, ReDecodesCopiesAndLeavesTheFileAlone)
{
    // "中文" in GBK, read as Latin-1.
    const QString latin1 = QString::fromLatin1("\xD6\xD0\xCE\xC4");
    const ZORAudioFilePtr file = librarytest::makeFile(QStringLiteral("/m/a.mp3"),
                                                       {{QStringLiteral("title"), latin1}, {QStringLiteral("album"), latin1}});
    // Read from 8-bit storage; the album holds the same characters stored as Unicode.
    file->setLegacyText(QStringLiteral("title"), true);
    // The encoding is global, so it is set back to UTF-8 right after the three builds and before
    // the checks.
    setGEncoding(QStringLiteral("GBK"));
    const auto build = [&](const char* tokens) {
        return DQRenameNameBuilder::getDestNameWithTokenString(QString::fromLatin1(tokens), *file, QStringLiteral("x"));
    };
    // Built twice on purpose: if the first build stored its decoded text in the file, the second
    // would decode it again and differ.
    const QString first = build("Title");
    const QString second = build("Title");
    const QString album = build("Album");
    setGEncoding(QStringLiteral("UTF-8"));
    EXPECT_EQ(first, QString::fromUtf8("中文.mp3"));
    EXPECT_EQ(second, first);
    // The album holds the same characters but is not marked as legacy text, so it must come
    // through without decoding.
    EXPECT_EQ(album, latin1 + QStringLiteral(".mp3"));
    EXPECT_EQ(file->title(), latin1);
    EXPECT_FALSE(file->isDirty());
}

struct KeyCase {
    QStringList languages;
    const char* renameKey;
    const char* fileNameKey;
    friend void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.renameKey; }
};

class RememberedPatternKeyTest : public ::testing::TestWithParam<KeyCase> {
protected:
    // Removes the stored language list even when a check has failed, so the next test does not
    // inherit it.
    void TearDown() override { platform::UserDefaults::standard().removeObject(DQAppleLanguagesKey); }
};

TEST_P(RememberedPatternKeyTest, JoinsTheFirstPreferredLanguage)
{
    // The languages must be stored before the keys are asked for, since both functions take no
    // argument and read the list from the defaults.
    platform::UserDefaults::standard().setObject(DQAppleLanguagesKey, GetParam().languages);
    EXPECT_EQ(DQRenameViewCtl::getTokenUserDefaultsKey(), QString::fromLatin1(GetParam().renameKey));
    EXPECT_EQ(DQFileNameToTagWndCtlV1::getTokenUserDefaultsKey(), QString::fromLatin1(GetParam().fileNameKey));
}

// Only the first language counts and it is joined as written: "de-DE" is neither shortened to "de"
// nor replaced by the "en" after it. An empty list leaves out the underscore as well as the
// language.
INSTANTIATE_TEST_SUITE_P(
    Languages, RememberedPatternKeyTest,
    ::testing::Values(KeyCase{{QStringLiteral("de-DE"), QStringLiteral("en")}, "DQ_LAST_RENAME_TOKEN_de-DE",
                              "DQ_LAST_FILE_NAME_FMT_TOKEN_v1_de-DE"},
                      KeyCase{{}, "DQ_LAST_RENAME_TOKEN", "DQ_LAST_FILE_NAME_FMT_TOKEN_v1"}));

} // namespace

/*
 * Checks how text values are trimmed, recased and re-decoded, first one string at a time through
 * tables of cases, then over a whole ZORAudioFile built in memory. The whole-file tests fill the
 * object through asRead() and setValues(), then call dumpMediaAttribInfo() so that the present
 * values count as the unedited state. Where posts are checked, the StatusRecorder is made after
 * this setup, so it sees the call under test alone, and drain() runs before its objects are looked
 * at. The last test covers turning a string into bytes.
 */
#include "engine/DQString.h"
#include "engine/ZORAudioFile.h"

#include "tests/common/AudioFileTestAccess.h"
#include "tests/engine/StatusRecorder.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// In the table, type 0 trims, 1 puts a capital on each word, 2 on the first character alone, 3
// lowers and 4 raises the whole text. A number outside these, such as 9, gives the text back
// unchanged.
struct TransformCase {
    const char* name;
    qint64 type;
    QString input;
    QString output;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type. Without it a failure would print the raw bytes of the struct.
void PrintTo(const TransformCase& c, std::ostream* os)
{
    *os << c.name;
}

class ZORTextTransform : public ::testing::TestWithParam<TransformCase> {};

TEST_P(ZORTextTransform, TransformsOneValue)
{
    EXPECT_EQ(ZORAudioFile::getTagValue(GetParam().input, GetParam().type), GetParam().output);
}

// For type 1 a word starts at the beginning or after white space, and its other letters are
// lowered: "eBook" gives "Ebook", while the hyphens and the bracket in "rock-n-roll (live)" start
// no word. For type 2 a leading blank is itself the first character, so " ABC" becomes " abc". The
// output may be longer than the input: "straße" has six characters and "STRASSE" seven.
INSTANTIATE_TEST_SUITE_P(
    Values, ZORTextTransform,
    ::testing::Values(
        TransformCase{"CapitalizeShouting", 1, u"GOOD MORNING"_s, u"Good Morning"_s},
        TransformCase{"CapitalizeInnerCapital", 1, u"eBook"_s, u"Ebook"_s},
        TransformCase{"CapitalizePunctuationIsNoBoundary", 1, u"rock-n-roll (live)"_s, u"Rock-n-roll (live)"_s},
        TransformCase{"CapitalizeTabsAndLineEnds", 1, u"a\tb\nc\r\nd"_s, u"A\tB\nC\r\nD"_s},
        TransformCase{"CapitalizeKeepsRunsOfBlanks", 1, u"  two  words "_s, u"  Two  Words "_s},
        TransformCase{"CapitalizeNonLatin", 1, QString::fromUtf8("ÉCOLE über"), QString::fromUtf8("École Über")},
        TransformCase{"SentenceRaisesOnlyTheFirst", 2, u"HELLO. WORLD"_s, u"Hello. world"_s},
        TransformCase{"SentenceEmpty", 2, u""_s, u""_s}, TransformCase{"SentenceLeadingBlank", 2, u" ABC"_s, u" abc"_s},
        TransformCase{"TrimKeepsInnerRuns", 0, u" \n a  b \n"_s, u"a  b"_s},
        TransformCase{"TrimUnicodeSpaces", 0, QString::fromUtf8("\u00A0x\u3000\u2028"), u"x"_s},
        TransformCase{"TrimNothing", 0, u"a b"_s, u"a b"_s},
        TransformCase{"Lower", 3, QString::fromUtf8("ÀBC Dé"), QString::fromUtf8("àbc dé")},
        TransformCase{"UpperFullMapping", 4, QString::fromUtf8("straße"), QString::fromUtf8("STRASSE")},
        TransformCase{"UpperLocaleIndependent", 4, u"title"_s, u"TITLE"_s},
        TransformCase{"UnknownType", 9, u"MiXeD"_s, u"MiXeD"_s}),
    [](const auto& info) { return std::string(info.param.name); });

// Gives a file with four values that have text (title, URL, one custom tag, one URL custom tag)
// and a null album. The counts in the bulk tests rest on this, so another value added here changes
// them.
std::shared_ptr<ZORAudioFile> readFile()
{
    auto file = std::make_shared<ZORAudioFile>();
    asRead(*file).setTitle(QStringLiteral("song title"));
    asRead(*file).setURL(QStringLiteral("http://example.org/Path"));
    asRead(*file).setAlbum(QString());
    file->setValues(ZORValueChanges()
                        .set(QStringLiteral("mood tag"), QStringLiteral("t"), ZORValueChanges::Map::CustomTags)
                        .set(QStringLiteral("home"), QStringLiteral("http://a"), ZORValueChanges::Map::URLCustomTags),
                    ZORAudioFile::Dirty::Keep);
    file->dumpMediaAttribInfo();
    return file;
}

TEST(ZORTextTransformBulk, UpperCaseChangesEveryValueButNoKeyOrName)
{
    auto file = readFile();
    StatusRecorder recorder;
    // Starts at a value the call cannot give, which proves that the call wrote the count.
    qint64 count = -1;
    EXPECT_TRUE(file->upperCase(&count));
    // Title, URL and the two tags make 4; the null album is not counted.
    EXPECT_EQ(count, 4);
    EXPECT_EQ(file->title(), QStringLiteral("SONG TITLE"));
    EXPECT_EQ(file->URL(), QStringLiteral("HTTP://EXAMPLE.ORG/PATH"));
    EXPECT_EQ(file->dicCustomTags(), (ZORAudioFile::TagDic{{u"mood tag"_s, u"T"_s}}));
    EXPECT_EQ(file->dicURLCustomTags(), (ZORAudioFile::TagDic{{u"home"_s, u"HTTP://A"_s}}));
    EXPECT_TRUE(file->isDirty());
    recorder.drain();
    // Four changed values still give a single post.
    EXPECT_EQ(recorder.objects.size(), 1u);
}

TEST(ZORTextTransformBulk, NothingToChangeAnswersNoAndPostsNothing)
{
    auto file = readFile();
    // The first run lowers the capital in the URL path. Taking the result as the unedited state
    // and refreshing the flag leaves a file that is already lower case and not dirty, so the
    // second run has nothing to do.
    file->lowerCase();
    file->dumpMediaAttribInfo();
    file->refreshIsDirty();
    StatusRecorder recorder;
    qint64 count = -1;
    EXPECT_FALSE(file->lowerCase(&count));
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(file->isDirty());
    recorder.drain();
    EXPECT_TRUE(recorder.objects.empty());
}

TEST(ZORTextTransformBulk, EachNamedTransformRunsItsType)
{
    // The steps build on each other: "song title" becomes "Song Title", then "Song title". A call
    // answers true because at least one value differs afterwards.
    auto file = readFile();
    EXPECT_TRUE(file->capitalizeEveryWords());
    EXPECT_EQ(file->title(), QStringLiteral("Song Title"));
    EXPECT_TRUE(file->sentenceCase());
    EXPECT_EQ(file->title(), QStringLiteral("Song title"));
    // No other value has blanks at its ends, so the true answer below depends on this title.
    asRead(*file).setTitle(QStringLiteral("  padded  "));
    EXPECT_TRUE(file->removeExtraSpaces());
    EXPECT_EQ(file->title(), QStringLiteral("padded"));
    EXPECT_TRUE(file->modifyTagWithType(ZORCaseModifyUpperCase));
    EXPECT_EQ(file->title(), QStringLiteral("PADDED"));
    EXPECT_FALSE(file->modifyTagWithType(42));
}

struct EncodingCase {
    const char* name;
    QString input;
    const char* encoding;
    QString output;
};

void PrintTo(const EncodingCase& c, std::ostream* os)
{
    *os << c.name;
}

class ZORStringWithEncoding : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(ZORStringWithEncoding, RedecodesLatin1TextOrLeavesIt)
{
    const EncodingCase& c = GetParam();
    // Both entry points must give the same text for the same input.
    EXPECT_EQ(DQString::stringWithEncoding(c.input, QString::fromUtf8(c.encoding)), c.output);
    EXPECT_EQ(ZORAudioFile::convertString(c.input, QString::fromUtf8(c.encoding)), c.output);
}

// Each character up to U+00FF is taken as one byte, and the bytes are decoded again. Under GBK the
// four characters D6 D0 CE C4 become two; without the last one a pair is incomplete and the whole
// text stays. "Ł" is U+0141 and has no single byte, so it stays too. The explicit length 3 carries
// the zero character into the input, and the result ends before it.
INSTANTIATE_TEST_SUITE_P(
    Cases, ZORStringWithEncoding,
    ::testing::Values(EncodingCase{"Utf8FromLatin1Reading", QString::fromUtf8("Ã©t\u00C3\u00A9"), "UTF-8",
                                   QString::fromUtf8("été")},
                      EncodingCase{"Utf8InvalidStays", QString::fromUtf8("é"), "UTF-8", QString::fromUtf8("é")},
                      EncodingCase{"BeyondLatin1Stays", QString::fromUtf8("Ł"), "UTF-8", QString::fromUtf8("Ł")},
                      EncodingCase{"Gbk", QString::fromLatin1("\xD6\xD0\xCE\xC4"), "GBK", QString::fromUtf8("中文")},
                      EncodingCase{"GbkTruncatedStays", QString::fromLatin1("\xD6\xD0\xCE"), "GBK",
                                   QString::fromLatin1("\xD6\xD0\xCE")},
                      EncodingCase{"Windows1251", QString::fromLatin1("\xCF\xF0\xE8\xE2\xE5\xF2"), "windows-1251",
                                   QString::fromUtf8("Привет")},
                      EncodingCase{"StopsAtZeroByte", QString::fromLatin1("a\0b", 3), "UTF-8", u"a"_s},
                      EncodingCase{"UnknownEncodingStays", u"abc"_s, "no-such-encoding", u"abc"_s},
                      EncodingCase{"Empty", u""_s, "GBK", u""_s}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ZORTextTransformEncoding, ConvertsUneditedEightBitMainValuesOnly)
{
    auto file = std::make_shared<ZORAudioFile>();
    asRead(*file).setTitle(QString::fromLatin1("\xD6\xD0\xCE\xC4"));
    // Marks the title as coming from 8-bit storage, one of the conditions for re-decoding it.
    file->setLegacyText(QStringLiteral("title"), true);
    asRead(*file).setAlbum(QString());
    file->setLegacyText(QStringLiteral("album"), true);
    asRead(*file).setArtist(QStringLiteral("plain"));
    file->setLegacyText(QStringLiteral("artist"), true);
    // Stored as Unicode: never re-decoded.
    asRead(*file).setComposer(QString::fromLatin1("Zo\xEB Bj\xF6rk"));
    // From 8-bit storage, then edited: the user typed it.
    asRead(*file).setGenre(QString::fromLatin1("\xD6\xD0"));
    file->setLegacyText(QStringLiteral("genre"), true);
    // These three hold bytes that GBK could decode, yet must come through unchanged: the picture
    // value and the two kinds of custom tag are left out of the conversion.
    file->setValues(ZORValueChanges()
                        .set(QStringLiteral("AlbumImg"), QString::fromLatin1("\xD6\xD0"))
                        .set(QStringLiteral("X"), QString::fromLatin1("\xD6\xD0\xCE\xC4"), ZORValueChanges::Map::CustomTags)
                        .set(QStringLiteral("U"), QString::fromLatin1("\xD6\xD0"), ZORValueChanges::Map::URLCustomTags),
                    ZORAudioFile::Dirty::Keep);
    // Must come before the next genre assignment: the genre set after it counts as an edit, though
    // its key is still marked as legacy.
    file->dumpMediaAttribInfo();
    asRead(*file).setGenre(QString::fromLatin1("\xCE\xC4"));
    StatusRecorder recorder;

    file->convertToEncoding(QStringLiteral("GBK"));
    EXPECT_EQ(file->title(), QString::fromUtf8("中文"));
    // The mark goes with the conversion; a second run would otherwise take the new text for bytes
    // again.
    EXPECT_FALSE(file->isLegacyText(QStringLiteral("title"), file->title().value())) << "re-decoded once only";
    EXPECT_EQ(file->composer(), QString::fromLatin1("Zo\xEB Bj\xF6rk"));
    EXPECT_EQ(file->genre(), QString::fromLatin1("\xCE\xC4"));
    EXPECT_EQ(file->album(), QString());
    EXPECT_EQ(file->artist(), QStringLiteral("plain"));
    EXPECT_EQ(file->getter(QStringLiteral("AlbumImg")), QString::fromLatin1("\xD6\xD0"));
    EXPECT_EQ(file->dicCustomTags().value(QStringLiteral("X")), QString::fromLatin1("\xD6\xD0\xCE\xC4"));
    EXPECT_EQ(file->dicURLCustomTags().value(QStringLiteral("U")), QString::fromLatin1("\xD6\xD0"));
    EXPECT_FALSE(file->encodingChanged());
    EXPECT_FALSE(file->isDirty()) << "the dirty state is not recomputed here";
    recorder.drain();
    EXPECT_TRUE(recorder.objects.empty());
}

TEST(ZORIsoLatin1CString, Latin1ElseUtf8ElseNothing)
{
    // "é" fits into the single byte E9. "Ł" lies beyond Latin-1 and falls back to its two UTF-8
    // bytes.
    EXPECT_EQ(DQString::isoLatin1CString(QString::fromUtf8("é")), QByteArray("\xE9"));
    // Latin-1 keeps this at four bytes, where UTF-8 would need five.
    EXPECT_EQ(DQString::isoLatin1CString(QString::fromUtf8("\u00A9nam")), QByteArray("\xA9nam"));
    EXPECT_EQ(DQString::isoLatin1CString(QString::fromUtf8("Ł")), QByteArray("\xC5\x81"));
    // A lone surrogate can be written in neither encoding, which leaves an empty array, as a null
    // string does.
    EXPECT_EQ(DQString::isoLatin1CString(QString(QChar(0xD800))), QByteArray());
    EXPECT_EQ(DQString::isoLatin1CString(QString()), QByteArray());
}

} // namespace

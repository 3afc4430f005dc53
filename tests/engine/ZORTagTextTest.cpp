/*
 * Checks a text value that holds long text compactly when that saves room, and otherwise keeps it
 * as it is. The parameterized cases fix where the choice falls and that the exact text comes back
 * in either form. The last test follows a long lyric through an audio file's maps, where reading,
 * editing and change detection must work on the text and not on the form it is held in.
 */
#include "engine/ZORTagText.h"
#include "engine/ZORAudioFile.h"

#include "tests/common/AudioFileTestAccess.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Counted in UTF-16 units, as QString counts its size.
constexpr qsizetype From = ZORTagText::CompactFrom;
// One character of four UTF-8 bytes, but two units in a QString.
const QString Emoji = QString::fromUtf8("\xF0\x9F\x98\x80");

struct TextCase {
    const char* name;
    QString text;
    bool compact;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class ZORTagTextForms : public ::testing::TestWithParam<TextCase> {};

TEST_P(ZORTagTextForms, HoldsTheTextInTheSmallerFormAndGivesItBackExactly)
{
    const TextCase& c = GetParam();
    const ZORTagText value(c.text);
    EXPECT_EQ(value.isCompact(), c.compact);
    EXPECT_EQ(value.toString(), c.text);
    EXPECT_EQ(QString(value).size(), c.text.size());
    EXPECT_EQ(value.size(), c.text.size());
    EXPECT_EQ(value.isEmpty(), c.text.isEmpty());
    EXPECT_TRUE(value == c.text);
    EXPECT_TRUE(c.text == value);
    // A copy of the text made apart compares equal, held in the same form.
    const QString apart(c.text.constData(), c.text.size());
    EXPECT_TRUE(value == ZORTagText(apart));
    EXPECT_EQ(ZORTagText(apart).isCompact(), c.compact);
    if (c.compact) {
        // The compact form may cost at most 16 bytes beyond the UTF-8 text.
        EXPECT_LE(value.heldBytes(), c.text.toUtf8().size() + 16);
    }
}

// The emoji counts as two units: From - 2 letters and an emoji reach the threshold exactly, while
// From - 3 letters and an emoji end at From - 1 and stay plain. Length is not enough, though: the
// CJK text takes three bytes a character in UTF-8 against two in UTF-16.
INSTANTIATE_TEST_SUITE_P(
    Texts, ZORTagTextForms,
    ::testing::Values(
        TextCase{"Empty", QString(), false}, TextCase{"EmptyText", u""_s, false},
        TextCase{"OneShortOfTheThreshold", u"a"_s.repeated(From - 1), false},
        TextCase{"AtTheThreshold", u"a"_s.repeated(From), true},
        TextCase{"PastTheThreshold", u"a"_s.repeated(From + 1), true},
        TextCase{"AnEmojiReachingTheThreshold", u"a"_s.repeated(From - 2) + Emoji, true},
        TextCase{"AnEmojiEndingOneShort", u"a"_s.repeated(From - 3) + Emoji, false},
        TextCase{"AnEmojiAcrossTheThreshold", u"a"_s.repeated(From - 1) + Emoji, true},
        TextCase{"ALatinLyric",
                 (QString::fromUtf8("\xC3\x9Cn\xC3\xAF\x63ode line \xE2\x80\x99s ") + Emoji + u"\n"_s).repeated(100),
                 true},
        TextCase{"NulsWithin", u"a\0b"_s.repeated(From), true},
        // Three UTF-8 bytes a character: the UTF-16 form is the smaller.
        TextCase{"ALongCJKText", QString::fromUtf8("\xE5\xB1\xB1").repeated(4 * From), false},
        // Text without a UTF-8 form stays as it is.
        TextCase{"ALoneHighSurrogate", u"a"_s.repeated(From) + QChar(0xD800) + u"b"_s, false},
        TextCase{"ALoneHighSurrogateAtTheEnd", u"a"_s.repeated(From) + QChar(0xDBFF), false},
        TextCase{"ALoneLowSurrogate", QChar(0xDC00) + u"a"_s.repeated(From), false}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

TEST(ZORTagText, TextsThatDifferCompareUnequalInEitherForm)
{
    const QString longText = u"a"_s.repeated(From) + Emoji;
    QString changed = longText;
    changed[0] = u'b';
    EXPECT_FALSE(ZORTagText(longText) == ZORTagText(changed));
    EXPECT_FALSE(ZORTagText(longText) == changed);
    // The two sides are held in different forms here, one compact and one a unit short of the
    // threshold.
    EXPECT_FALSE(ZORTagText(longText) == longText.left(From - 1));
    EXPECT_FALSE(ZORTagText(longText.left(From - 1)) == ZORTagText(longText));
    EXPECT_FALSE(ZORTagText(u"a"_s) == u"b"_s);
    // A null text and an empty one count as equal.
    EXPECT_TRUE(ZORTagText() == ZORTagText(u""_s));
}

// The maps of a file hold a long lyric compactly; reading, comparing with the as-read value and
// writing it back see the text itself.
TEST(ZORTagText, AFileHoldsALongLyricCompactlyAndSeesItsTextEverywhere)
{
    const QString lyric = (QString::fromUtf8("Line \xE2\x80\x99 ") + Emoji + u"\n"_s).repeated(200);
    auto file = std::make_shared<ZORAudioFile>();
    asRead(*file).setLyric(lyric);
    file->dumpMediaAttribInfo();
    // Both the current values and the as-read values kept for comparison must hold the compact
    // form.
    EXPECT_TRUE(file->dicReadInfo().value(u"lyric"_s).isCompact());
    EXPECT_TRUE(file->dicOriginalReadInfo()->value(u"lyric"_s).isCompact());
    EXPECT_EQ(file->lyric(), lyric);
    EXPECT_EQ(file->getter(u"lyric"_s), lyric);
    EXPECT_EQ(file->originalGetter(u"lyric"_s), lyric);

    const QString edited = lyric + u"one more line"_s;
    EXPECT_TRUE(file->setter(u"lyric"_s, edited));
    EXPECT_EQ(file->lyric(), edited);
    EXPECT_TRUE(file->isDirty());
    EXPECT_TRUE(file->fieldChanged(u"lyric"_s));
    // The text read, typed again: no change left.
    EXPECT_TRUE(file->setter(u"lyric"_s, QString(lyric.constData(), lyric.size())));
    EXPECT_FALSE(file->isDirty());
    EXPECT_FALSE(file->fieldChanged(u"lyric"_s));
    // Setting the value that is already there reports no change, whereas the call above returned
    // true because it replaced the edited text.
    EXPECT_FALSE(file->setter(u"lyric"_s, lyric));
}

} // namespace

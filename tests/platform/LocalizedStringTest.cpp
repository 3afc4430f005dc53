/*
 * Checks text lookup, the choice of singular or plural by count, and the filling of placeholders,
 * including what comes back when a key or an argument is lacking.
 */
#include "platform/core/DQLocalizedString.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

TEST(LocalizedString, KnownKeyAnswersItsTextMissingKeyAnswersTheKey)
{
    // Key and text differ, which shows that the table answered and not the fallback that returns
    // the key.
    EXPECT_EQ(DQLocalizedString(u"Warnning!"_s), u"Warning!"_s);
    EXPECT_EQ(DQLocalizedString(u"no such key in the table"_s), u"no such key in the table"_s);
}

struct CountedText {
    const char* key;
    qint64 count;
    const char* text;
};

class LocalizedPlural : public ::testing::TestWithParam<CountedText> {};

TEST_P(LocalizedPlural, OneTakesTheSingularEveryOtherCountThePlural)
{
    EXPECT_EQ(DQLocalizedPlural(QString::fromLatin1(GetParam().key), GetParam().count), QString::fromUtf8(GetParam().text));
}

// Zero takes the plural. A key not in the table serves as its own pattern, so its %n still becomes
// the count: "no such key 3".
INSTANTIATE_TEST_SUITE_P(Table, LocalizedPlural,
                         ::testing::Values(CountedText{"FileCount", 1, "1 file"}, CountedText{"FileCount", 2, "2 files"},
                                           CountedText{"FileCount", 0, "0 files"},
                                           CountedText{"KeptNamesTip", 1, "1 file kept its name, as the pattern gives no text from its tags:"},
                                           CountedText{"LostFilesTip", 1, "\n1 file is missing:\n"},
                                           CountedText{"FileSaveDone", 14, "14 files saved."},
                                           CountedText{"no such key %n", 3, "no such key 3"}));

TEST(LocalizedString, FormatFillsEachPlaceholderOnceInTurn)
{
    // Text put in is not scanned again: the %@ inside "a%@" stays, and "b" goes to the pattern's
    // second placeholder.
    EXPECT_EQ(DQLocalizedFormat(u"Searching \"%@ %@\" on %@ ..."_s, {u"a%@"_s, u"b"_s, u"host"_s}),
              u"Searching \"a%@ b\" on host ..."_s);
    // Placeholders without an argument stay as they are, and spare arguments are dropped.
    EXPECT_EQ(DQLocalizedFormat(u"%@ and %@"_s, {u"one"_s}), u"one and %@"_s);
    EXPECT_EQ(DQLocalizedFormat(u"no placeholder"_s, {u"x"_s}), u"no placeholder"_s);
}

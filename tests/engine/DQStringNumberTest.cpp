/*
 * Pins how DQString reads numbers and flags out of free text: whitespace and a sign may lead,
 * reading stops at the first character that does not fit, and text without a number gives zero.
 * Each row of the first table goes through the 64-bit, 32-bit and flag readers, so their answers
 * can be compared on one text. The second table does the same for decimals.
 */
#include "engine/DQString.h"

#include <gtest/gtest.h>

namespace {

struct NumberCase {
    const char* text;
    qint64 longLong;
    qint32 integer;
    bool flag;
};

// GoogleTest finds this by the argument's namespace, so it has to stay beside the struct; failures
// then show the text instead of raw bytes.
void PrintTo(const NumberCase& c, std::ostream* os)
{
    *os << '"' << c.text << '"';
}

class DQStringNumberTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(DQStringNumberTest, ReadsTheLeadingNumberAndFlag)
{
    const NumberCase& c = GetParam();
    const QString text = QString::fromUtf8(c.text);
    EXPECT_EQ(DQString::longLongValue(text), c.longLong);
    EXPECT_EQ(DQString::intValue(text), c.integer);
    // The flag does not simply follow the number: "Yes" reads as 0 yet is true, and "00" is false.
    EXPECT_EQ(DQString::boolValue(text), c.flag);
}

// Numbers out of range stop at the limit of their type instead of wrapping: "-3000000000" fits 64
// bits but gives -2147483648 as 32. 9007199254740993 is 2^53 + 1, which a double cannot hold, so a
// detour through double would show.
INSTANTIATE_TEST_SUITE_P(
    Texts, DQStringNumberTest,
    ::testing::Values(NumberCase{"", 0, 0, false}, NumberCase{"abc", 0, 0, false},
                      NumberCase{"120 bpm", 120, 120, true}, NumberCase{" \n +42x", 42, 42, true},
                      NumberCase{"-7", -7, -7, true}, NumberCase{"-0", 0, 0, false},
                      NumberCase{"007", 7, 7, true}, NumberCase{"00", 0, 0, false},
                      NumberCase{"Yes", 0, 0, true}, NumberCase{"  true", 0, 0, true},
                      NumberCase{"no", 0, 0, false}, NumberCase{"-Y", 0, 0, true},
                      NumberCase{"9007199254740993", 9007199254740993LL, 2147483647, true},
                      NumberCase{"-3000000000", -3000000000LL, -2147483647 - 1, true},
                      NumberCase{"9223372036854775807", 9223372036854775807LL, 2147483647, true},
                      NumberCase{"99999999999999999999", 9223372036854775807LL, 2147483647, true},
                      NumberCase{"-9223372036854775808", -9223372036854775807LL - 1, -2147483647 - 1, true},
                      NumberCase{"-99999999999999999999", -9223372036854775807LL - 1, -2147483647 - 1, true}));

struct DecimalCase {
    const char* text;
    double value;
};

void PrintTo(const DecimalCase& c, std::ostream* os)
{
    *os << '"' << c.text << '"';
}

class DQStringDecimalTest : public ::testing::TestWithParam<DecimalCase> {};

TEST_P(DQStringDecimalTest, ReadsTheLeadingDecimal)
{
    EXPECT_DOUBLE_EQ(DQString::doubleValue(QString::fromUtf8(GetParam().text)), GetParam().value);
}

// An exponent counts only with digits, so "1e1" is 10 but "2e" is 2. A comma ends the number, and
// "nan" gives 0.
INSTANTIATE_TEST_SUITE_P(
    Texts, DQStringDecimalTest,
    ::testing::Values(DecimalCase{"", 0.0}, DecimalCase{"abc", 0.0}, DecimalCase{"1.5", 1.5},
                      DecimalCase{" -5", -5.0}, DecimalCase{"+0.01s", 0.01}, DecimalCase{"02.50x", 2.5},
                      DecimalCase{".5", 0.5}, DecimalCase{"-.", 0.0}, DecimalCase{"1e1", 10.0},
                      DecimalCase{"2e", 2.0}, DecimalCase{"1,5", 1.0}, DecimalCase{"nan", 0.0}));

} // namespace

/*
 * Pins down how text from tags is read as a number and as a flag. Both suites are tables of input
 * and expected result, run through one parameterised test each.
 */
#include "Editor/DQStringValue.h"

#include <gtest/gtest.h>

namespace {

struct IntCase {
    const char* text;
    qint32 value;
};

// Prints the text in quotes, so that empty input and leading blanks can be seen in a failure.
void PrintTo(const IntCase& c, std::ostream* os)
{
    *os << '"' << c.text << '"';
}

class IntValueTest : public ::testing::TestWithParam<IntCase> {};

TEST_P(IntValueTest, ReadsTheLeadingNumber)
{
    EXPECT_EQ(DQStringValue::intValue(QString::fromUtf8(GetParam().text)), GetParam().value);
}

// Leading blanks and one sign are accepted, and reading stops at the first character that is no
// digit, so "-3/4" gives -3. Without a leading number the result is 0, and values beyond 32 bits
// stop at the limits instead of wrapping.
INSTANTIATE_TEST_SUITE_P(Texts, IntValueTest,
                         ::testing::Values(IntCase{"12", 12}, IntCase{"  +7x", 7}, IntCase{"-3/4", -3},
                                           IntCase{"abc", 0}, IntCase{"", 0}, IntCase{"x7", 0},
                                           IntCase{"99999999999", 2147483647}, IntCase{"-99999999999", -2147483648}));

struct BoolCase {
    const char* text;
    bool value;
};

void PrintTo(const BoolCase& c, std::ostream* os)
{
    *os << '"' << c.text << '"';
}

class BoolValueTest : public ::testing::TestWithParam<BoolCase> {};

TEST_P(BoolValueTest, ReadsTheFlag)
{
    EXPECT_EQ(DQStringValue::boolValue(QString::fromUtf8(GetParam().text)), GetParam().value);
}

// Blanks, a sign and zeros are skipped before the deciding character: "  +007" is true through its
// 7, "0x1" is false because an x follows the zero.
INSTANTIATE_TEST_SUITE_P(Texts, BoolValueTest,
                         ::testing::Values(BoolCase{"1", true}, BoolCase{"yes", true}, BoolCase{"true", true},
                                           BoolCase{"  +007", true}, BoolCase{"0", false}, BoolCase{"-0", false},
                                           BoolCase{"", false}, BoolCase{"0x1", false}, BoolCase{"no", false}));

} // namespace

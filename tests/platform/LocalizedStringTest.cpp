#include "platform/core/DQLocalizedString.h"

#include <gtest/gtest.h>

TEST(LocalizedString, KnownKeyAnswersItsTextMissingKeyAnswersTheKey)
{
    EXPECT_EQ(DQLocalizedString("Warnning!"), "Warning!");
    EXPECT_EQ(DQLocalizedString("no such key in the table"), "no such key in the table");
}

TEST(LocalizedString, FormatFillsEachPlaceholderOnceInTurn)
{
    EXPECT_EQ(DQLocalizedFormat("Searching \"%@ %@\" on %@ ...", {"a%@", "b", "host"}), "Searching \"a%@ b\" on host ...");
    EXPECT_EQ(DQLocalizedFormat("%@ and %@", {"one"}), "one and %@");
    EXPECT_EQ(DQLocalizedFormat("no placeholder", {"x"}), "no placeholder");
}

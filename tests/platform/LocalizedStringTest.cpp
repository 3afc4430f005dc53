#include "platform/core/DQLocalizedString.h"

#include <gtest/gtest.h>

TEST(LocalizedString, KnownKeyAnswersItsTextMissingKeyAnswersTheKey)
{
    EXPECT_EQ(DQLocalizedString("Warnning!"), "Warning!");
    EXPECT_EQ(DQLocalizedString("no such key in the table"), "no such key in the table");
}

#include "platform/core/DQLog.h"

#include <gtest/gtest.h>

TEST(DQLog, DebugLinesNeedTheDebugVariable)
{
    EXPECT_FALSE(DQLogWantsDebug(QByteArray()));
    EXPECT_FALSE(DQLogWantsDebug("0"));
    EXPECT_TRUE(DQLogWantsDebug("1"));
    EXPECT_TRUE(DQLogWantsDebug("yes"));
    // The tests' own start sets the variable, so the category speaks here; warnings always do.
    EXPECT_TRUE(DQLog().isDebugEnabled());
    EXPECT_TRUE(DQLog().isWarningEnabled());
}

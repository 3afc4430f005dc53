/*
 * Checks how text is read again in the encoding chosen with setGEncoding, a process-wide setting
 * that the fixture's destructor puts back to UTF-8 for the tests that follow.
 */
#include "app/ZORExtension.h"

#include <gtest/gtest.h>

namespace {

class EncodingTest : public ::testing::Test {
protected:
    ~EncodingTest() override { setGEncoding(QStringLiteral("UTF-8")); }
};

TEST_F(EncodingTest, ReDecodesLatinOneTextInTheChosenEncoding)
{
    EXPECT_EQ(ZORExtension::convertStringToGEncoding(std::nullopt), "");
    EXPECT_EQ(ZORExtension::convertStringToGEncoding(QStringLiteral("Plain")), "Plain");
    // One Latin-1 byte is no UTF-8: the text stays.
    EXPECT_EQ(ZORExtension::convertStringToGEncoding(QString::fromLatin1("Caf\xE9")), QString::fromLatin1("Caf\xE9"));
    setGEncoding(QStringLiteral("GBK"));
    // GBK reads the bytes C4 E3 and BA C3 as one character each; text that is already Chinese
    // comes back unchanged.
    EXPECT_EQ(ZORExtension::convertStringToGEncoding(QString::fromLatin1("\xC4\xE3\xBA\xC3")), QString::fromUtf8("你好"));
    EXPECT_EQ(ZORExtension::convertStringToGEncoding(QString::fromUtf8("你好")), QString::fromUtf8("你好"));
}

} // namespace

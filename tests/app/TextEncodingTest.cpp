/*
 * Tests how text that was read as Latin-1 is decoded again in the encoding the user chose, and how
 * the table of encodings is built and grouped for a menu. The conversion depends on a global
 * setting, so the fixture puts UTF-8 back after each test. When decoding fails or yields nothing,
 * the original text must come back unchanged.
 */
#include "app/core/DQTextEncodings.h"
#include "app/core/ZORExtension.h"

#include "tests/common/LogCapture.h"

#include <gtest/gtest.h>

#include <QStringDecoder>

using namespace Qt::Literals::StringLiterals;

namespace {

class ConvertStringToGEncodingTest : public ::testing::Test {
protected:
    // The chosen encoding is global and would otherwise leak into the tests that follow; a
    // destructor also runs after a failed assertion.
    ~ConvertStringToGEncodingTest() override { setGEncoding(QStringLiteral("UTF-8")); }
    // Makes one character of each byte, which is how wrongly read tag text looks.
    static QString latin1(const char* bytes) { return QString::fromLatin1(bytes); }
};

TEST_F(ConvertStringToGEncodingTest, UTF8ChoiceRepairsOnlyValidSequences)
{
    EXPECT_EQ(ZORExtension::convertStringToGEncoding(std::nullopt), QString());
    EXPECT_EQ(ZORExtension::convertStringToGEncoding(QString()), QString());
    EXPECT_EQ(ZORExtension::convertStringToGEncoding(QStringLiteral("Tag")), QStringLiteral("Tag"));
    // C3 A9 is "é" in UTF-8 but two characters in Latin-1. A lone E9 opens a longer sequence that
    // never comes, so below it is kept as it is and logged.
    EXPECT_EQ(ZORExtension::convertStringToGEncoding(latin1("Caf\xC3\xA9")), QString::fromUtf8("Café"));
    LogCapture log;
    EXPECT_EQ(ZORExtension::convertStringToGEncoding(latin1("Caf\xE9")), latin1("Caf\xE9"));
    EXPECT_TRUE(log.contains(QStringLiteral("encode error:can't getCString with gEncoding:") + latin1("Caf\xE9")));
}

TEST_F(ConvertStringToGEncodingTest, AFailedDecodeIsWrittenOnceNotOnEveryRepaint)
{
    LogCapture log;
    // Uses a text of its own, so a message already written for the text of the test above cannot
    // disturb the count of one.
    for (int paint = 0; paint < 50; ++paint)
        EXPECT_EQ(ZORExtension::convertStringToGEncoding(latin1("Repaint \xE9")), latin1("Repaint \xE9"));
    EXPECT_EQ(log.lines().count(QStringLiteral("encode error:can't getCString with gEncoding:") + latin1("Repaint \xE9")), 1);
}

TEST_F(ConvertStringToGEncodingTest, ChosenEncodingReDecodesLatinOneText)
{
    setGEncoding(gEncodingTable().value(QStringLiteral("Simplified Chinese (GB 2312)")).codecName);
    // In GB 2312 the bytes D6 D0 are "中" and CE C4 are "文".
    EXPECT_EQ(ZORExtension::convertStringToGEncoding(latin1("\xD6\xD0\xCE\xC4")), QString::fromUtf8("中文"));
    // These characters have no Latin-1 byte to go back to, so text that is already right passes
    // through untouched.
    EXPECT_EQ(ZORExtension::convertStringToGEncoding(QString::fromUtf8("中文")), QString::fromUtf8("中文"));
    // Bytes after a zero byte are not read.
    EXPECT_EQ(ZORExtension::convertStringToGEncoding(QString::fromLatin1("\xD6\xD0\0\xCE\xC4", 5)), QString::fromUtf8("中"));
}

TEST_F(ConvertStringToGEncodingTest, EmptyDecodingKeepsTheText)
{
    setGEncoding(gEncodingTable().value(QStringLiteral("Japanese (ISO 2022-JP)")).codecName);
    // This sequence merely switches ISO 2022-JP to ASCII and stands for no character, so it
    // decodes to an empty string. Showing that would make the text vanish.
    const QString escape = latin1("\x1B(B");
    EXPECT_EQ(ZORExtension::convertStringToGEncoding(escape), escape);
}

TEST(EncodingTableTest, OffersOnlyDecodableEncodingsWithUTF8AsDefault)
{
    EXPECT_EQ(gDefaultEncodingName(), QStringLiteral("Unicode (UTF-8)"));
    EXPECT_GE(gEncodingTable().size(), 70);
    for (const DQTextEncoding& encoding : gEncodingTable())
        EXPECT_TRUE(QStringDecoder(encoding.codecName.toLatin1().constData()).isValid()) << encoding.name.toStdString();
    EXPECT_EQ(gEncodingTable().value(QStringLiteral("Cyrillic (Windows)")).codecName, QStringLiteral("windows-1251"));
}

TEST(EncodingTableTest, GroupsByWordInFixedOrder)
{
    const QList<DQEncodingGroup> groups = groupEncodingNames(gEncodingTable().keys());
    ASSERT_EQ(groups.size(), 5);
    QStringList titles;
    for (const DQEncodingGroup& group : groups)
        titles << group.title;
    EXPECT_EQ(titles, (QStringList{u"Unicode"_s, u"Chinese"_s, u"Japanese"_s, u"Western"_s, u"Others"_s}));
    EXPECT_EQ(groups[0].names.last(), QStringLiteral("Unicode (UTF-8)"));
    EXPECT_EQ(groups[0].names.at(groups[0].names.size() - 2), QStringLiteral("Unicode (UTF-7)"));
    EXPECT_TRUE(groups[1].names.contains(QStringLiteral("Traditional Chinese (Big 5)")));
    EXPECT_TRUE(groups[4].names.contains(QStringLiteral("Korean (EUC)")));
    // "Others" takes the names that matched no other group, so a Western name must not appear
    // there as well.
    EXPECT_FALSE(groups[4].names.contains(QStringLiteral("Western (ASCII)")));
}

TEST(EncodingTableTest, NameWithTwoWordsJoinsBothGroupsAndEmptyGroupsStay)
{
    // Words match regardless of case, so this name joins groups 0 and 3. The other two match
    // nothing and land in "Others" sorted, "A" before "b".
    const QList<DQEncodingGroup> groups = groupEncodingNames({u"western unicode"_s, u"b"_s, u"A"_s});
    EXPECT_EQ(groups[0].names, QStringList{u"western unicode"_s});
    EXPECT_EQ(groups[3].names, QStringList{u"western unicode"_s});
    EXPECT_TRUE(groups[1].names.isEmpty());
    EXPECT_EQ(groups[4].names, (QStringList{u"A"_s, u"b"_s}));
}

} // namespace

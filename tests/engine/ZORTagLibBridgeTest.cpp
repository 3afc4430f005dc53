#include "engine/ZORTagLibBridge.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

TagLib::StringList tagLibList(const QStringList& values)
{
    TagLib::StringList list;
    for (const QString& value : values)
        list.append(TagLib::String(value.toStdString(), TagLib::String::UTF8));
    return list;
}

struct Joining {
    const char* name;
    QStringList values;
    QString joined;
};

void PrintTo(const Joining& joining, std::ostream* os)
{
    *os << joining.name;
}

class TagLibBridgeJoin : public ::testing::TestWithParam<Joining> {};

TEST_P(TagLibBridgeJoin, JoinsTheValuesWithABlank)
{
    EXPECT_EQ(ZORTagLibBridge::joinedText(tagLibList(GetParam().values)).toStdString(), GetParam().joined.toStdString());
}

INSTANTIATE_TEST_SUITE_P(Lists, TagLibBridgeJoin,
                         ::testing::Values(Joining{"None", {}, ""}, Joining{"One", {"alone"}, "alone"},
                                           Joining{"Three", {"a", "b c", "d"}, "a b c d"},
                                           Joining{"EmptyOnes", {"", "x", ""}, " x "},
                                           Joining{"BeyondTheBasicPlane", {"\U0001F3B5 one", "two"}, "\U0001F3B5 one two"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A long text goes through the reused buffer without leaving it behind, and the texts after
// it cross whole.
TEST(TagLibBridgeText, TextsOfAnyLengthCrossWhole)
{
    const QString texts[] = {QString(300000, QChar(u'é')), QStringLiteral("short"), QString(70000, QChar(u'x')),
                             QStringLiteral("\U0001F3B5"), QString()};
    for (const QString& text : texts) {
        const TagLib::String crossed = ZORTagLibBridge::toTagLib(text);
        EXPECT_EQ(ZORTagLibBridge::toQString(crossed), text) << text.size();
    }
}

} // namespace

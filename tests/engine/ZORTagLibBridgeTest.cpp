/*
 * Checks that text survives the crossing between Qt and TagLib strings, and that a list of values
 * is joined into one text with blanks. The joining cases build a TagLib list from Qt strings
 * without the bridge, so that a fault in its own conversion cannot hide there.
 */
#include "engine/ZORTagLibBridge.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace Qt::Literals::StringLiterals;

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

// Empty values keep their separators: "", "x" and "" join to " x ", while an empty list gives an
// empty text.
INSTANTIATE_TEST_SUITE_P(
    Lists, TagLibBridgeJoin,
    ::testing::Values(Joining{"None", {}, u""_s}, Joining{"One", {u"alone"_s}, u"alone"_s},
                      Joining{"Three", {u"a"_s, u"b c"_s, u"d"_s}, u"a b c d"_s},
                      Joining{"EmptyOnes", {u""_s, u"x"_s, u""_s}, u" x "_s},
                      Joining{"BeyondTheBasicPlane", {u"\U0001F3B5 one"_s, u"two"_s}, u"\U0001F3B5 one two"_s}),
    [](const auto& info) { return std::string(info.param.name); });

// A long text goes through the reused buffer without leaving it behind, and the texts after
// it cross whole.
TEST(TagLibBridgeText, TextsOfAnyLengthCrossWhole)
{
    // Short texts follow long ones, so leftovers of a longer text would show in the comparison.
    // The last text is a null QString, which compares equal to an empty one.
    const QString texts[] = {QString(300000, QChar(u'é')), QStringLiteral("short"), QString(70000, QChar(u'x')),
                             QStringLiteral("\U0001F3B5"), QString()};
    for (const QString& text : texts) {
        const TagLib::String crossed = ZORTagLibBridge::toTagLib(text);
        EXPECT_EQ(ZORTagLibBridge::toQString(crossed), text) << text.size();
    }
}

} // namespace

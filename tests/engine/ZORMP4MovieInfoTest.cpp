/*
 * Checks that film credits survive the trip between property list XML and a movie info object, in
 * both directions, and that they can be taken from an M4A audio file. Parser input is put together
 * from literal strings, and rendered output is read by a plain DOM walk, so a mistake shared by
 * the parser and the renderer still shows. Two tests also put bounds on hostile input, by nesting
 * depth and by entity expansion. The tests share no state and can run in any order.
 */
#include "engine/ZORMP4MovieInfo.h"

#include "engine/ZORM4AAudioFile.h"
#include "engine/save/ZORNestingLimit.h"
#include "tests/common/AudioFileTestAccess.h"

#include <gtest/gtest.h>

#include <QDomDocument>
#include <QElapsedTimer>

namespace {

// The body goes in as it is, without escaping, so callers pass well-formed key and value elements.
QString plist(const QString& dictBody)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                          "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                          "<plist version=\"1.0\"><dict>%1</dict></plist>")
        .arg(dictBody);
}

// Each name gets a dict of its own, and an empty list gives an empty array. Names are not escaped,
// so markup characters in one would become part of the XML.
QString names(const QStringList& list)
{
    QString body;
    for (const QString& name : list)
        body += QStringLiteral("<dict><key>name</key><string>%1</string></dict>").arg(name);
    return QStringLiteral("<array>%1</array>").arg(body);
}

// The rendered dict as (key, names or string) pairs, read with a plain DOM walk.
QList<QPair<QString, QStringList>> entries(const QString& xml)
{
    QDomDocument document;
    // EXPECT rather than ASSERT, since ASSERT needs a function returning void. After a failure the
    // walk goes on over null elements and gives an empty list.
    EXPECT_TRUE(document.setContent(xml));
    QList<QPair<QString, QStringList>> result;
    const QDomElement dict = document.documentElement().firstChildElement(QStringLiteral("dict"));
    for (QDomElement key = dict.firstChildElement(QStringLiteral("key")); !key.isNull();
         key = key.nextSiblingElement(QStringLiteral("key"))) {
        // The value is the next element of whatever tag, while the loop steps from key to key and
        // so passes over the values.
        const QDomElement value = key.nextSiblingElement();
        QStringList values;
        if (value.tagName() == QLatin1String("string")) {
            values.append(value.text());
        } else {
            // An empty array leaves the list of values empty, but its key still gets a pair in the
            // result.
            for (QDomElement entry = value.firstChildElement(QStringLiteral("dict")); !entry.isNull();
                 entry = entry.nextSiblingElement(QStringLiteral("dict"))) {
                EXPECT_EQ(entry.firstChildElement(QStringLiteral("key")).text(), QStringLiteral("name"));
                values.append(entry.firstChildElement(QStringLiteral("string")).text());
            }
        }
        result.append({key.text(), values});
    }
    return result;
}

TEST(ZORMP4MovieInfoTest, ParsesListsAndStudio)
{
    const auto info = ZORMP4MovieInfo::movieInfoFromXMLString(
        plist(QStringLiteral("<key>cast</key>") + names({QStringLiteral("A"), QStringLiteral("B")})
              + QStringLiteral("<key>studio</key><string>S</string><key>other</key><string>x</string>")));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->cast(), QStringLiteral("A, B"));
    EXPECT_EQ(info->studio(), QStringLiteral("S"));
    // A key missing from the list leaves its field unset, which differs from an empty string.
    EXPECT_FALSE(info->directors());
    EXPECT_FALSE(info->producers());
}

TEST(ZORMP4MovieInfoTest, EveryKeyOfAListEntryCounts)
{
    // The id value counts as well as the name value, so one entry with two strings reads "A, 7".
    const auto info = ZORMP4MovieInfo::movieInfoFromXMLString(plist(QStringLiteral(
        "<key>producers</key><array><dict><key>name</key><string>A</string><key>id</key><string>7</string></dict></array>")));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->producers(), QStringLiteral("A, 7"));
}

TEST(ZORMP4MovieInfoTest, TheLaterOfTwoKeysWins)
{
    const auto info = ZORMP4MovieInfo::movieInfoFromXMLString(
        plist(QStringLiteral("<key>studio</key><string>First</string><key>studio</key><string>Second</string>")));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->studio(), QStringLiteral("Second"));
}

TEST(ZORMP4MovieInfoTest, TextThatIsNotXmlGivesNothing)
{
    // Three ways to fail: a stray bracket, a null string with no root element, and a dict still
    // open when the plist closes.
    EXPECT_FALSE(ZORMP4MovieInfo::movieInfoFromXMLString(QStringLiteral("not xml <")));
    EXPECT_FALSE(ZORMP4MovieInfo::movieInfoFromXMLString(QString()));
    EXPECT_FALSE(ZORMP4MovieInfo::movieInfoFromXMLString(QStringLiteral("<plist><dict></plist>")));
}

// A property list inside that many levels of other elements.
QString nestedPlist(int levels)
{
    // Opening and closing tags are repeated equally often, so the XML stays well formed and depth
    // alone decides whether it is read.
    return QStringLiteral("<x>").repeated(levels)
        + QStringLiteral("<plist version=\"1.0\"><dict><key>studio</key><string>Deep</string></dict></plist>")
        + QStringLiteral("</x>").repeated(levels);
}

TEST(ZORMP4MovieInfoTest, NestingDeeperThanAnyRealListGivesNothingAtOnce)
{
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(ZORMP4MovieInfo::movieInfoFromXMLString(nestedPlist(200000)));
    // In milliseconds: the refusal must come without working through all 200000 levels at length.
    EXPECT_LT(timer.elapsed(), 1000);
    // The list, its dict and the dict's keys are three levels more.
    EXPECT_FALSE(ZORMP4MovieInfo::movieInfoFromXMLString(nestedPlist(ZORNestingLimit::MaxDepth - 2)));
    // With MaxDepth - 3 wrappers the plist is at MaxDepth - 2, its dict at MaxDepth - 1 and the
    // keys at MaxDepth exactly, which is still read. One wrapper more is refused.
    const auto info = ZORMP4MovieInfo::movieInfoFromXMLString(nestedPlist(ZORNestingLimit::MaxDepth - 3));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->studio(), QStringLiteral("Deep"));
}

TEST(ZORMP4MovieInfoTest, APlistWithoutCreditsLeavesEverythingUnset)
{
    // Well-formed XML without a dict still gives an info object, unlike text that does not parse.
    const auto info = ZORMP4MovieInfo::movieInfoFromXMLString(QStringLiteral("<plist version=\"1.0\"><array/></plist>"));
    ASSERT_TRUE(info);
    // These are optionals, so a field set to an empty string would fail here too.
    for (const auto& value : {info->studio(), info->cast(), info->directors(), info->codirectors(), info->screenwriters(),
                              info->producers()})
        EXPECT_FALSE(value);
}

TEST(ZORMP4MovieInfoTest, NoEntityOfTheFileIsFetchedOrExpandedWithoutBound)
{
    const QString external = QStringLiteral(
        "<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY secret SYSTEM \"file:///etc/hostname\">]>"
        "<plist><dict><key>studio</key><string>&secret;</string></dict></plist>");
    const auto info = ZORMP4MovieInfo::movieInfoFromXMLString(external);
    // Giving no info and giving an empty studio both pass; text from the named file does not.
    EXPECT_TRUE(!info || info->studio().value_or(QString()).isEmpty());

    QString laughs = QStringLiteral("<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY a0 \"lol\">");
    // Each entity holds the one before it ten times: a0 is 3 characters, a1 is 30, and a11 would
    // be 3 * 10^11.
    for (int i = 1; i < 12; ++i)
        laughs += QStringLiteral("<!ENTITY a%1 \"&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;\">").arg(i).arg(i - 1);
    laughs += QStringLiteral("]><plist><dict><key>studio</key><string>&a11;</string></dict></plist>");
    QElapsedTimer timer;
    timer.start();
    const auto bomb = ZORMP4MovieInfo::movieInfoFromXMLString(laughs);
    EXPECT_LT(timer.elapsed(), 5000);
    // Refusing the document or cutting the text short are both accepted.
    EXPECT_TRUE(!bomb || bomb->studio().value_or(QString()).size() < 1000000);
}

TEST(ZORMP4MovieInfoTest, RendersInFixedOrderWithTrimmedNames)
{
    ZORMP4MovieInfo info;
    // The setters run in another order than the expected output, so the order cannot come from the
    // calls.
    info.setStudio(QStringLiteral(" Studio "));
    info.setScreenwriters(QStringLiteral("W"));
    // Names are split at commas, trimmed, and dropped when blank, which leaves A and B.
    info.setCast(QStringLiteral(" A ,, B "));
    // A comma inside a name splits it as well, so this becomes two producers.
    info.setProducers(QStringLiteral("Smith, John"));
    // A null string leaves the key out of the output.
    info.setDirectors(QString());
    const QString xml = info.outputXml();
    EXPECT_TRUE(xml.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                            "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<plist version=\"1.0\">")));
    const QList<QPair<QString, QStringList>> expected{
        {QStringLiteral("cast"), {QStringLiteral("A"), QStringLiteral("B")}},
        {QStringLiteral("producers"), {QStringLiteral("Smith"), QStringLiteral("John")}},
        {QStringLiteral("screenwriters"), {QStringLiteral("W")}},
        {QStringLiteral("studio"), {QStringLiteral(" Studio ")}},
    };
    // Lists compare in order, so this checks the sequence of keys too. The studio keeps its outer
    // spaces, as it is not a list.
    EXPECT_EQ(entries(xml), expected);
}

TEST(ZORMP4MovieInfoTest, AListOfBlanksRendersAnEmptyArrayAndNothingRendersAnEmptyDict)
{
    ZORMP4MovieInfo info;
    // The field is set though no name remains, so its key is written with an empty array.
    info.setCast(QStringLiteral(" , "));
    EXPECT_EQ(entries(info.outputXml()), (QList<QPair<QString, QStringList>>{{QStringLiteral("cast"), {}}}));
    const QString empty = ZORMP4MovieInfo().outputXml();
    EXPECT_TRUE(entries(empty).isEmpty());
    EXPECT_TRUE(ZORMP4MovieInfo::movieInfoFromXMLString(empty));
}

TEST(ZORMP4MovieInfoTest, MarkupInNamesIsEscapedAndReadBack)
{
    ZORMP4MovieInfo info;
    info.setCast(QStringLiteral("A & B, <C>"));
    const QString xml = info.outputXml();
    // Looks at the raw text, since a DOM read would undo the escaping.
    EXPECT_TRUE(xml.contains(QStringLiteral("A &amp; B")));
    const auto parsed = ZORMP4MovieInfo::movieInfoFromXMLString(xml);
    ASSERT_TRUE(parsed);
    // The two names were written as separate entries and are joined again with a comma and a
    // space.
    EXPECT_EQ(parsed->cast(), QStringLiteral("A & B, <C>"));
}

TEST(ZORMP4MovieInfoTest, CreditsComeOnlyFromMP4Files)
{
    ZORM4AAudioFile file;
    asRead(file).setScreenwriters(QStringLiteral("W"));
    asRead(file).setStudio(QStringLiteral("S"));
    const auto info = ZORMP4MovieInfo::movieInfoFromM4AAudio(&file);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->screenwriters(), QStringLiteral("W"));
    EXPECT_EQ(info->studio(), QStringLiteral("S"));
    EXPECT_FALSE(info->cast());
    EXPECT_EQ(entries(info->outputXml()),
              (QList<QPair<QString, QStringList>>{{QStringLiteral("screenwriters"), {QStringLiteral("W")}},
                                                  {QStringLiteral("studio"), {QStringLiteral("S")}}}));
    // A plain audio file object gives nothing at all, rather than an info with every field unset.
    ZORAudioFile other;
    EXPECT_FALSE(ZORMP4MovieInfo::movieInfoFromM4AAudio(&other));
}

} // namespace

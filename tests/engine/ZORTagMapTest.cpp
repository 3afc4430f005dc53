/*
 * Checks the engine's tag map, which gives the native name of a tag key in each tag family, the
 * display names and the order of the keys. The golden tests parse a separate transcription and
 * compare it with the engine cell by cell; the parameterized tests pin table sizes, odd spellings
 * and unknown families by hand. Tests that replace the cached keys or names do so on a map of
 * their own, because the shared map is also read by other tests. The last test checks which calls
 * other threads may make.
 */
#include "engine/ZORTagMap.h"

#include <gtest/gtest.h>

#include <thread>

#include <QFile>
#include <QMap>
#include <QStringList>
#include <QTextStream>

using namespace Qt::Literals::StringLiterals;

namespace {

// The tag map as transcribed into TagMapGolden.txt, apart from the engine's own table.
struct Golden {
    // Tag type, then tag key, then native name. QMap sorts its keys, so the key lists compare
    // without regard to the order of lines in the text file.
    QMap<qint64, QMap<QString, QString>> families;
    QStringList orderedKeys;
    QMap<QString, QString> displayNames;
};

// The quotes keep blanks at the ends of a cell visible: "xid " in quotes has six characters, and
// the middle four, with the trailing blank, are returned.
QString unquote(const QString& cell)
{
    EXPECT_TRUE(cell.size() >= 2 && cell.startsWith(QLatin1Char('"')) && cell.endsWith(QLatin1Char('"'))) << cell.toStdString();
    return cell.mid(1, cell.size() - 2);
}

Golden loadGolden()
{
    Golden golden;
    QFile file(QStringLiteral(ORRELBY_ENGINE_TESTS_DIR "/TagMapGolden.txt"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // A line is either the word name, a position, a key and a quoted display name, or a tag
        // type, a key and a quoted native name, parted by tabs.
        const QStringList cells = line.split(QLatin1Char('\t'));
        if (cells.first() == QLatin1String("name")) {
            EXPECT_EQ(cells.size(), 4);
            // Positions count from 1, so with two keys read so far the next line must say 3. A
            // missing or swapped line shows here.
            EXPECT_EQ(cells[1].toInt(), golden.orderedKeys.size() + 1) << "positions run in order";
            golden.orderedKeys.append(cells[2]);
            golden.displayNames.insert(cells[2], unquote(cells[3]));
        } else {
            EXPECT_EQ(cells.size(), 3);
            golden.families[cells[0].toLongLong()].insert(cells[1], unquote(cells[2]));
        }
    }
    return golden;
}

TEST(ZORTagMapGolden, EveryFamilyCellMatchesTheTranscription)
{
    const Golden golden = loadGolden();
    // Family 1 has an empty table and so no cells in the transcription, which leaves six of the
    // seven families.
    ASSERT_EQ(golden.families.size(), 6);
    int cells = 0;
    for (auto it = golden.families.cbegin(); it != golden.families.cend(); ++it) {
        const ZORTagMap::TagMapDic* dic = ZORTagMap::getTagMapDicWithTagType(it.key());
        ASSERT_NE(dic, nullptr) << it.key();
        // Comparing the key lists finds entries that only the engine has; the loop below walks the
        // transcription and would pass over them.
        EXPECT_EQ(dic->keys(), it.value().keys()) << "family " << it.key();
        for (auto cell = it.value().cbegin(); cell != it.value().cend(); ++cell, ++cells)
            EXPECT_EQ(dic->value(cell.key()), cell.value()) << "family " << it.key() << " key " << cell.key().toStdString();
    }
    // The sum of the family sizes listed further down: 55 + 54 + 81 + 54 + 54 + 55. A table that
    // gains or loses an entry needs the transcription, this total and its family size changed
    // together.
    EXPECT_EQ(cells, 353);
}

TEST(ZORTagMapGolden, OrderedKeysAndDisplayNamesMatchTheTranscription)
{
    const Golden golden = loadGolden();
    ZORTagMap map;
    EXPECT_EQ(map.getOrderedTagKeys(), golden.orderedKeys);
    ASSERT_EQ(golden.orderedKeys.size(), 86);
    for (const QString& key : golden.orderedKeys)
        EXPECT_EQ(map.getTagNameWithKey(key), std::optional<QString>(golden.displayNames.value(key))) << key.toStdString();
}

struct FamilySize {
    qint64 tagType;
    qsizetype entries;
};

void PrintTo(const FamilySize& c, std::ostream* os)
{
    *os << c.tagType;
}

class ZORTagMapFamilies : public ::testing::TestWithParam<FamilySize> {};

TEST_P(ZORTagMapFamilies, HasItsNumberOfEntries)
{
    const ZORTagMap::TagMapDic* dic = ZORTagMap::getTagMapDicWithTagType(GetParam().tagType);
    ASSERT_NE(dic, nullptr);
    EXPECT_EQ(dic->size(), GetParam().entries);
}

// Family 1 is known but empty: it must answer with a table of no entries, not with nullptr.
INSTANTIATE_TEST_SUITE_P(AllFamilies, ZORTagMapFamilies,
                         ::testing::Values(FamilySize{1, 0}, FamilySize{2, 55}, FamilySize{4, 54}, FamilySize{8, 81},
                                           FamilySize{16, 54}, FamilySize{32, 54}, FamilySize{64, 55}));

class ZORTagMapUnknownFamily : public ::testing::TestWithParam<qint64> {};

TEST_P(ZORTagMapUnknownFamily, HasNoTable)
{
    EXPECT_EQ(ZORTagMap::getTagMapDicWithTagType(GetParam()), nullptr);
}

// A combination such as 3 (1 and 2) or 6 (2 and 4) gets no merged table, and neither does zero, a
// negative value or the bit after the last family.
INSTANTIATE_TEST_SUITE_P(NotASingleFamilyBit, ZORTagMapUnknownFamily, ::testing::Values(0, 3, 6, 128, -2));

struct NativeName {
    qint64 tagType;
    const char* key;
    const char* expected; // nullptr: the family has no entry for the key
};

void PrintTo(const NativeName& c, std::ostream* os)
{
    *os << c.tagType << ' ' << c.key;
}

class ZORTagMapNativeNames : public ::testing::TestWithParam<NativeName> {};

TEST_P(ZORTagMapNativeNames, KeepTheOnDiskSpelling)
{
    const ZORTagMap::TagMapDic* dic = ZORTagMap::getTagMapDicWithTagType(GetParam().tagType);
    ASSERT_NE(dic, nullptr);
    const QString key = QString::fromUtf8(GetParam().key);
    // Absence is checked with contains, because value() gives an empty string for a missing key as
    // well.
    if (!GetParam().expected) {
        EXPECT_FALSE(dic->contains(key));
        return;
    }
    ASSERT_TRUE(dic->contains(key));
    EXPECT_EQ(dic->value(key), QString::fromUtf8(GetParam().expected));
}

// These names are expected exactly as spelled, including the trailing blank of "xid " and
// "WM/PodcastCategoy"; tidying one in the table fails here. The same key may differ by family:
// catalog is LABELNO in 4 and 16 but CATALOGNUMBER in 32.
INSTANTIATE_TEST_SUITE_P(
    OddSpellings, ZORTagMapNativeNames,
    ::testing::Values(NativeName{8, "tvXID", "xid "}, NativeName{8, "title", "\u00A9nam"},
                      NativeName{16, "composer", "COMPOSER"}, NativeName{64, "podcastCategory", "WM/PodcastCategoy"},
                      NativeName{64, "podcastURL", "WM/PodCastURL"}, NativeName{4, "catalog", "LABELNO"},
                      NativeName{16, "catalog", "LABELNO"}, NativeName{32, "catalog", "CATALOGNUMBER"},
                      NativeName{2, "catalog", "TXXX:CATALOGNUMBER"}, NativeName{2, "dj_mixer", "TIPL:DJ-MIX"},
                      NativeName{2, "TIPL", "TIPL"}, NativeName{64, "TIPL", "WM/TIPL"},
                      NativeName{8, "movieInfo", "----:com.apple.iTunes:iTunMOVI"}, NativeName{8, "cast", nullptr},
                      NativeName{8, "screenwriters", nullptr}, NativeName{2, "URL", nullptr},
                      NativeName{4, "TIPL", nullptr}));

TEST(ZORTagMap, MP4NamesWithTheCopyrightSignAreFourLatin1Characters)
{
    const QString name = ZORTagMap::getTagMapDicWithTagType(ZORTagTypeMP4)->value(QStringLiteral("title"));
    // An MP4 atom name is four bytes long, so the sign must be the single character 0xA9. Its
    // UTF-8 bytes taken as Latin-1 would make the name five characters long.
    ASSERT_EQ(name.size(), 4);
    EXPECT_EQ(name.at(0).unicode(), 0xA9);
    EXPECT_EQ(name.toLatin1(), QByteArray("\xA9nam"));
}

TEST(ZORTagMap, SharedMapIsOneInstance)
{
    EXPECT_EQ(&ZORTagMap::sharedMap(), &ZORTagMap::sharedMap());
}

TEST(ZORTagMap, OrderedKeysStartWithArtworkAndAreBuiltOnce)
{
    ZORTagMap map;
    const QStringList& keys = map.getOrderedTagKeys();
    ASSERT_EQ(keys.size(), 86);
    EXPECT_EQ(keys.mid(0, 6),
              (QStringList{u"AlbumImg"_s, u"title"_s, u"artist"_s, u"albumArtist"_s, u"album"_s, u"date"_s}));
    EXPECT_EQ(keys.last(), QStringLiteral("tvPurchaseDate"));
    // The same address alone would also fit a list rebuilt in place; the equal data pointer below
    // shows that the text list itself was kept.
    EXPECT_EQ(&map.getOrderedTagKeys(), &keys);
    EXPECT_EQ(map.getOrderedTagKeys().constData(), keys.constData());
}

TEST(ZORTagMap, CachesRebuildWhenClearedAndAnswerWhatWasSet)
{
    ZORTagMap map;
    map.setTagKeys(QStringList{QStringLiteral("only")});
    EXPECT_EQ(map.getOrderedTagKeys(), QStringList{QStringLiteral("only")});
    // Clearing with nullopt makes the next request build the full list of 86 keys again.
    map.setTagKeys(std::nullopt);
    EXPECT_EQ(map.getOrderedTagKeys().size(), 86);

    map.setTagKeyNameMap(QMap<QString, QString>{{QStringLiteral("title"), QStringLiteral("Name")}});
    EXPECT_EQ(map.getTagNameWithKey(QStringLiteral("title")), QStringLiteral("Name"));
    // A map that was set replaces the built-in names as a whole, so track has no name until the
    // map is cleared.
    EXPECT_EQ(map.getTagNameWithKey(QStringLiteral("track")), std::nullopt);
    map.setTagKeyNameMap(std::nullopt);
    EXPECT_EQ(map.getTagNameWithKey(QStringLiteral("track")), QStringLiteral("Track #"));
}

struct DisplayName {
    const char* key;
    std::optional<const char*> expected;
};

void PrintTo(const DisplayName& c, std::ostream* os)
{
    *os << c.key;
}

class ZORTagMapDisplayNames : public ::testing::TestWithParam<DisplayName> {};

TEST_P(ZORTagMapDisplayNames, AnswerTheShownName)
{
    const std::optional<QString> name = ZORTagMap::sharedMap().getTagNameWithKey(QString::fromUtf8(GetParam().key));
    if (GetParam().expected)
        EXPECT_EQ(name, QString::fromUtf8(*GetParam().expected));
    else
        EXPECT_EQ(name, std::nullopt);
}

// A native name does not imply a display name: TIPL and movieInfo are in family tables but have
// none. Custom and empty keys answer nullopt too, rather than the key itself.
INSTANTIATE_TEST_SUITE_P(
    Keys, ZORTagMapDisplayNames,
    ::testing::Values(DisplayName{"track", "Track #"}, DisplayName{"BPM", "Beats Per Minute(BPM)"},
                      DisplayName{"originLyricist", "Original lyricist"}, DisplayName{"tvRecordCompany", "RecordCompany"},
                      DisplayName{"iTuensAccount", "iTunes Account"}, DisplayName{"TIPL", std::nullopt},
                      DisplayName{"movieInfo", std::nullopt}, DisplayName{"URL", std::nullopt},
                      DisplayName{"MY CUSTOM", std::nullopt}, DisplayName{"", std::nullopt}));

// The caches have no lock; the built-in order serves the other threads.
TEST(ZORTagMapDeathTest, TheCachesRefuseACallFromAnotherThread)
{
#ifdef QT_NO_DEBUG
    GTEST_SKIP() << "a build without assertions";
#endif
    // The threadsafe style runs the test program anew for each death check instead of continuing
    // in a forked copy, which matters here because the checked statements start threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QStringList shown;
    std::thread([&shown] { shown = ZORTagMap::shownTagKeys(); }).join();
    // Holds as long as nobody has set other keys on the shared map.
    EXPECT_EQ(shown, ZORTagMap::sharedMap().getOrderedTagKeys());
    EXPECT_DEATH(std::thread([] { ZORTagMap::sharedMap().getOrderedTagKeys(); }).join(), "isMainThread");
    EXPECT_DEATH(std::thread([] { ZORTagMap::sharedMap().getTagNameWithKey(QStringLiteral("title")); }).join(),
                 "isMainThread");
    // The call runs in the child process of the death check, so the shared map of this process
    // stays as it is.
    EXPECT_DEATH(std::thread([] { ZORTagMap::sharedMap().setTagKeys(std::nullopt); }).join(), "isMainThread");
}

} // namespace

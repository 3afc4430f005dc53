/*
 * Drives a DQLibraryList through inserting, filtering, sorting, moving and removing, and compares
 * the whole library, aryItems(), with the shown list, filteredItems(). Without a filter the two
 * are one list, so a change to the shown rows is a change to the library. With a filter, sorting
 * and moving touch the shown list alone, whereas removing rows and clearing still take the shown
 * files out of the library. Files are told apart by path, and the insert position is a variable
 * that the caller carries from one batch to the next.
 */
#include "library/DQLibraryList.h"
#include "tests/common/AudioFileTestAccess.h"
#include "tests/common/TestSupport.h"
#include "tests/library/LibraryTestFiles.h"

#include <gtest/gtest.h>

#include <QSet>

#include <algorithm>
#include <tuple>

using namespace Qt::Literals::StringLiterals;

namespace {

using librarytest::makeFile;
using FileList = DQLibraryList::FileList;

// The path is "/m/" plus the name, so two calls with the same name give separate objects with
// equal paths. The tests for duplicates depend on that.
FileList filesNamed(const QStringList& names)
{
    FileList files;
    for (const QString& name : names)
        files.append(makeFile(QStringLiteral("/m/") + name));
    return files;
}

QStringList names(const FileList& files)
{
    QStringList result;
    for (const auto& file : files)
        result.append(file->fileName());
    return result;
}

struct InsertCase {
    // A position in the library before the insertion; -1 and positions beyond the end both append.
    qint64 index;
    QStringList expected;
};

class DQLibraryListInsert : public ::testing::TestWithParam<InsertCase> {};

TEST_P(DQLibraryListInsert, InsertsAtTheLibraryPosition)
{
    DQLibraryList list;
    qint64 position = -1;
    list.insertFiles(filesNamed({u"A"_s, u"B"_s}), position);
    // The list moves this variable on past what it has inserted. Starting at 1, x and y land at 1
    // and 2, and z follows at 3 because the same variable is passed again; with a fresh 1, z would
    // land in front of x.
    position = GetParam().index;
    // Two batches of one load, as the load thread hands them over.
    list.insertFiles(filesNamed({u"x"_s, u"y"_s}), position);
    list.insertFiles(filesNamed({u"z"_s}), position);
    EXPECT_EQ(names(list.aryItems()), GetParam().expected);
    EXPECT_EQ(names(list.filteredItems()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Indexes, DQLibraryListInsert,
                         ::testing::Values(InsertCase{0, {u"x"_s, u"y"_s, u"z"_s, u"A"_s, u"B"_s}},
                                           InsertCase{1, {u"A"_s, u"x"_s, u"y"_s, u"z"_s, u"B"_s}},
                                           InsertCase{2, {u"A"_s, u"B"_s, u"x"_s, u"y"_s, u"z"_s}},
                                           InsertCase{-1, {u"A"_s, u"B"_s, u"x"_s, u"y"_s, u"z"_s}},
                                           InsertCase{9, {u"A"_s, u"B"_s, u"x"_s, u"y"_s, u"z"_s}}));

TEST(DQLibraryList, RefusesListedAndRepeatedPaths)
{
    DQLibraryList list;
    qint64 position = -1;
    // The second "a" is refused although the first one arrives in the same batch, so paths have to
    // be recorded while the batch is being inserted and not after it.
    EXPECT_EQ(list.insertFiles(filesNamed({u"a"_s, u"b"_s, u"a"_s}), position).duplicates, 1);
    const auto again = list.insertFiles(filesNamed({u"b"_s, u"c"_s}), position);
    EXPECT_EQ(again.duplicates, 1);
    // A refused file does not stop its batch: "b" is counted as a duplicate and "c" still goes in.
    EXPECT_EQ(again.count, 1);
    EXPECT_EQ(names(list.aryItems()), (QStringList{u"a"_s, u"b"_s, u"c"_s}));
    EXPECT_TRUE(list.containsPath(QStringLiteral("/m/c")));
}

TEST(DQLibraryList, AMovedFileIsListedUnderItsNewPath)
{
    DQLibraryList list;
    qint64 position = -1;
    const FileList files = filesNamed({u"a"_s, u"b"_s});
    list.insertFiles(files, position);
    // The path is changed through the list so that its record of paths changes together with the
    // file. Setting it on the file alone would leave "/m/a" refused and "/n/c" free.
    list.setFilePath(files.first(), QStringLiteral("/n/c"));
    EXPECT_EQ(files.first()->filePath(), QStringLiteral("/n/c"));
    EXPECT_TRUE(list.containsPath(QStringLiteral("/n/c")));
    EXPECT_FALSE(list.containsPath(QStringLiteral("/m/a")));
    // The old path is free for another file from now on, while the new one is refused like that of
    // any listed file.
    EXPECT_EQ(list.insertFiles(filesNamed({u"a"_s}), position).count, 1);
    EXPECT_EQ(list.insertFiles({makeFile(QStringLiteral("/n/c"))}, position).count, 0);

    // A file outside the list may take a path that is listed. It gets the path, but the list
    // neither gains a file nor loses its own entry for "/m/b". The three files are the moved one,
    // "b" and the second "a".
    const ZORAudioFilePtr outside = makeFile(QStringLiteral("/m/x"));
    list.setFilePath(outside, QStringLiteral("/m/b"));
    EXPECT_EQ(outside->filePath(), QStringLiteral("/m/b"));
    EXPECT_TRUE(list.containsPath(QStringLiteral("/m/b")));
    EXPECT_EQ(list.aryItems().size(), 3);
}

TEST(DQLibraryList, WithAFilterTheIndexStillCountsLibraryPositions)
{
    DQLibraryList list;
    qint64 position = -1;
    list.insertFiles(filesNamed({u"A"_s, u"B"_s, u"C"_s}), position);
    list.filter(QStringLiteral("C"), 0);
    // Position 1 is counted in the library, between A and B, although C is the one row shown. The
    // new file does not match the filter, so the shown list stays as it was.
    position = 1;
    list.insertFiles(filesNamed({u"x"_s}), position);
    EXPECT_EQ(names(list.aryItems()), (QStringList{u"A"_s, u"x"_s, u"B"_s, u"C"_s}));
    EXPECT_EQ(names(list.filteredItems()), (QStringList{u"C"_s}));
}

// Each of the three files has "lin" in a different field: the first in its artist, the second in
// its title, the third in its file name. A search in the wrong field therefore shows the wrong
// file instead of passing by chance. The null artist checks that a value without text is no match.
class DQLibraryListFilter : public ::testing::Test {
protected:
    void SetUp() override
    {
        qint64 position = -1;
        m_list.insertFiles({makeFile(QStringLiteral("/m/one.mp3"), {{QStringLiteral("artist"), QStringLiteral("Caroline Trio")},
                                                                    {QStringLiteral("date"), QStringLiteral("1999")}}),
                            makeFile(QStringLiteral("/m/two.mp3"), {{QStringLiteral("title"), QStringLiteral("Lines")}}),
                            makeFile(QStringLiteral("/m/LINER.flac"), {{QStringLiteral("artist"), QString()}})},
                           position);
    }
    DQLibraryList m_list;
};

TEST_F(DQLibraryListFilter, MatchesTheChosenFieldWithoutRegardToCase)
{
    // The second argument chooses the field: 0 is the file name, 1 the title, 2 the artist and 7
    // the date.
    m_list.filter(QStringLiteral("lin"), 2);
    EXPECT_EQ(names(m_list.filteredItems()), (QStringList{u"one.mp3"_s}));
    ASSERT_TRUE(m_list.filteredIndexset().has_value());
    // The index set holds positions in the library, not in the shown list.
    EXPECT_EQ(*m_list.filteredIndexset(), (QList<qsizetype>{0}));
    m_list.filter(QStringLiteral("lin"), 0);
    EXPECT_EQ(names(m_list.filteredItems()), (QStringList{u"LINER.flac"_s}));
    m_list.filter(QStringLiteral("lin"), 1);
    EXPECT_EQ(names(m_list.filteredItems()), (QStringList{u"two.mp3"_s}));
    m_list.filter(QStringLiteral("99"), 7);
    EXPECT_EQ(names(m_list.filteredItems()), (QStringList{u"one.mp3"_s}));
}

TEST_F(DQLibraryListFilter, ATextThatMatchesNothingShowsNothing)
{
    // The types 11 and -1 search no field at all. They are tried with "lin", which the files do
    // contain, so a fallback to some other field would show up as a match.
    for (qint32 type : {2, 11, -1}) {
        m_list.filter(type == 2 ? QStringLiteral("zzz") : QStringLiteral("lin"), type);
        EXPECT_TRUE(m_list.hasFilter());
        EXPECT_TRUE(m_list.filteredItems().isEmpty()) << type;
    }
    // The filter is still on and shows nothing, so clearing removes nothing. Taking an empty
    // result for "no filter" would empty the library here.
    m_list.clear();
    EXPECT_EQ(m_list.aryItems().size(), 3);
}

TEST_F(DQLibraryListFilter, AnEmptyTextShowsTheLibraryItself)
{
    m_list.filter(QStringLiteral("lin"), 2);
    m_list.filter(QString(), 2);
    EXPECT_FALSE(m_list.hasFilter());
    // The addresses are compared, not the contents: without a filter the shown list has to be the
    // library list itself and not a copy that could fall behind it.
    EXPECT_EQ(&m_list.filteredItems(), &m_list.aryItems());
}

TEST_F(DQLibraryListFilter, ClearWithAFilterRemovesOnlyTheMatches)
{
    m_list.filter(QStringLiteral("lin"), 2);
    m_list.clear();
    EXPECT_EQ(names(m_list.aryItems()), (QStringList{u"two.mp3"_s, u"LINER.flac"_s}));
    EXPECT_FALSE(m_list.containsPath(QStringLiteral("/m/one.mp3")));
    // The text is searched again because a removed file must not come back through what the search
    // remembers of it.
    m_list.filter(QStringLiteral("lin"), 2);
    EXPECT_TRUE(m_list.filteredItems().isEmpty());
}

TEST_F(DQLibraryListFilter, RemovesShownRowsFromTheLibrary)
{
    m_list.filter(QStringLiteral("mp3"), 0);
    // Rows count in the shown list, which is one.mp3 and two.mp3, so row 1 is two.mp3. Row 7 does
    // not exist and is passed over.
    m_list.removeRows({1, 7});
    EXPECT_EQ(names(m_list.aryItems()), (QStringList{u"one.mp3"_s, u"LINER.flac"_s}));
    m_list.filter(QString(), 0);
    m_list.removeRows({0, 1});
    EXPECT_TRUE(m_list.aryItems().isEmpty());
    EXPECT_TRUE(m_list.paths().isEmpty());
}

// The paths come from the position in the list, not from the value, so equal values still make
// distinct files. Lists from two calls share their paths, and one would be refused as duplicates
// of the other.
FileList tracks(const QStringList& values, const QString& key = QStringLiteral("track"))
{
    FileList files;
    for (qsizetype i = 0; i < values.size(); ++i)
        files.append(makeFile(QStringLiteral("/m/%1").arg(i), {{key, values[i]}}));
    return files;
}

QStringList valuesOf(const FileList& files, const QString& key)
{
    QStringList result;
    for (const auto& file : files)
        result.append(file->dicReadInfo().value(key, QStringLiteral("<none>")));
    return result;
}

// Long titles, which the value maps hold as UTF-8, are searched and sorted by their text.
TEST(DQLibraryList, LongTitlesAreFoundAndSortedByTheirText)
{
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    // Both long titles begin with this same text, so the sort is decided only by what follows it,
    // " a Final" before " b Élan". The characters outside ASCII make the number of bytes differ
    // from the number of characters.
    const QString opening = QString::fromUtf8("Sinfon\xC3\xAD"
                                              "a ")
                                .repeated(20)
        + emoji;
    DQLibraryList list;
    qint64 position = -1;
    list.insertFiles({makeFile(u"/m/c"_s, {{u"title"_s, u"Trio"_s}}),
                      makeFile(u"/m/b"_s, {{u"title"_s, opening + QString::fromUtf8(" b \xC3\x89lan")}}),
                      makeFile(u"/m/a"_s, {{u"title"_s, opening + u" a Final"_s}})},
                     position);
    // Makes sure that the title really is held in the compact form; otherwise the rest would pass
    // without testing it.
    ASSERT_TRUE(list.aryItems().at(1)->dicReadInfo().value(u"title"_s).isCompact());
    list.sort({{u"title"_s, true}});
    EXPECT_EQ(names(list.aryItems()), (QStringList{u"a"_s, u"b"_s, u"c"_s}));
    // The search text differs from the title in the case of B, É and the letters after it, so case
    // has to be ignored beyond ASCII as well.
    list.filter(emoji + QString::fromUtf8(" B \xC3\xA9LAN"), 1);
    EXPECT_EQ(names(list.filteredItems()), QStringList{u"b"_s});
    list.filter(u"a final"_s, 1);
    EXPECT_EQ(names(list.filteredItems()), QStringList{u"a"_s});
}

TEST(DQLibraryListSort, ComparesTheStoredTextLiterally)
{
    DQLibraryList list;
    qint64 position = -1;
    list.insertFiles(tracks({u"2"_s, u"10"_s, u"1"_s}), position);
    list.sort({{QStringLiteral("track"), true}});
    // "10" comes before "2" because the texts are compared character by character and not as
    // numbers.
    EXPECT_EQ(valuesOf(list.aryItems(), QStringLiteral("track")), (QStringList{u"1"_s, u"10"_s, u"2"_s}));
    list.sort({{QStringLiteral("track"), false}});
    EXPECT_EQ(valuesOf(list.aryItems(), QStringLiteral("track")), (QStringList{u"2"_s, u"10"_s, u"1"_s}));
}

// Room made for a load, before and after the library is cleared, leaves what is listed, where
// files go, the paths refused and the sorts as they were.
TEST(DQLibraryListSort, RoomMadeForALoadChangesNothingListed)
{
    DQLibraryList list;
    // The second round inserts the same paths again, which works only if clearing has also
    // forgotten the paths of the first.
    for (int round = 0; round < 2; ++round) {
        qint64 position = -1;
        const FileList first = tracks({u"3"_s, u"1"_s});
        list.insertFiles(first, position);
        list.sort({{QStringLiteral("track"), true}});
        list.reserve(5000);
        // The library is 1, 3 after the sort, so inserting 2 and 4 at position 1 gives 1, 2, 4, 3.
        // The third file of the batch is already listed and has to be refused even after room was
        // made.
        position = 1;
        FileList more{makeFile(u"/n/a"_s, {{u"track"_s, u"2"_s}}), makeFile(u"/n/b"_s, {{u"track"_s, u"4"_s}})};
        more.append(first.first());
        EXPECT_EQ(list.insertFiles(more, position).duplicates, 1) << round;
        EXPECT_EQ(valuesOf(list.aryItems(), QStringLiteral("track")), (QStringList{u"1"_s, u"2"_s, u"4"_s, u"3"_s}))
            << round;
        list.sort({{QStringLiteral("track"), false}});
        EXPECT_EQ(valuesOf(list.aryItems(), QStringLiteral("track")), (QStringList{u"4"_s, u"3"_s, u"2"_s, u"1"_s}))
            << round;
        list.clear();
        EXPECT_TRUE(list.paths().isEmpty());
    }
}

TEST(DQLibraryListSort, IsCaseSensitiveAndPutsAbsentValuesFirst)
{
    DQLibraryList list;
    qint64 position = -1;
    list.insertFiles(tracks({u"apple"_s, u"Zebra"_s}, QStringLiteral("artist")), position);
    list.insertFiles({makeFile(QStringLiteral("/m/none"))}, position);
    list.sort({{QStringLiteral("artist"), true}});
    // Capital letters sort before small ones, so "Zebra" precedes "apple", and the file without an
    // artist comes before both.
    EXPECT_EQ(valuesOf(list.aryItems(), QStringLiteral("artist")), (QStringList{u"<none>"_s, u"Zebra"_s, u"apple"_s}));
}

TEST(DQLibraryListSort, LaterKeysBreakTies)
{
    DQLibraryList list;
    qint64 position = -1;
    FileList files;
    files.append(makeFile(QStringLiteral("/m/b"), {{QStringLiteral("album"), QStringLiteral("X")}}, 20));
    files.append(makeFile(QStringLiteral("/m/a"), {{QStringLiteral("album"), QStringLiteral("X")}}, 10));
    files.append(makeFile(QStringLiteral("/m/c"), {{QStringLiteral("album"), QStringLiteral("W")}}, 30));
    list.insertFiles(files, position);
    // W puts c first. The files a and b tie on X, and their durations of 10 and 20 decide, against
    // the order in which they were inserted.
    list.sort({{QStringLiteral("album"), true}, {QStringLiteral("duration"), true}});
    EXPECT_EQ(names(list.aryItems()), (QStringList{u"c"_s, u"a"_s, u"b"_s}));
    list.sort({{QStringLiteral("fileName"), false}});
    EXPECT_EQ(names(list.aryItems()), (QStringList{u"c"_s, u"b"_s, u"a"_s}));
}

TEST(DQLibraryListSort, AValueChangedSinceTheLastSortSortsByItsNewValue)
{
    DQLibraryList list;
    qint64 position = -1;
    const FileList files = tracks({u"b"_s, u"c"_s, u"a"_s}, QStringLiteral("album"));
    list.insertFiles(files, position);
    list.sort({{QStringLiteral("album"), true}});
    // The value is changed on the file itself, with no call to the list. The next sort has to
    // notice this on its own and not reuse what it read for the last one.
    asRead(*files[0]).setAlbum(QStringLiteral("z"));
    list.sort({{QStringLiteral("album"), true}});
    EXPECT_EQ(valuesOf(list.aryItems(), QStringLiteral("album")), (QStringList{u"a"_s, u"c"_s, u"z"_s}));
    // Only the direction turns, but a value changed: the order is not merely reversed.
    asRead(*files[2]).setAlbum(QStringLiteral("d"));
    // The list stands at d, c, z now that its first file has changed from a to d. Turning it round
    // would give z, c, d; a real sort gives z, d, c.
    list.sort({{QStringLiteral("album"), false}});
    EXPECT_EQ(valuesOf(list.aryItems(), QStringLiteral("album")), (QStringList{u"z"_s, u"d"_s, u"c"_s}));
}

// Turning the first key's direction keeps the later keys' direction and the order of ties,
// as a full stable sort would.
struct FlipCase {
    bool firstAscending;
    bool secondAscending;
    QStringList names;
};

class DQLibraryListFlip : public ::testing::TestWithParam<FlipCase> {};

TEST_P(DQLibraryListFlip, TurningTheFirstDirectionIsAStableSort)
{
    DQLibraryList list;
    qint64 position = -1;
    FileList files;
    for (const auto& [name, album, duration] : {std::tuple{"a", "X", 20}, std::tuple{"b", "X", 10}, std::tuple{"c", "W", 10},
                                                 std::tuple{"d", "X", 20}, std::tuple{"e", "W", 30}})
        files.append(makeFile(QStringLiteral("/m/") + QLatin1String(name), {{QStringLiteral("album"), QLatin1String(album)}}, duration));
    list.insertFiles(files, position);
    const bool second = GetParam().secondAscending;
    // This sort exists to be turned: it differs from the next one in the first key's direction
    // alone, which is the case where an earlier result could be reused.
    list.sort({{QStringLiteral("album"), !GetParam().firstAscending}, {QStringLiteral("duration"), second}});
    list.sort({{QStringLiteral("album"), GetParam().firstAscending}, {QStringLiteral("duration"), second}});
    EXPECT_EQ(names(list.aryItems()), GetParam().names);
}

// The files a and d tie on both keys, so a stays ahead of d in all four cases. In the second case
// the list goes from c, e, b, a, d to b, a, d, c, e: the album groups change places but keep their
// inner order, where a plain reversal would give d, a, b, e, c.
INSTANTIATE_TEST_SUITE_P(Directions, DQLibraryListFlip,
                         ::testing::Values(FlipCase{true, true, {u"c"_s, u"e"_s, u"b"_s, u"a"_s, u"d"_s}},
                                           FlipCase{false, true, {u"b"_s, u"a"_s, u"d"_s, u"c"_s, u"e"_s}},
                                           FlipCase{true, false, {u"e"_s, u"c"_s, u"a"_s, u"d"_s, u"b"_s}},
                                           FlipCase{false, false, {u"a"_s, u"d"_s, u"b"_s, u"e"_s, u"c"_s}}));

// A preparation of the sort keys cut short by changes to the library: the next sort still
// sorts by the files' values as they are then.
struct PrepareCase {
    // Becomes part of the test's name, so it has to be unique and made of letters and digits.
    const char* name;
    int steps;   // preparation steps before the changes
    int changeEvery; // every so many files take new values (0: none)
    bool remove; // some rows leave
    bool insert; // new files come
    bool finish; // the preparation runs to its end before the sort
};

class DQLibraryListPrepare : public ::testing::TestWithParam<PrepareCase> {};

TEST_P(DQLibraryListPrepare, TheNextSortFollowsTheCurrentValues)
{
    const PrepareCase& c = GetParam();
    const QString album = QStringLiteral("album");
    // More files than one step reads, in no order.
    constexpr int kFiles = 40000;
    QStringList values;
    // 7919 shares no factor with 40000, so the remainders run through 0 to 39999 once each in
    // scattered order: i = 1 gives v07919, i = 6 gives v07514. The values have to be distinct for
    // the count at the end, and the padding to five digits makes text order equal number order.
    for (int i = 0; i < kFiles; ++i)
        values << QStringLiteral("v%1").arg((i * 7919) % kFiles, 5, 10, QLatin1Char('0'));
    const FileList files = tracks(values, album);
    DQLibraryList list;
    qint64 position = -1;
    list.insertFiles(files, position);
    // One call does one step and returns true once the keys are ready, so the number of steps is
    // an upper limit.
    for (int step = 0; step < c.steps && !list.prepareSortKeys(album); ++step) {
    }
    if (c.changeEvery > 0) {
        // The new values start with w and so belong behind the v values left, and they fall as i
        // rises: file 0 gets w40000, file 7 gets w39993. The list is not told, so keys that were
        // already read are out of date.
        for (int i = 0; i < kFiles; i += c.changeEvery)
            files[i]->setter(album, QStringLiteral("w%1").arg(kFiles - i, 5, 10, QLatin1Char('0')));
    }
    if (c.remove)
        list.removeRows({0, 1, 2, 500, 4999, kFiles - 1});
    if (c.insert) {
        FileList more;
        // The u values belong in front of the others. 3 and 50 share no factor, so the fifty
        // values are distinct and arrive unsorted.
        for (int i = 0; i < 50; ++i)
            more << makeFile(QStringLiteral("/n/%1").arg(i), {{album, QStringLiteral("u%1").arg(i * 3 % 50, 2, 10, QLatin1Char('0'))}});
        list.insertFiles(more, position);
    }
    if (c.finish) {
        // The files may have changed without a call to the list, so it is made to look at their
        // values again before the preparation can count as finished.
        list.rescanSortKeys();
        // Many keys are ranked on a worker meanwhile.
        ASSERT_TRUE(testsupport::spinUntil([&] { return list.prepareSortKeys(album); }, 20000))
            << "the preparation ends";
        EXPECT_TRUE(list.prepareSortKeys(album)) << "and stays ready while nothing changes";
    }

    list.sort({{album, true}});

    const QStringList sorted = valuesOf(list.aryItems(), album);
    // Six rows leave and fifty files come, so the case with everything ends at 40044.
    EXPECT_EQ(sorted.size(), kFiles - (c.remove ? 6 : 0) + (c.insert ? 50 : 0));
    EXPECT_TRUE(std::is_sorted(sorted.cbegin(), sorted.cend()));
    // Being sorted is not enough, since a file listed twice in place of a lost one would still
    // pass. The values are distinct, so a repeated file makes the set smaller than the list.
    EXPECT_EQ(QSet<QString>(sorted.cbegin(), sorted.cend()).size(), sorted.size()) << "each file once";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DQLibraryListPrepare,
    ::testing::Values(PrepareCase{"Unprepared", 0, 0, false, false, false},
                      PrepareCase{"Prepared", 100, 0, false, false, false},
                      PrepareCase{"ChangedWhileReading", 1, 7, false, false, false},
                      PrepareCase{"ChangedWhileRanking", 4, 7, false, false, false},
                      PrepareCase{"ChangedThenPreparedAgain", 4, 7, false, false, true},
                      PrepareCase{"HalfChangedAfterRankingThenPreparedAgain", 100, 2, false, false, true},
                      PrepareCase{"RemovedWhileRanking", 4, 0, true, false, false},
                      PrepareCase{"RemovedThenPreparedAgain", 4, 7, true, false, true},
                      PrepareCase{"InsertedWhileRanking", 5, 0, false, true, false},
                      PrepareCase{"EverythingThenPreparedAgain", 2, 3, true, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DQLibraryListTotals, CountTheShownFilesAsTheyComeGoAreFilteredAndChange)
{
    DQLibraryList list;
    qint64 position = -1;
    FileList files;
    for (const auto& [name, duration] : {std::pair{"one", 10.5}, std::pair{"two", 20.25}, std::pair{"three", 30.0}})
        files.append(makeFile(QStringLiteral("/m/") + QLatin1String(name), {{QStringLiteral("title"), QLatin1String(name)}}, duration));
    list.insertFiles(files, position);
    // The durations are given in seconds and totalled in milliseconds: 10.5 + 20.25 + 30 gives
    // 60750.
    EXPECT_EQ(list.shownTotals().durationMs, 60750);
    EXPECT_EQ(list.shownTotals().dirty, 0);

    asRead(*files[0]).setTitle(QStringLiteral("changed"));
    files[0]->refreshIsDirty();
    asRead(*files[2]).setTitle(QStringLiteral("changed"));
    files[2]->refreshIsDirty();
    // The total follows what the list is told. The third file is changed already but not yet
    // reported, so the count stays at 1 until its own call below.
    list.fileStatusChanged(*files[0]);
    list.fileStatusChanged(*files[0]);
    EXPECT_EQ(list.shownTotals().dirty, 1) << "one file counts once, however often it is told of";
    list.fileStatusChanged(*files[2]);
    EXPECT_EQ(list.shownTotals().dirty, 2);

    list.filter(QStringLiteral("e"), 1);
    EXPECT_EQ(list.shownTotals().dirty, 2) << "both \"changed\" are shown, \"two\" is not";
    EXPECT_EQ(list.shownTotals().durationMs, 40500);
    // The new title contains an "e" and would match, but the filter is not run again, so the file
    // stays hidden and out of the total.
    asRead(*files[1]).setTitle(QStringLiteral("twice"));
    files[1]->refreshIsDirty();
    list.fileStatusChanged(*files[1]);
    EXPECT_EQ(list.shownTotals().dirty, 2) << "a hidden file changes nothing";

    list.filter(QString(), 1);
    // Dropping the filter brings the second file back into the total, along with the change
    // reported while it was hidden.
    EXPECT_EQ(list.shownTotals().dirty, 3);
    // Row 2 is "three", a changed file of 30 seconds, so both totals fall: 3 to 2 and 60750 to
    // 30750.
    list.removeRows({2});
    EXPECT_EQ(list.shownTotals().dirty, 2);
    EXPECT_EQ(list.shownTotals().durationMs, 30750);
    list.clear();
    EXPECT_EQ(list.shownTotals().durationMs, 0);
}

TEST(DQLibraryListSort, WithAFilterOnlyTheShownListIsReordered)
{
    DQLibraryList list;
    qint64 position = -1;
    const FileList files = tracks({u"3"_s, u"1"_s, u"2"_s});
    list.insertFiles(files, position);
    // Type 0 searches the file name and not the path, so the folder matches nothing and "1" below
    // finds just the file "/m/1".
    list.filter(QStringLiteral("/m/"), 0);
    ASSERT_TRUE(list.filteredItems().isEmpty());
    list.filter(QStringLiteral("1"), 0);
    ASSERT_EQ(list.filteredItems().size(), 1);
    list.filter(QStringLiteral(""), 0);
    list.sort({{QStringLiteral("track"), true}});
    EXPECT_EQ(valuesOf(list.aryItems(), QStringLiteral("track")), (QStringList{u"1"_s, u"2"_s, u"3"_s}));

    // A shared artist lets a filter show all three files. Even then the shown list is separate
    // from the library, so sorting it must leave the library's order alone.
    for (const auto& file : files)
        asRead(*file).setArtist(QStringLiteral("same"));
    list.filter(QStringLiteral("same"), 2);
    list.sort({{QStringLiteral("track"), false}});
    EXPECT_EQ(valuesOf(list.filteredItems(), QStringLiteral("track")), (QStringList{u"3"_s, u"2"_s, u"1"_s}));
    EXPECT_EQ(valuesOf(list.aryItems(), QStringLiteral("track")), (QStringList{u"1"_s, u"2"_s, u"3"_s}));
    // Without the filter the library's own order is back; the descending sort made under the
    // filter is gone with it.
    list.filter(QString(), 2);
    EXPECT_EQ(valuesOf(list.filteredItems(), QStringLiteral("track")), (QStringList{u"1"_s, u"2"_s, u"3"_s}));
}

TEST(DQLibraryList, NextItemWalksTheShownList)
{
    DQLibraryList list;
    qint64 position = -1;
    const FileList files = filesNamed({u"A"_s, u"B"_s, u"C"_s});
    list.insertFiles(files, position);
    EXPECT_EQ(list.nextItem(*files[0]), files[1]);
    // The last file has no successor: the walk does not start again at the top. A file that is not
    // listed, as in the next check, leads to the first row instead.
    EXPECT_EQ(list.nextItem(*files[2]), nullptr);
    EXPECT_EQ(list.nextItem(*makeFile(QStringLiteral("/elsewhere"))), files[0]);
    // Files are equal by path.
    EXPECT_EQ(list.nextItem(*makeFile(QStringLiteral("/m/B"))), files[2]);
}

struct MoveCase {
    QList<qsizetype> rows;
    // The gap above this row, counted before the moved rows are taken out; 6, the number of rows,
    // means the end.
    qsizetype dropRow;
    QStringList order;
    // The rows where the moved files stand afterwards.
    QList<qsizetype> placed;
};

class DQLibraryListMove : public ::testing::TestWithParam<MoveCase> {};

TEST_P(DQLibraryListMove, PutsTheRowsAboveTheDropRowInTheirOrder)
{
    DQLibraryList list;
    qint64 position = -1;
    list.insertFiles(filesNamed({u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s, u"f"_s}), position);
    EXPECT_EQ(list.moveRows(GetParam().rows, GetParam().dropRow), GetParam().placed);
    EXPECT_EQ(names(list.aryItems()), GetParam().order);
}

// In the first case b and d leave from above gap 5, which moves it up by two, so they land at 3
// and 4. Giving the rows as 3, 1 changes nothing, as they keep their order in the list. Dropping
// row 2 at gap 2 or 3 leaves the list as it is but still reports row 2. Row 9 does not exist and
// is ignored.
INSTANTIATE_TEST_SUITE_P(
    Rows, DQLibraryListMove,
    ::testing::Values(MoveCase{{1, 3}, 5, {u"a"_s, u"c"_s, u"e"_s, u"b"_s, u"d"_s, u"f"_s}, {3, 4}},
                      MoveCase{{3, 1}, 5, {u"a"_s, u"c"_s, u"e"_s, u"b"_s, u"d"_s, u"f"_s}, {3, 4}},
                      MoveCase{{2}, 2, {u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s, u"f"_s}, {2}},
                      MoveCase{{2}, 3, {u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s, u"f"_s}, {2}},
                      MoveCase{{4, 5}, 0, {u"e"_s, u"f"_s, u"a"_s, u"b"_s, u"c"_s, u"d"_s}, {0, 1}},
                      MoveCase{{0}, 6, {u"b"_s, u"c"_s, u"d"_s, u"e"_s, u"f"_s, u"a"_s}, {5}},
                      MoveCase{{0, 9}, 2, {u"b"_s, u"a"_s, u"c"_s, u"d"_s, u"e"_s, u"f"_s}, {1}},
                      MoveCase{{}, 2, {u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s, u"f"_s}, {}}));

TEST(DQLibraryList, WithAFilterAMoveReordersTheShownListOnly)
{
    DQLibraryList list;
    qint64 position = -1;
    list.insertFiles(filesNamed({u"x1"_s, u"y"_s, u"x2"_s, u"x3"_s}), position);
    list.filter(QStringLiteral("x"), 0);
    // Row 2 counts in the shown list x1, x2, x3 and is x3; in the library row 2 is x2.
    EXPECT_EQ(list.moveRows({2}, 0), (QList<qsizetype>{0}));
    EXPECT_EQ(names(list.filteredItems()), (QStringList{u"x3"_s, u"x1"_s, u"x2"_s}));
    EXPECT_EQ(names(list.aryItems()), (QStringList{u"x1"_s, u"y"_s, u"x2"_s, u"x3"_s}));
    // The order made by the move lives only as long as the filter; without it the library's order
    // shows again.
    list.filter(QString(), 0);
    EXPECT_EQ(names(list.filteredItems()), (QStringList{u"x1"_s, u"y"_s, u"x2"_s, u"x3"_s}));
}

TEST(DQLibraryList, ExchangesTwoShownRowsInside)
{
    DQLibraryList list;
    qint64 position = -1;
    list.insertFiles(filesNamed({u"a"_s, u"b"_s, u"c"_s}), position);
    EXPECT_TRUE(list.exchangeRows(2, 1));
    EXPECT_EQ(names(list.aryItems()), (QStringList{u"a"_s, u"c"_s, u"b"_s}));
    // Row 3 is one past the end. A row outside the list refuses the whole exchange, and the list
    // stays as the first one left it.
    EXPECT_FALSE(list.exchangeRows(2, 3));
    EXPECT_FALSE(list.exchangeRows(-1, 0));
    EXPECT_EQ(names(list.aryItems()), (QStringList{u"a"_s, u"c"_s, u"b"_s}));
}

} // namespace

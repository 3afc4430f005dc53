// The sort order and the filter results over one library of awkward values: ties, empty and
// absent values, letter case and letters outside ASCII.
#include "library/DQLibraryList.h"
#include "tests/common/AudioFileTestAccess.h"
#include "tests/library/LibraryTestFiles.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

using librarytest::makeFile;
using FileList = DQLibraryList::FileList;

// An entry is added for artist or date only when the optional holds a value, so a file can lack
// the key or hold it with empty text. QString() as artist inserts an empty entry, std::nullopt
// inserts none, and the sort cases expect the two to rank apart. The title is always inserted,
// even when empty.
QMap<QString, QString> tags(const QString& title, const std::optional<QString>& artist, const std::optional<QString>& date)
{
    QMap<QString, QString> values{{QStringLiteral("title"), title}};
    if (artist)
        values.insert(QStringLiteral("artist"), *artist);
    if (date)
        values.insert(QStringLiteral("date"), *date);
    return values;
}

// In library order.
FileList library()
{
    // b.mp3 and B.mp3 carry the same tags and duration and differ only in path, so any sort on
    // those values shows whether ties keep this order. Changing a value or moving a row here
    // changes the expected lists of both the sort and the filter cases.
    return {
        makeFile(QStringLiteral("/m/b.mp3"), tags(QStringLiteral("alpha"), QStringLiteral("Zebra"), QStringLiteral("1999")), 200),
        makeFile(QStringLiteral("/m/A.mp3"), tags(QStringLiteral("Alpha"), QString(), QString()), 100),
        makeFile(QStringLiteral("/m/c.flac"), tags(QString(), std::nullopt, QStringLiteral("2001")), 200),
        makeFile(QStringLiteral("/m/x/a.mp3"), tags(QStringLiteral("ÄRGER"), QStringLiteral("Äpfel"), QStringLiteral("1999")), 50),
        makeFile(QStringLiteral("/m/é.ogg"), tags(QStringLiteral("Straße"), QStringLiteral("zebra"), std::nullopt), 100),
        makeFile(QStringLiteral("/m/B.mp3"), tags(QStringLiteral("alpha"), QStringLiteral("Zebra"), QStringLiteral("1999")), 200),
        makeFile(QStringLiteral("/m/dir/"), tags(QStringLiteral("a b"), QStringLiteral("apple"), QStringLiteral("19")), 0),
    };
}

// The names identify the files of library() because no two are equal when case counts; a new file
// there needs a name of its own, or a swap of two rows would go unseen.
QStringList names(const FileList& files)
{
    QStringList result;
    for (const auto& file : files)
        result.append(file->fileName());
    return result;
}

// The first descriptor decides and each later one only breaks the ties left by those before it.
// The expected names list the whole library, so a lost or doubled file fails as well.
struct SortCase {
    QList<DQSortDescriptor> descriptors;
    QStringList expected;
};

class DQLibraryOrderTableSort : public ::testing::TestWithParam<SortCase> {};

TEST_P(DQLibraryOrderTableSort, SortsAsBefore)
{
    DQLibraryList list;
    qint64 position = -1;
    list.insertFiles(library(), position);
    list.sort(GetParam().descriptors);
    EXPECT_EQ(names(list.aryItems()), GetParam().expected);
}

// The key is read as Latin-1, so it has to stay within that range; the keys used here are plain
// ASCII.
DQSortDescriptor up(const char* key)
{
    return {QString::fromLatin1(key), true};
}

DQSortDescriptor down(const char* key)
{
    return {QString::fromLatin1(key), false};
}

// Descending order turns the values round, absent ones included, but not the ties:
// down("duration") still gives b.mp3, c.flac, B.mp3 for the three files of 200. With date down,
// duration up and name down, 2001 puts c.flac first, then among the 1999 files a.mp3 leads with
// 50, and b.mp3 precedes B.mp3 at 200 because 'b' is the higher unit. After them come "19", the
// empty date and the absent one.
INSTANTIATE_TEST_SUITE_P(
    Keys, DQLibraryOrderTableSort,
    ::testing::Values(
        SortCase{{up("fileName")}, {u"A.mp3"_s, u"B.mp3"_s, u"a.mp3"_s, u"b.mp3"_s, u"c.flac"_s, u"dir"_s, u"é.ogg"_s}},
        SortCase{{down("fileName")},
                 {u"é.ogg"_s, u"dir"_s, u"c.flac"_s, u"b.mp3"_s, u"a.mp3"_s, u"B.mp3"_s, u"A.mp3"_s}},
        // Absent first, then the empty text, then by UTF-16 units; ties keep library order.
        SortCase{{up("artist")}, {u"c.flac"_s, u"A.mp3"_s, u"b.mp3"_s, u"B.mp3"_s, u"dir"_s, u"é.ogg"_s, u"a.mp3"_s}},
        SortCase{{down("artist")}, {u"a.mp3"_s, u"é.ogg"_s, u"dir"_s, u"b.mp3"_s, u"B.mp3"_s, u"A.mp3"_s, u"c.flac"_s}},
        SortCase{{up("duration")}, {u"dir"_s, u"a.mp3"_s, u"A.mp3"_s, u"é.ogg"_s, u"b.mp3"_s, u"c.flac"_s, u"B.mp3"_s}},
        SortCase{{down("duration")},
                 {u"b.mp3"_s, u"c.flac"_s, u"B.mp3"_s, u"A.mp3"_s, u"é.ogg"_s, u"a.mp3"_s, u"dir"_s}},
        SortCase{{up("date")}, {u"é.ogg"_s, u"A.mp3"_s, u"dir"_s, u"b.mp3"_s, u"a.mp3"_s, u"B.mp3"_s, u"c.flac"_s}},
        SortCase{{up("title")}, {u"c.flac"_s, u"A.mp3"_s, u"é.ogg"_s, u"dir"_s, u"b.mp3"_s, u"B.mp3"_s, u"a.mp3"_s}},
        // The clicked key first, the earlier clicks behind it.
        SortCase{{down("date"), up("duration"), down("fileName")},
                 {u"c.flac"_s, u"a.mp3"_s, u"b.mp3"_s, u"B.mp3"_s, u"dir"_s, u"A.mp3"_s, u"é.ogg"_s}},
        SortCase{{up("title"), down("duration"), up("fileName")},
                 {u"c.flac"_s, u"A.mp3"_s, u"é.ogg"_s, u"dir"_s, u"B.mp3"_s, u"b.mp3"_s, u"a.mp3"_s}},
        SortCase{{up("artist"), up("date"), up("title"), down("fileName")},
                 {u"c.flac"_s, u"A.mp3"_s, u"b.mp3"_s, u"B.mp3"_s, u"dir"_s, u"é.ogg"_s, u"a.mp3"_s}},
        // A key no file holds leaves the order as it was.
        SortCase{{up("mood")}, {u"b.mp3"_s, u"A.mp3"_s, u"c.flac"_s, u"a.mp3"_s, u"é.ogg"_s, u"B.mp3"_s, u"dir"_s}}));

// An empty expected list differs from none: it stands for a filter that is set and matches
// nothing, as "zzz" does among the artists. Matches are listed in library order, since filtering
// does not sort.
struct FilterCase {
    QString text;
    qint32 searchType;
    std::optional<QStringList> expected; // none: no filter set
};

class DQLibraryOrderTableFilter : public ::testing::TestWithParam<FilterCase> {};

TEST_P(DQLibraryOrderTableFilter, MatchesAsBefore)
{
    DQLibraryList list;
    qint64 position = -1;
    list.insertFiles(library(), position);
    list.filter(GetParam().text, GetParam().searchType);
    // This has to hold before the names are compared, because the fallback below takes the whole
    // library as the expected result when no filter is set. An empty search text is the case that
    // leaves the list unfiltered.
    ASSERT_EQ(list.hasFilter(), GetParam().expected.has_value());
    EXPECT_EQ(names(list.filteredItems()), GetParam().expected.value_or(names(list.aryItems())));
}

// Texts prepared ahead may only save work, never change a result. The test therefore prepares them
// for the wrong field, then piecemeal for the right one, and finally edits a file behind the
// list's back, expecting the same matches as a search of the current values.
TEST_P(DQLibraryOrderTableFilter, MatchesAsBeforeWithTextsPreparedAheadAndValuesChangedSince)
{
    DQLibraryList list;
    qint64 position = -1;
    list.insertFiles(library(), position);
    // Prepared for another field first, then in two steps for this one.
    list.prepareSearchTexts(GetParam().searchType == 3 ? 4 : 3, 0, 100);
    const qsizetype next = list.prepareSearchTexts(GetParam().searchType, 0, 4);
    // The call returns the row to go on from. For search types 0 to 10 four of the seven files are
    // done, so it gives 4; for a type outside that range, such as 11 or -1, it reports the end, 7,
    // at once.
    EXPECT_EQ(next, GetParam().searchType >= 0 && GetParam().searchType <= 10 ? 4 : 7);
    // A count reaching past the last row is cut at the end of the list: starting at 4 or 7 and
    // asking for 100 gives 7 either way.
    EXPECT_EQ(list.prepareSearchTexts(GetParam().searchType, next, 100), 7);
    list.filter(GetParam().text, GetParam().searchType);
    EXPECT_EQ(names(list.filteredItems()), GetParam().expected.value_or(names(list.aryItems())));

    // A value changed after the texts were made is searched as it is now.
    const ZORAudioFilePtr changed = list.aryItems().first();
    // Artist and title both change, so search types 1 and 2 must each find the new value. No other
    // value in the library contains "ebu" ("Zebra" has "ebr"), so the remaining types must come
    // back empty.
    asRead(*changed).setArtist(QStringLiteral("zebu"));
    asRead(*changed).setTitle(QStringLiteral("zebu"));
    list.filter(QStringLiteral("ebu"), GetParam().searchType);
    const bool named = GetParam().searchType == 1 || GetParam().searchType == 2;
    EXPECT_EQ(names(list.filteredItems()), named ? QStringList{u"b.mp3"_s} : QStringList{});
}

// A match is a substring found without regard to case, but accents count: "a" misses "ÄRGER" while
// "ä" finds it, and "SS" does not find the ß of "Straße". Type 0 looks at the file name alone, so
// "a" finds c.flac through its ending and "dir" finds just the one entry.
INSTANTIATE_TEST_SUITE_P(
    Texts, DQLibraryOrderTableFilter,
    ::testing::Values(
        FilterCase{QString(), 1, std::nullopt},
        FilterCase{QStringLiteral("a"), 0, QStringList{u"A.mp3"_s, u"c.flac"_s, u"a.mp3"_s}},
        FilterCase{QStringLiteral("B."), 0, QStringList{u"b.mp3"_s, u"B.mp3"_s}},
        FilterCase{QStringLiteral("É"), 0, QStringList{u"é.ogg"_s}},
        FilterCase{QStringLiteral("dir"), 0, QStringList{u"dir"_s}},
        FilterCase{QStringLiteral("ALP"), 1, QStringList{u"b.mp3"_s, u"A.mp3"_s, u"B.mp3"_s}},
        FilterCase{QStringLiteral("a"), 1, QStringList{u"b.mp3"_s, u"A.mp3"_s, u"é.ogg"_s, u"B.mp3"_s, u"dir"_s}},
        FilterCase{QStringLiteral("ä"), 1, QStringList{u"a.mp3"_s}}, FilterCase{QStringLiteral("SS"), 1, QStringList{}},
        FilterCase{QStringLiteral("ß"), 1, QStringList{u"é.ogg"_s}},
        FilterCase{QStringLiteral(" "), 1, QStringList{u"dir"_s}},
        FilterCase{QStringLiteral("zeb"), 2, QStringList{u"b.mp3"_s, u"é.ogg"_s, u"B.mp3"_s}},
        FilterCase{QStringLiteral("Äp"), 2, QStringList{u"a.mp3"_s}},
        FilterCase{QStringLiteral("ple"), 2, QStringList{u"dir"_s}},
        FilterCase{QStringLiteral("19"), 7, QStringList{u"b.mp3"_s, u"a.mp3"_s, u"B.mp3"_s, u"dir"_s}},
        FilterCase{QStringLiteral("zzz"), 2, QStringList{}}, FilterCase{QStringLiteral("a"), 11, QStringList{}},
        FilterCase{QStringLiteral("a"), -1, QStringList{}}));

} // namespace

namespace {

// Texts compare by UTF-16 units: a character beyond the basic plane sorts before U+FF21.
TEST(DQLibraryOrderTableSortUnits, ComparesUTF16UnitsAndWholeTexts)
{
    DQLibraryList list;
    qint64 position = -1;
    // The files go in exactly in descending order, so the ascending sort must move them all, and a
    // pair wrongly taken as equal would stay reversed. long1 and long2 differ only in the ninth
    // unit, and nul equals short up to a trailing zero character. The smile is stored as
    // surrogates starting with 0xD83D, below 0xFF21, though its code point is higher.
    list.insertFiles({makeFile(QStringLiteral("/m/wide"), tags(QString(QChar(0xFF21)), std::nullopt, std::nullopt)),
                      makeFile(QStringLiteral("/m/smile"), tags(QString::fromUcs4(U"\U0001F600"), std::nullopt, std::nullopt)),
                      makeFile(QStringLiteral("/m/long2"), tags(QStringLiteral("abcdefgh2"), std::nullopt, std::nullopt)),
                      makeFile(QStringLiteral("/m/long1"), tags(QStringLiteral("abcdefgh1"), std::nullopt, std::nullopt)),
                      makeFile(QStringLiteral("/m/nul"), tags(QStringLiteral("ab") + QChar(0), std::nullopt, std::nullopt)),
                      makeFile(QStringLiteral("/m/short"), tags(QStringLiteral("ab"), std::nullopt, std::nullopt))},
                     position);
    list.sort({up("title")});
    EXPECT_EQ(names(list.aryItems()),
              (QStringList{u"short"_s, u"nul"_s, u"long1"_s, u"long2"_s, u"smile"_s, u"wide"_s}));
    // This sort starts from the ascending order, so here too a false tie would leave two files the
    // wrong way round.
    list.sort({down("title")});
    EXPECT_EQ(names(list.aryItems()),
              (QStringList{u"wide"_s, u"smile"_s, u"long2"_s, u"long1"_s, u"nul"_s, u"short"_s}));
}

} // namespace

namespace {

// The order one stable sort of the values themselves gives: absent first, then texts by UTF-16
// units, numbers by value.
FileList sortedByValues(FileList files, const QList<DQSortDescriptor>& descriptors)
{
    // Gives -1, 0 or 1 for ascending order; the direction is applied by the caller, so that
    // descending also reverses the place of absent values.
    const auto compare = [](const ZORAudioFilePtr& a, const ZORAudioFilePtr& b, const QString& key) {
        if (key == QLatin1String("duration"))
            return a->duration() < b->duration() ? -1 : (b->duration() < a->duration() ? 1 : 0);
        // The file name is not among the tags and is asked of the file itself. Other keys are
        // looked up in the tags, where a missing key gives no value rather than an empty text.
        const auto value = [&key](const ZORAudioFile& file) -> std::optional<QString> {
            if (key == QLatin1String("fileName"))
                return file.fileName();
            const auto found = file.dicReadInfo().constFind(key);
            return found == file.dicReadInfo().constEnd() ? std::nullopt : std::optional<QString>(*found);
        };
        const std::optional<QString> x = value(*a);
        const std::optional<QString> y = value(*b);
        // Reached with just one side present: the absent one ranks lower. When both are absent the
        // next line calls them equal, which leaves the decision to the next descriptor.
        if (x.has_value() != y.has_value())
            return x.has_value() ? 1 : -1;
        return x ? QString::compare(*x, *y, Qt::CaseSensitive) : 0;
    };
    // The first descriptor that tells two files apart decides. If none does, the comparison is
    // false both ways, which the stable sort takes as a tie and keeps the order the files came in.
    std::stable_sort(files.begin(), files.end(), [&](const ZORAudioFilePtr& a, const ZORAudioFilePtr& b) {
        for (const DQSortDescriptor& descriptor : descriptors) {
            if (const int result = compare(a, b, descriptor.key))
                return descriptor.ascending ? result < 0 : result > 0;
        }
        return false;
    });
    return files;
}

// Values that share long beginnings, differ in case and accents, or are empty or absent.
QMap<QString, QString> awkwardTags(quint32 seed)
{
    static const QStringList texts{QStringLiteral("The Long Prefix Shared By Many"), QStringLiteral("The Long Prefix Shared By Many 2"),
                                   QStringLiteral("the long prefix shared by many"), QStringLiteral("Ärger"), QStringLiteral("Arger"),
                                   QStringLiteral("Straße"), QStringLiteral(""), QStringLiteral("a"), QStringLiteral("B"),
                                   QStringLiteral("10"), QStringLiteral("9"), QString::fromUcs4(U"\U0001F600 smile")};
    // A seed divisible by 7 gives no title and one divisible by 5 no album, so 35 gives neither.
    // Dividing by 3 first makes the album differ from the title: seed 8 takes entry 8, "B", as
    // title and entry 2, the lower-case prefix, as album.
    QMap<QString, QString> tags;
    if (seed % 7 != 0)
        tags.insert(QStringLiteral("title"), texts[seed % texts.size()]);
    if (seed % 5 != 0)
        tags.insert(QStringLiteral("album"), texts[(seed / 3) % texts.size()]);
    return tags;
}

FileList awkwardFiles(int count, int first)
{
    FileList files;
    for (int i = first; i < first + count; ++i) {
        // The unsigned product wraps, which scatters neighbouring numbers yet gives the same files
        // on each run. For i = 1 the shifted seed is 10368889: title entry 1, album entry 8 and a
        // duration of 35. Durations stay within 0 to 49, so many files tie.
        const auto seed = quint32(i) * 2654435761u;
        files.append(makeFile(QStringLiteral("/m/%1.mp3").arg(i), awkwardTags(seed >> 8), double((seed >> 4) % 50)));
    }
    return files;
}

// Enough files for the sort and the search to work in several slices.
constexpr int SlicedCount = 25000;

TEST(DQLibraryOrderTableSortChanges, AChangedLibrarySortsAsOneStableSortOfItsValues)
{
    DQLibraryList list;
    qint64 position = -1;
    const FileList files = awkwardFiles(SlicedCount, 0);
    list.insertFiles(files, position);
    const QList<DQSortDescriptor> first{up("album"), down("title")};
    // The expected order must be taken before the list is sorted, because ties follow the order
    // the list has at that moment. The same holds for each later sort in this test.
    FileList expected = sortedByValues(list.aryItems(), first);
    list.sort(first);
    ASSERT_EQ(list.aryItems(), expected);

    // Values edited, rows removed, files added in the middle.
    for (int i = 0; i < 60; ++i)
        asRead(*files[i * 97])
            .setTitle(i % 2 ? QStringLiteral("The Long Prefix Shared By Many 1") : QStringLiteral("ärger"));
    list.removeRows({0, 5, 17, 400, 9000});
    position = 300;
    // Numbering goes on from SlicedCount, so the added files share no name with the earlier ones.
    list.insertFiles(awkwardFiles(500, SlicedCount), position);
    const QList<DQSortDescriptor> second{up("title"), down("album"), up("duration")};
    expected = sortedByValues(list.aryItems(), second);
    list.sort(second);
    ASSERT_EQ(list.aryItems(), expected);

    // Only the first direction turned.
    const QList<DQSortDescriptor> flipped{down("title"), down("album"), up("duration")};
    // Turning the first key round is not the same as reversing the list: files with equal titles
    // must still follow album down and duration up, and full ties keep their places.
    expected = sortedByValues(list.aryItems(), flipped);
    list.sort(flipped);
    ASSERT_EQ(list.aryItems(), expected);

    // With a filter, only the shown files, some of them changed since.
    list.filter(QStringLiteral("prefix"), 1);
    ASSERT_FALSE(list.filteredItems().isEmpty());
    asRead(*list.filteredItems()[3]).setAlbum(QStringLiteral("Arger"));
    const QList<DQSortDescriptor> third{up("fileName"), up("album")};
    // The expectation starts from the shown files in their present order, read after the album
    // edit, so the sort has to use the edited value.
    expected = sortedByValues(list.filteredItems(), third);
    list.sort(third);
    EXPECT_EQ(list.filteredItems(), expected);
}

TEST(DQLibraryOrderTableSortChanges, ASlicedSearchFindsWhatTheValuesHold)
{
    DQLibraryList list;
    qint64 position = -1;
    const FileList files = awkwardFiles(SlicedCount, 0);
    list.insertFiles(files, position);
    // The edited title sits on the last row, so a search that drops its final slice misses it. It
    // also matches "ärg", while "unique ä" matches nothing else.
    asRead(*files[SlicedCount - 1]).setTitle(QStringLiteral("Unique ÄRGER"));
    for (const QString& text : {QStringLiteral("PREFIX"), QStringLiteral("ärg"), QStringLiteral("unique ä")}) {
        list.filter(text, 1);
        FileList expected;
        for (const ZORAudioFilePtr& file : list.aryItems()) {
            // A file without a title yields an empty text here, which contains none of the
            // searched texts, so it is never expected.
            const QString title = file->dicReadInfo().value(QStringLiteral("title"));
            if (title.contains(text, Qt::CaseInsensitive))
                expected.append(file);
        }
        EXPECT_EQ(list.filteredItems(), expected) << text.toStdString();
    }
    // The last filter of the loop is still set. Naming the one file outright makes sure that the
    // comparison above did not pass on two empty lists.
    EXPECT_EQ(list.filteredItems(), FileList{files[SlicedCount - 1]});
}

} // namespace

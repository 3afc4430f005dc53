// Sort keys made off the main thread: read by the thread that holds a file (as the load's
// readers do) and ranked on a worker, they sort as the keys the main thread reads would.
#include "library/DQLibraryList.h"
#include "platform/core/Workers.h"
#include "tests/common/TestSupport.h"
#include "tests/library/LibraryTestFiles.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <cstdlib>
#include <optional>
#include <tuple>

namespace {

using namespace Qt::Literals::StringLiterals;
using FileList = DQLibraryList::FileList;
using librarytest::makeFile;

// More files than the main thread ranks in passing, so that a worker ranks them.
constexpr int kFiles = 6000;

// The files' sort values in the columns, read on a worker thread.
DQSortKeyReader::Values readOnAWorker(const FileList& files, const QStringList& columns)
{
    DQSortKeyReader::Values values;
    platform::Workers::start([&] {
        const DQSortKeyReader reader(columns);
        for (const ZORAudioFilePtr& file : files)
            values.append(reader.read(*file));
    }).wait();
    return values;
}

QStringList paths(const FileList& files)
{
    QStringList result;
    for (const ZORAudioFilePtr& file : files)
        result.append(file->filePath());
    return result;
}

QString text(const DQSortKey& key) { return QStringView(key.text, key.length).toString(); }

// One column over files of these values in turn (none: the field is absent).
struct KeysCase {
    const char* name;
    QString column;
    QList<std::optional<QString>> values;
};

FileList filesOf(const KeysCase& c)
{
    FileList files;
    for (int i = 0; i < kFiles; ++i) {
        const std::optional<QString>& value = c.values[i % c.values.size()];
        QMap<QString, QString> tags;
        if (value && c.column != "fileName"_L1)
            tags.insert(c.column, *value);
        const QString name = c.column == "fileName"_L1 && value ? *value : QString::number(i);
        // Durations by the value's place, several files apiece.
        const double duration = c.column == "duration"_L1 ? (i % c.values.size()) * 0.25 - 1 : 0;
        files.append(makeFile(QStringLiteral("/m/%1/%2").arg(i).arg(name), tags, duration));
    }
    return files;
}

class DQLibrarySortKeysOffMain : public ::testing::TestWithParam<KeysCase> {};

TEST_P(DQLibrarySortKeysOffMain, SortAsTheMainThreadsKeys)
{
    const KeysCase& c = GetParam();
    const FileList files = filesOf(c);
    const DQSortKeyReader::Values aside = readOnAWorker(files, {c.column});
    ASSERT_EQ(aside.values.size(), size_t(kFiles));
    const DQSortKeyReader here({c.column});
    for (qsizetype i = 0; i < c.values.size(); ++i) {
        const DQSortKeyReader::FileValues main = here.read(*files[i]);
        const DQSortKey& a = aside.values[size_t(i)].key;
        const DQSortKey& b = main.values.at(0).key;
        EXPECT_EQ(aside.revisions[size_t(i)], main.revision);
        EXPECT_EQ(std::tie(a.kind, a.prefix, a.prefix2, a.prefix3, a.length),
                  std::tie(b.kind, b.prefix, b.prefix2, b.prefix3, b.length))
            << "value " << i;
        EXPECT_EQ(text(a), text(b)) << "value " << i;
    }

    DQLibraryList adopted;
    DQLibraryList read;
    qint64 position = -1;
    adopted.insertFiles(files, position);
    position = -1;
    read.insertFiles(files, position);
    adopted.adoptSortValues(files, {c.column}, aside);
    EXPECT_TRUE(adopted.isRankingSortKeys()) << "many keys are ranked on a worker";
    for (const bool ascending : {true, false, true}) {
        adopted.sort({{c.column, ascending}});
        read.sort({{c.column, ascending}});
        EXPECT_EQ(paths(adopted.aryItems()), paths(read.aryItems())) << (ascending ? "ascending" : "descending");
    }
    EXPECT_EQ(adopted.sortKeysRead(), 0) << "the main thread read no key";
    EXPECT_EQ(read.sortKeysRead(), kFiles);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, DQLibrarySortKeysOffMain,
    ::testing::Values(
        KeysCase{"EmptyAndAbsent", u"title"_s, {u""_s, std::nullopt, u"b"_s, u""_s, u"a"_s}},
        KeysCase{"NumbersAsText", u"date"_s, {u"2001"_s, u"999"_s, u"10"_s, u"-5"_s, u"2001-03-04"_s, u"0"_s}},
        KeysCase{"NonAscii",
                 u"artist"_s,
                 {u"Éclair"_s, u"eclair"_s, u"Ärger"_s, u"日本語のアーティスト名"_s, u"𝄞 clef"_s, u"Zoë"_s, u"zoe"_s}},
        KeysCase{"TrackForms", u"track"_s, {u"3/12"_s, u"3"_s, u"03/12"_s, u"12/12"_s, u"3/9"_s, u"/12"_s, u""_s}},
        KeysCase{"LongSharedPrefixes",
                 u"album"_s,
                 {u"The Complete Recordings, Volume 2"_s, u"The Complete Recordings, Volume 10"_s,
                  u"The Complete Recordings"_s, u"The Complete Recordings, Volume 2"_s, u"The Complete Rec"_s}},
        KeysCase{"LongTextsHeldCompactly",
                 u"title"_s,
                 {QString(200, u'a') + u"2"_s, QString(200, u'a') + u"10"_s, QString(200, u'a'),
                  QString(130, u'\u00e9'), QString(127, u'a')}},
        KeysCase{"FileNames", u"fileName"_s, {u"b.mp3"_s, u"a.flac"_s, u"B.mp3"_s, u"ä.ogg"_s, u"a.flac "_s}},
        KeysCase{"Durations", u"duration"_s, {u"x"_s, u"y"_s, u"z"_s, u"w"_s, u"v"_s, u"u"_s, u"t"_s}},
        KeysCase{"NoSuchColumn", u"noSuchColumn"_s, {u"b"_s, u"a"_s}}),
    [](const ::testing::TestParamInfo<KeysCase>& info) { return std::string(info.param.name); });

// When files take new values, measured against the keys read off the main thread.
enum class EditAt { BeforeTheyAreTaken, WhileAWorkerRanks, AfterTheRanksLanded };

std::string editName(const ::testing::TestParamInfo<EditAt>& info)
{
    switch (info.param) {
    case EditAt::BeforeTheyAreTaken:
        return "BeforeTheyAreTaken";
    case EditAt::WhileAWorkerRanks:
        return "WhileAWorkerRanks";
    case EditAt::AfterTheRanksLanded:
        break;
    }
    return "AfterTheRanksLanded";
}

class DQLibrarySortKeysEdited : public ::testing::TestWithParam<EditAt> {};

// An edited file sorts by its new value, and only the edited files' keys are read again.
TEST_P(DQLibrarySortKeysEdited, SortByTheNewValues)
{
    const QString title = u"title"_s;
    constexpr int kEditEvery = 7;
    FileList files;
    for (int i = 0; i < kFiles; ++i)
        files.append(makeFile(QStringLiteral("/m/%1").arg(i),
                              {{title, QStringLiteral("t%1").arg((i * 7919) % kFiles, 5, 10, QLatin1Char('0'))}}));
    DQSortKeyReader::Values values = readOnAWorker(files, {title});
    DQLibraryList list;
    qint64 position = -1;
    list.insertFiles(files, position);
    const auto edit = [&] {
        for (int i = 0; i < kFiles; i += kEditEvery)
            files[i]->setter(title, QStringLiteral("e%1").arg(kFiles - i, 5, 10, QLatin1Char('0')));
    };
    if (GetParam() == EditAt::BeforeTheyAreTaken)
        edit();
    list.adoptSortValues(files, {title}, std::move(values));
    if (GetParam() == EditAt::WhileAWorkerRanks) {
        ASSERT_TRUE(list.isRankingSortKeys());
        edit();
    }
    if (GetParam() == EditAt::AfterTheRanksLanded) {
        ASSERT_TRUE(testsupport::spinUntil([&] { return !list.isRankingSortKeys(); }, 20000));
        edit();
    }

    list.sort({{title, true}});

    QStringList expected;
    for (const ZORAudioFilePtr& file : files)
        expected.append(file->dicReadInfo().value(title));
    std::sort(expected.begin(), expected.end());
    QStringList sorted;
    for (const ZORAudioFilePtr& file : list.aryItems())
        sorted.append(file->dicReadInfo().value(title));
    EXPECT_EQ(sorted, expected);
    EXPECT_EQ(list.sortKeysRead(), (kFiles + kEditEvery - 1) / kEditEvery);
}

INSTANTIATE_TEST_SUITE_P(When, DQLibrarySortKeysEdited,
                         ::testing::Values(EditAt::BeforeTheyAreTaken, EditAt::WhileAWorkerRanks,
                                           EditAt::AfterTheRanksLanded),
                         editName);

// The library emptied, or gone, while a worker ranks: the worker ends on its own.
TEST(DQLibrarySortKeys, ALibraryEmptiedWhileAWorkerRanksLetsItEnd)
{
    for (const bool destroy : {false, true}) {
        const FileList files = filesOf({"", u"title"_s, {u"b"_s, u"a"_s, u"The same text at some length"_s}});
        auto list = std::make_unique<DQLibraryList>();
        qint64 position = -1;
        list->insertFiles(files, position);
        list->adoptSortValues(files, {u"title"_s}, readOnAWorker(files, {u"title"_s}));
        ASSERT_TRUE(list->isRankingSortKeys());
        if (destroy)
            list.reset();
        else
            list->clear();
        EXPECT_TRUE(platform::Workers::waitForIdle(20000));
        testsupport::spinFor(10);
        if (list) {
            EXPECT_FALSE(list->isRankingSortKeys());
        }
    }
}

// Ranks the keys of many files on a worker, quits at once, and exits with 0 when the quit
// returned promptly and the library still sorts right by itself.
[[noreturn]] void rankThenQuit()
{
    constexpr int kMany = 200000;
    const QString title = u"title"_s;
    FileList files;
    for (int i = 0; i < kMany; ++i)
        files.append(
            makeFile(QStringLiteral("/m/%1").arg(i),
                     {{title, QStringLiteral("A title %1").arg((i * 7919) % kMany, 6, 10, QLatin1Char('0'))}}));
    DQLibraryList list;
    qint64 position = -1;
    list.insertFiles(files, position);
    list.adoptSortValues(files, {title}, readOnAWorker(files, {title}));
    const bool ranking = list.isRankingSortKeys();
    QElapsedTimer clock;
    clock.start();
    platform::Workers::quit();
    const bool prompt = clock.elapsed() < 5000;
    list.sort({{title, true}});
    bool sorted = true;
    for (qsizetype i = 1; i < list.aryItems().size(); ++i)
        sorted = sorted
            && list.aryItems()[i - 1]->dicReadInfo().value(title).toString()
                < list.aryItems()[i]->dicReadInfo().value(title).toString();
    std::exit(ranking && prompt && sorted && list.aryItems().size() == kMany ? 0 : 1);
}

// A quit while a worker ranks stops it and waits for it; the quit is for good, so it runs in a
// process of its own.
TEST(DQLibrarySortKeysDeathTest, AQuitWhileAWorkerRanksJoinsIt)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(rankThenQuit(), ::testing::ExitedWithCode(0), "");
}

} // namespace

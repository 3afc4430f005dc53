#include "library/DQLibraryLoader.h"
#include "platform/core/Workers.h"
#include "tests/common/TestSupport.h"
#include "tests/library/LibraryTestFiles.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>

using namespace Qt::Literals::StringLiterals;

namespace {

// Starts a slow load of many files, quits once the first was read, and exits with 0 when the
// load stopped early, read nothing more once the quit returned and told the closing window
// nothing.
[[noreturn]] void loadThenQuit()
{
    constexpr int kFiles = 200;
    QTemporaryDir dir;
    QStringList paths;
    const QString fixture = testsupport::fixturePath(QStringLiteral("mp3-id3v24.mp3"));
    for (int i = 0; i < kFiles; ++i) {
        paths << dir.filePath(QStringLiteral("%1.mp3").arg(i));
        QFile::link(fixture, paths.last());
    }
    std::atomic<int> read{0};
    bool told = false;
    QObject receiver;
    const DQLibraryLoader::Callbacks callbacks{[](const QString&) {}, [](const DQLibraryLoader::Batch&) {},
                                               [&told](qsizetype) { told = true; }};
    const auto slowRead = [&read](const QString& path) {
        ++read;
        QThread::msleep(5);
        return librarytest::makeFile(path);
    };
    DQLibraryLoader::start(paths, {}, std::make_shared<std::atomic<bool>>(false), slowRead, &receiver, callbacks);
    if (!testsupport::spinUntil([&read] { return read.load() > 0; }, 20000))
        std::exit(2);
    platform::Workers::quit();
    const int atQuit = read.load();
    testsupport::spinFor(50);
    std::exit(atQuit < kFiles && read.load() == atQuit && !told ? 0 : 1);
}

// A load still reading at quit stops there and never outlives the quit, so it never outlives
// the window, and its end is not announced to it. The quit is for good, so it runs in a process of its own.
TEST(DQLibraryLoaderDeathTest, TheQuitStopsALoadAndWaitsForIt)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(loadThenQuit(), ::testing::ExitedWithCode(0), "");
}

// Empty files in the folder, named in order; their paths.
QStringList emptyFiles(const QTemporaryDir& dir, qsizetype count)
{
    QStringList paths;
    for (qsizetype i = 0; i < count; ++i) {
        paths << dir.filePath(QStringLiteral("%1.mp3").arg(i, 5, 10, QLatin1Char('0')));
        QFile(paths.last()).open(QIODevice::WriteOnly);
    }
    return paths;
}

// A view whose painting takes a while, as a table full of rows does.
class SlowPainting : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        ++paints;
        QThread::msleep(5);
    }
};

// Files read faster than the main thread takes them reach it in batches it takes in short
// steps, one at a time with its other events between them (the painting each batch asked for,
// the timers), each file once and in order.
TEST(DQLibraryLoaderTest, FastReadsComeInBoundedBatchesOneAtATime)
{
    const QTemporaryDir dir;
    const QStringList paths = emptyFiles(dir, 6 * DQLibraryLoader::BatchFiles + 5);
    SlowPainting view;
    view.resize(40, 20);
    view.show();
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&ticks] { ++ticks; });
    tick.start(0);
    QList<qsizetype> sizes;
    QList<int> ticksAtBatch;
    QList<int> paintsAtBatch;
    QList<qsizetype> toComeAtBatch;
    QList<qsizetype> loadedAtBatch;
    QStringList loaded;
    bool finished = false;
    QObject receiver;
    const DQLibraryLoader::Callbacks callbacks{[](const QString&) {},
                                               [&](const DQLibraryLoader::Batch& batch) {
                                                   sizes.append(batch.files.size());
                                                   ticksAtBatch.append(ticks);
                                                   paintsAtBatch.append(view.paints);
                                                   for (const ZORAudioFilePtr& file : batch.files)
                                                       loaded.append(file->filePath());
                                                   toComeAtBatch.append(batch.toCome);
                                                   loadedAtBatch.append(loaded.size());
                                                   view.update();
                                                   // A main thread slower than the reads.
                                                   QThread::msleep(20);
                                               },
                                               [&finished](qsizetype) { finished = true; }};
    DQLibraryLoader::start(
        paths, {}, std::make_shared<std::atomic<bool>>(false),
        [](const QString& path) { return librarytest::makeFile(path); }, &receiver, callbacks);
    ASSERT_TRUE(testsupport::spinUntil([&finished] { return finished; }, 20000));
    EXPECT_EQ(loaded, paths);
    for (const qsizetype size : sizes)
        EXPECT_LE(size, DQLibraryLoader::BatchFiles);
    // Each batch tells how many files are still to come, so that room is made for them once.
    for (qsizetype i = 0; i < toComeAtBatch.size(); ++i)
        EXPECT_EQ(toComeAtBatch[i], paths.size() - loadedAtBatch[i]) << "batch " << i;
    for (qsizetype i = 1; i < ticksAtBatch.size(); ++i) {
        EXPECT_GT(ticksAtBatch[i], ticksAtBatch[i - 1]) << "batch " << i << " was queued behind the one before";
        EXPECT_GT(paintsAtBatch[i], paintsAtBatch[i - 1]) << "batch " << i << " came before the view was painted";
    }
}

// A tree whose names a plain character order, or the file system's, would list otherwise.
const QStringList TreeFiles = {
    u"album/10 ten.mp3"_s, u"album/2 two.mp3"_s,     u"album/1 one.mp3"_s,     u"album/B side.mp3"_s,
    u"album/a side.mp3"_s, u"album/CD 10/1 x.mp3"_s, u"album/cd 2/10 y.mp3"_s, u"album/cd 2/9 y.mp3"_s,
    u"album/Cd 1/z.mp3"_s, u"album/e.mp3"_s,         u"loose/3 loose.mp3"_s,
};
// Depth first, each folder's items in natural name order, the paths in the order given.
const QStringList TreeOrder = {
    u"loose/3 loose.mp3"_s,   u"album/1 one.mp3"_s,     u"album/2 two.mp3"_s,  u"album/10 ten.mp3"_s,
    u"album/a side.mp3"_s,    u"album/B side.mp3"_s,    u"album/Cd 1/z.mp3"_s, u"album/cd 2/9 y.mp3"_s,
    u"album/cd 2/10 y.mp3"_s, u"album/CD 10/1 x.mp3"_s, u"album/e.mp3"_s,
};

class DQLibraryLoaderOrder : public ::testing::TestWithParam<int> {};

// However many readers read the files, and whatever order they finish in, the files reach the
// library in the order of the paths given, a folder's files in natural name order.
TEST_P(DQLibraryLoaderOrder, FilesArriveInImportOrderWhateverTheReaders)
{
    QTemporaryDir dir;
    for (const QString& relative : TreeFiles) {
        const QString path = dir.filePath(relative);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    for (int run = 0; run < 3; ++run) {
        QStringList arrived;
        bool finished = false;
        QObject receiver;
        DQLibraryLoader::Callbacks callbacks;
        callbacks.folderFound = [](const QString&) {};
        callbacks.filesLoaded = [&](DQLibraryLoader::Batch& batch) {
            for (const ZORAudioFilePtr& file : batch.files)
                arrived.append(QDir(dir.path()).relativeFilePath(file->filePath()));
        };
        callbacks.finished = [&finished](qsizetype) { finished = true; };
        // Each read takes its own while, so the readers finish out of order.
        const auto unevenRead = [](const QString& path) {
            QThread::usleep(QRandomGenerator::global()->bounded(3000u));
            return librarytest::makeFile(path);
        };
        DQLibraryLoader::start({dir.filePath(u"loose/3 loose.mp3"_s), dir.filePath(u"album"_s)}, {},
                               std::make_shared<std::atomic<bool>>(false), unevenRead, &receiver, callbacks,
                               DQSortKeyReader(), GetParam());
        ASSERT_TRUE(testsupport::spinUntil([&finished] { return finished; }, 20000));
        EXPECT_EQ(arrived.join(u'|').toStdString(), TreeOrder.join(u'|').toStdString()) << "run " << run;
    }
}

INSTANTIATE_TEST_SUITE_P(Readers, DQLibraryLoaderOrder, ::testing::Values(1, 2, 4, 8));

} // namespace

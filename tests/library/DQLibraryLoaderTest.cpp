#include "library/DQLibraryLoader.h"
#include "platform/core/Workers.h"
#include "tests/common/TestSupport.h"
#include "tests/library/LibraryTestFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdlib>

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

} // namespace

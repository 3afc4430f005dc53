#include "platform/core/Workers.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Slices.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

using platform::Workers::CancelFlag;

// Counts the threads that ever ran a piece of work: a thread made afresh for every run counts
// once per piece.
std::atomic<int> g_threadsSeen{0};
void noteThread()
{
    thread_local bool seen = false;
    if (!std::exchange(seen, true))
        ++g_threadsSeen;
}

TEST(Workers, ForEachDoesEveryIndexOnceAndTheFirstOnTheCallingThread)
{
    for (size_t width : {size_t(1), size_t(3), size_t(8), size_t(40)}) {
        std::vector<std::atomic<int>> done(25);
        std::thread::id first;
        platform::Workers::forEach(done.size(), width, [&](size_t index) {
            if (index == 0)
                first = std::this_thread::get_id();
            ++done[index];
            return true;
        });
        for (const std::atomic<int>& count : done)
            EXPECT_EQ(count.load(), 1) << "width " << width;
        EXPECT_EQ(first, std::this_thread::get_id()) << "width " << width;
    }
}

TEST(Workers, ForEachStartsNothingOnceACallAnsweredFalse)
{
    std::vector<int> ran;
    platform::Workers::forEach(10, 1, [&](size_t index) {
        ran.push_back(int(index));
        return index != 3;
    });
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3}));
}

TEST(Workers, SlicesReuseTheWorkersThreads)
{
    const int threadsBefore = g_threadsSeen.load();
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<int> offCaller{0};
    constexpr int kRuns = 400;
    for (int run = 0; run < kRuns; ++run) {
        platform::Slices::run(8000, 8, [&](size_t, size_t, size_t) {
            if (std::this_thread::get_id() == caller)
                return;
            noteThread();
            ++offCaller;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        });
    }
    // Fresh threads would run one slice each; the workers' threads, however many are free,
    // run many.
    const int threads = g_threadsSeen.load() - threadsBefore;
    EXPECT_GT(offCaller.load(), 2 * threads) << threads << " threads ran " << offCaller.load() << " slices";
}

// Tasks that themselves wait for slices, more of them than there are cores: each caller does
// what no thread took, so none waits for a thread that never comes.
TEST(Workers, TasksThatWaitForSlicesDoNotDeadlock)
{
    constexpr int kTasks = 64;
    std::atomic<int> finished{0};
    std::vector<platform::Workers::Task> tasks;
    for (int i = 0; i < kTasks; ++i) {
        tasks.push_back(platform::Workers::start([&finished] {
            std::atomic<size_t> rows{0};
            platform::Slices::run(1000, 8, [&](size_t begin, size_t end, size_t) {
                // A slice that waits for slices of its own.
                platform::Slices::run(end - begin, 4, [&](size_t from, size_t to, size_t) { rows += to - from; });
            });
            if (rows.load() == 1000)
                ++finished;
        }));
    }
    for (const platform::Workers::Task& task : tasks)
        task.wait();
    EXPECT_EQ(finished.load(), kTasks);
}

TEST(Workers, AWaitOnTheMainThreadServesTheMainQueue)
{
    bool ranOnMain = false;
    const platform::Workers::Task task = platform::Workers::start([&ranOnMain] {
        platform::Dispatch::mainSync([&ranOnMain] { ranOnMain = platform::Dispatch::isMainThread(); });
    });
    task.wait();
    EXPECT_TRUE(task.isFinished());
    EXPECT_TRUE(ranOnMain);
}

// The quit is for good, so it runs in a process of its own.
TEST(WorkersDeathTest, QuitStopsEveryTaskThroughItsFlagAndWaitsForAll)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            auto waiting = std::make_shared<std::atomic<bool>>(false);
            std::atomic<bool> askedMain{false};
            std::atomic<bool> ended{false};
            // A task that polls its flag and asks the main thread for something as it stops.
            platform::Workers::start(
                [waiting, &askedMain, &ended] {
                    while (!waiting->load())
                        QThread::msleep(1);
                    platform::Dispatch::mainSync([&askedMain] { askedMain = true; });
                    ended = true;
                },
                waiting);
            QElapsedTimer clock;
            clock.start();
            platform::Workers::quit();
            const bool prompt = clock.elapsed() < 5000;
            // A task started after the quit began is told to stop at once, and still runs.
            auto late = std::make_shared<std::atomic<bool>>(false);
            std::atomic<bool> lateRan{false};
            platform::Workers::start([&lateRan] { lateRan = true; }, late).wait();
            std::exit(ended && askedMain && prompt && late->load() && lateRan && platform::Workers::isQuitting() ? 0
                                                                                                                 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace

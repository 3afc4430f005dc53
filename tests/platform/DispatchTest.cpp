/*
 * Checks how work is handed to the main thread and to a serial queue: inline, waiting, queued,
 * delayed, or held back until a paint has happened. The test body runs on the main thread, so
 * queued blocks run only when it spins the event loop, and a worker that waits for the main thread
 * needs that spinning before it can be joined. The serial queue tests lean on its destructor,
 * which finishes the tasks given before it returns.
 */
#include "platform/core/Dispatch.h"
#include "platform/core/SerialQueue.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QWidget>

#include <atomic>
#include <thread>

using namespace Qt::Literals::StringLiterals;

namespace Dispatch = platform::Dispatch;
using testsupport::spinUntil;

TEST(Dispatch, MainSyncFromTheMainThreadRunsInline)
{
    bool ran = false;
    // Queueing the block and waiting for it would hang here, as the waiting thread is the one that
    // has to run it.
    Dispatch::mainSync([&] { ran = Dispatch::isMainThread(); });
    EXPECT_TRUE(ran);
}

TEST(Dispatch, MainSyncFromAWorkerWaitsForTheMainThread)
{
    std::atomic<bool> onMain{false}, returned{false};
    // A plain int will do: the worker reads it after mainSync has returned, which comes after the
    // write.
    int value = 0;
    std::thread worker([&] {
        Dispatch::mainSync([&] {
            onMain = Dispatch::isMainThread();
            value = 42;
        });
        // mainSync has returned only after the block ran.
        EXPECT_EQ(value, 42);
        returned = true;
    });
    // Spin first, join second. Joining at once would block the main thread while the worker waits
    // for it, and neither would go on.
    EXPECT_TRUE(spinUntil([&] { return returned.load(); }));
    worker.join();
    EXPECT_TRUE(onMain);
}

TEST(Dispatch, MainAsyncKeepsOrderAndRunsOnTheMainThread)
{
    // Not locked, because the worker only queues the blocks; the list itself is touched on the
    // main thread.
    QStringList order;
    std::atomic<bool> allOnMain{true};
    std::thread worker([&] {
        for (int i = 0; i < 5; ++i)
            Dispatch::mainAsync([&, i] {
                allOnMain = allOnMain && Dispatch::isMainThread();
                order << QString::number(i);
            });
    });
    worker.join();
    // The worker is done but the event loop has not turned, so a filled list would mean that
    // blocks ran on the worker.
    EXPECT_TRUE(order.isEmpty());
    EXPECT_TRUE(spinUntil([&] { return order.size() == 5; }));
    EXPECT_EQ(order, (QStringList{u"0"_s, u"1"_s, u"2"_s, u"3"_s, u"4"_s}));
    EXPECT_TRUE(allOnMain);
}

TEST(Dispatch, AfterWaitsAtLeastTheDelay)
{
    for (bool fromWorker : {false, true}) {
        QElapsedTimer timer;
        timer.start();
        std::atomic<qint64> firedAt{-1};
        // The delayed block refers to the timer and firedAt of this round, so the round waits for
        // it before they go out of scope.
        auto arm = [&] { Dispatch::after(0.1, [&] { firedAt = timer.elapsed(); }); };
        if (fromWorker)
            std::thread(arm).join();
        else
            arm();
        EXPECT_TRUE(spinUntil([&] { return firedAt >= 0; }, 3000));
        // 95 instead of 100 leaves room for a timer that fires up to 5 ms early.
        EXPECT_GE(firedAt.load(), 95) << "from worker: " << fromWorker;
    }
}

namespace {

class PaintCounter : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

} // namespace

TEST(Dispatch, AfterTurnComesOnceTheTurnHasPainted)
{
    PaintCounter widget;
    widget.resize(40, 20);
    widget.show();
    // The first paint has to be over, or it could be counted as the one caused by update() below.
    ASSERT_TRUE(spinUntil([&] { return widget.paints > 0; }));
    for (bool fromWorker : {false, true}) {
        const int before = widget.paints;
        // -1 marks a block that has not run, since 0 would be a possible paint count.
        int paintsSeen = -1;
        int paintsSeenByQueuedCall = -1;
        // A step of work that changes what the widget shows, as a step of a long job does.
        Dispatch::mainAsync([&] {
            // update() only schedules a paint, so the count is still `before` while this step
            // runs.
            widget.update();
            const auto follow = [&] {
                // Asked for first yet due last: the paint has to come between the queued call
                // below and this one.
                Dispatch::afterTurn([&] { paintsSeen = widget.paints; });
                Dispatch::mainAsync([&] { paintsSeenByQueuedCall = widget.paints; });
            };
            // The join keeps the main thread inside this step, so both requests are made before it
            // can paint or run either block.
            if (fromWorker)
                std::thread(follow).join();
            else
                follow();
        });
        ASSERT_TRUE(spinUntil([&] { return paintsSeen >= 0 && paintsSeenByQueuedCall >= 0; }));
        EXPECT_GT(paintsSeen, before) << "from worker: " << fromWorker;
        // What only waits for the queue runs before the paint.
        EXPECT_EQ(paintsSeenByQueuedCall, before) << "from worker: " << fromWorker;
    }
}

TEST(SerialQueue, RunsTasksInOrderOneAtATime)
{
    std::vector<int> order;
    // A task running alone raises `running` to 1; two that overlapped could raise it to 2. The
    // plain vector relies on the same one-at-a-time rule.
    std::atomic<int> running{0}, maxRunning{0};
    {
        // The inner scope ends the queue before the checks, and its destructor waits for the 20
        // tasks.
        platform::SerialQueue queue(u"test"_s);
        for (int i = 0; i < 20; ++i)
            queue.async([&, i] {
                maxRunning = std::max(maxRunning.load(), ++running);
                order.push_back(i);
                --running;
            });
    }
    ASSERT_EQ(order.size(), 20u);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(order[i], i);
    EXPECT_EQ(maxRunning.load(), 1);
}

// Tasks given while the worker is finding the queue empty and letting it go still run: the
// next one takes the queue up again.
TEST(SerialQueue, ATaskGivenAsTheQueueFallsIdleStillRuns)
{
    constexpr int kTasks = 3000;
    std::atomic<int> ran{0};
    {
        platform::SerialQueue queue(QStringLiteral("idle"));
        for (int i = 0; i < kTasks; ++i) {
            queue.async([&ran] { ++ran; });
            // A short rest after every third task lets the worker run dry again and again, so that
            // new tasks often arrive just as it goes idle.
            if (i % 3 == 0)
                std::this_thread::sleep_for(std::chrono::microseconds(20));
        }
    }
    EXPECT_EQ(ran.load(), kTasks);
}

TEST(SerialQueue, SyncWaitsAndNestedSyncDoesNotDeadlock)
{
    platform::SerialQueue queue(u"nested"_s);
    EXPECT_EQ(queue.label(), u"nested"_s);
    bool inner = false, outerOnQueue = false;
    queue.sync([&] {
        outerOnQueue = queue.isCurrent();
        // Already on the queue, so the inner block has to run in place; waiting for its turn would
        // mean waiting for the outer block, which waits for it.
        queue.sync([&] { inner = true; });
    });
    EXPECT_TRUE(outerOnQueue);
    EXPECT_TRUE(inner);
    EXPECT_FALSE(queue.isCurrent());
}

/*
 * Runs real command-line tools through TaskWrapper and records the callbacks that reach its
 * controller. A run reports started, then output if there is any, then finished, and last the exit
 * code, so the tests wait for the code to know that a run is over. They also cover tools that
 * cannot start and tasks that are stopped, destroyed or suspended midway. The tools are Unix ones
 * such as /bin/sh and /bin/sleep.
 */
#include "DQBaseCore/Classes/TaskWrapper.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>

using namespace Qt::Literals::StringLiterals;

namespace {

class RecordingController : public TaskWrapperController {
public:
    void processStarted() override { calls.append(QStringLiteral("started")); }
    void processFinished() override { calls.append(QStringLiteral("finished")); }
    void appendOutput(const QString& text) override
    {
        // Output can arrive in any number of pieces, depending on timing. Pieces in a row leave
        // one entry, so the expected order of calls stays fixed while the text is collected in
        // full.
        if (calls.isEmpty() || calls.last() != QStringLiteral("output"))
            calls.append(QStringLiteral("output"));
        output += text;
    }
    void launcherDidTerminatedWithCode(qint32 code) override
    {
        calls.append(QStringLiteral("terminated"));
        this->code = code;
    }

    QStringList calls;
    QString output;
    // Empty until the run has ended, which keeps a running tool apart from one that ended with 0.
    std::optional<qint32> code;
};

struct ToolRun {
    // Must stay declared before task: the constructor passes it on, and because members are
    // destroyed in reverse order, callbacks made while the task is destroyed still find it alive.
    std::shared_ptr<RecordingController> controller = std::make_shared<RecordingController>();
    std::unique_ptr<TaskWrapper> task;

    explicit ToolRun(const QStringList& arguments) : task(std::make_unique<TaskWrapper>(controller, arguments)) {}
    // Gives up at the limit and returns false, so a tool that hangs fails the test instead of
    // blocking it.
    bool finish() { return testsupport::spinUntil([&] { return controller->code.has_value(); }, 10000); }
};

TEST(TaskWrapper, StreamsOutputThenFinishesWithTheExitCode)
{
    // The second text goes to the error stream; both streams are expected in the same output, in
    // the order written.
    ToolRun run({QStringLiteral("/bin/sh"), QStringLiteral("-c"), QStringLiteral("printf 'a\\n'; printf 'b\\n' >&2; exit 3")});
    ASSERT_TRUE(run.task->startProcess());
    ASSERT_TRUE(run.finish());
    EXPECT_EQ(run.controller->calls, (QStringList{u"started"_s, u"output"_s, u"finished"_s, u"terminated"_s}));
    EXPECT_EQ(run.controller->output, QStringLiteral("a\nb\n"));
    EXPECT_EQ(run.controller->code, 3);
}

TEST(TaskWrapper, SilentToolStillReportsEveryStep)
{
    ToolRun run({QStringLiteral("/bin/true")});
    ASSERT_TRUE(run.task->startProcess());
    ASSERT_TRUE(run.finish());
    EXPECT_EQ(run.controller->calls, (QStringList{u"started"_s, u"finished"_s, u"terminated"_s}));
    EXPECT_EQ(run.controller->code, 0);
}

TEST(TaskWrapper, CharacterSplitAcrossReadsIsKept)
{
    // "é" is C3 A9: the two bytes arrive in two writes, apart in time.
    ToolRun run({QStringLiteral("/bin/sh"), QStringLiteral("-c"), QStringLiteral("printf 'x\\303'; sleep 0.3; printf '\\251y'")});
    ASSERT_TRUE(run.task->startProcess());
    ASSERT_TRUE(run.finish());
    // Decoding each read by itself would turn both halves of the character into replacement
    // characters.
    EXPECT_EQ(run.controller->output, QStringLiteral("xéy"));
}

TEST(TaskWrapper, MissingToolIsReported)
{
    ToolRun run({QStringLiteral("/no/such/tool")});
    EXPECT_FALSE(run.task->startProcess());
    // No waiting is needed: a failed start has made all its callbacks by the time startProcess()
    // returns, with -1 as the code.
    EXPECT_EQ(run.controller->calls, (QStringList{u"started"_s, u"finished"_s, u"terminated"_s}));
    EXPECT_EQ(run.controller->code, -1);

    // An empty argument list names no program and ends the same way.
    ToolRun empty({});
    EXPECT_FALSE(empty.task->startProcess());
    EXPECT_EQ(empty.controller->code, -1);
}

TEST(TaskWrapper, StopTwiceAndDestroyFinishOnce)
{
    ToolRun run({QStringLiteral("/bin/sleep"), QStringLiteral("30")});
    ASSERT_TRUE(run.task->startProcess());
    run.task->stopProcess();
    run.task->stopProcess();
    ASSERT_TRUE(run.finish());
    EXPECT_EQ(run.controller->calls.count(QStringLiteral("finished")), 1);
    // Destroying a task that has already finished must add no further callbacks.
    run.task.reset();
    EXPECT_EQ(run.controller->calls, (QStringList{u"started"_s, u"finished"_s, u"terminated"_s}));
}

TEST(TaskWrapper, DestroyedWhileRunningEndsTheTool)
{
    ToolRun run({QStringLiteral("/bin/sleep"), QStringLiteral("30")});
    ASSERT_TRUE(run.task->startProcess());
    QProcess* process = run.task->task();
    // The id is read now because the process object is not available after the reset.
    const qint64 pid = process->processId();
    run.task.reset();
    EXPECT_EQ(run.controller->calls.count(QStringLiteral("finished")), 1);
    // Signal 0 delivers nothing and only asks whether the process exists. An ended child that
    // nobody has waited for would still count as existing, so this also shows that it was reaped.
    EXPECT_NE(::kill(static_cast<pid_t>(pid), 0), 0);
}

TEST(TaskWrapper, SuspendAndResume)
{
    ToolRun run({QStringLiteral("/bin/sh"), QStringLiteral("-c"), QStringLiteral("sleep 0.2; echo done")});
    // There is no process to suspend before the start.
    EXPECT_FALSE(run.task->suspend());
    ASSERT_TRUE(run.task->startProcess());
    EXPECT_TRUE(run.task->suspend());
    // Twice as long as the tool's own sleep of 0.2 seconds, so without the suspension it would
    // have ended by now.
    testsupport::spinFor(400);
    EXPECT_FALSE(run.controller->code.has_value());
    EXPECT_TRUE(run.task->resume());
    run.task->waitUntilTaskExit();
    ASSERT_TRUE(run.finish());
    EXPECT_EQ(run.controller->output, QStringLiteral("done\n"));
}

} // namespace

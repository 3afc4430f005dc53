/*
 * Runs a program under ptrace with a seccomp filter that stops it only at writing calls, counts
 * those that go to regular files and can kill it at a chosen one. run() prepares the arguments and
 * the filter before the fork; the child then stops itself until the parent has set the trace
 * options, installs the filter and execs. From there the parent handles one stop after another
 * until no tracee is left. tracingRefused() tries the same ptrace request and filter in a
 * short-lived child, so that a caller can find out beforehand whether run() can work.
 */
#include "tests/engine/save/KillAtWrite.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <set>
#include <vector>

#include <csignal>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace killatwrite {

namespace {

constexpr long WritingCalls[] = {SYS_write,    SYS_pwrite64,  SYS_writev,    SYS_pwritev,
                                 SYS_pwritev2, SYS_ftruncate, SYS_fallocate, SYS_copy_file_range};

// The filter that hands the writing calls to the tracer, and no other, so that the program
// runs at its own pace between them.
class WritesToTracer {
public:
    WritesToTracer()
    {
        constexpr auto count = std::size(WritingCalls);
        m_filter.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
        // A match jumps over the comparisons left and the ALLOW to the TRACE at the end. With 8
        // calls the first comparison skips 7 comparisons and the ALLOW, which is 8 - 0; the last
        // skips just the ALLOW, 8 - 7 = 1. Without a match the filter falls through to the ALLOW.
        for (size_t i = 0; i < count; ++i)
            m_filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, quint32(WritingCalls[i]), quint8(count - i), 0));
        m_filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
        m_filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRACE));
        m_program = {quint16(m_filter.size()), m_filter.data()};
    }
    // m_program points into m_filter's storage, so a copied object would hold a pointer into the
    // other one.
    WritesToTracer(const WritesToTracer&) = delete;
    WritesToTracer& operator=(const WritesToTracer&) = delete;

    // In the child, before its exec: 0, or the errno the filter was refused with.
    int install() const
    {
        // The kernel lets an unprivileged process install a filter only once it has given up
        // gaining privileges through an exec.
        return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0
                && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &m_program) == 0
            ? 0
            : errno;
    }

private:
    std::vector<sock_filter> m_filter;
    sock_fprog m_program{};
};

// Whether the tracee tid, stopped by the filter, is about to write a regular file.
bool entersFileWrite(pid_t tid, const __ptrace_syscall_info& info)
{
    if (info.op != PTRACE_SYSCALL_INFO_SECCOMP)
        return false;
    // copy_file_range takes its output descriptor as the third argument; the other calls in the
    // list take the file as the first.
    const int fd = int(info.seccomp.nr == SYS_copy_file_range ? info.seccomp.args[2] : info.seccomp.args[0]);
    struct stat status {};
    // stat() follows the /proc link to the file the tracee has open, so writes to pipes, sockets
    // and terminals are not counted.
    const QByteArray link = "/proc/" + QByteArray::number(tid) + "/fd/" + QByteArray::number(fd);
    return ::stat(link.constData(), &status) == 0 && S_ISREG(status.st_mode);
}

} // namespace

std::optional<QString> tracingRefused()
{
    const WritesToTracer filter;
    const pid_t child = ::fork();
    // The exit status carries the result to the parent: 0, or the errno of the step that failed.
    if (child == 0)
        ::_exit(::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) == 0 ? filter.install() : errno);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child)
        return QStringLiteral("no child could be started");
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return QStringLiteral("ptrace or seccomp is refused here (%1)")
            .arg(QString::fromLocal8Bit(std::strerror(WEXITSTATUS(status))));
    return std::nullopt;
}

Run run(const QString& program, const QStringList& arguments, int killAt)
{
    // Nothing but async-signal-safe calls between the fork and the exec.
    std::vector<QByteArray> encoded{QFile::encodeName(program)};
    for (const QString& argument : arguments)
        encoded.push_back(QFile::encodeName(argument));
    // These pointers lead into the arrays in encoded, which must stay alive and unchanged until
    // the exec.
    std::vector<char*> argv;
    for (QByteArray& one : encoded)
        argv.push_back(one.data());
    argv.push_back(nullptr);
    const WritesToTracer filter;

    Run result;
    const pid_t child = ::fork();
    if (child == 0) {
        ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        ::raise(SIGSTOP);
        // A refused filter ends the child with 126 and a failed exec with 127; the caller sees
        // either as exitCode.
        if (filter.install() != 0)
            ::_exit(126);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    // This first stop is the child's own SIGSTOP. The options must be set before the filter is in
    // place, because a traced call fails with ENOSYS when no tracer has asked for seccomp events.
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, __WALL) != child || !WIFSTOPPED(status))
        return result;
    ::ptrace(PTRACE_SETOPTIONS, child, nullptr,
             PTRACE_O_TRACESECCOMP | PTRACE_O_TRACECLONE | PTRACE_O_TRACEEXEC | PTRACE_O_EXITKILL);
    ::ptrace(PTRACE_CONT, child, nullptr, nullptr);
    std::set<pid_t> tracees{child};
    while (!tracees.empty()) {
        // Waiting for -1 is needed to hear from the program's threads and not just its first one.
        // It also collects other children of the calling process, so none should be running.
        const pid_t tid = ::waitpid(-1, &status, __WALL);
        if (tid < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (WIFEXITED(status) || WIFSIGNALED(status)) {
            tracees.erase(tid);
            if (tid == child && WIFEXITED(status))
                result.exitCode = WEXITSTATUS(status);
            continue;
        }
        // After the kill no tracee is resumed; the loop only goes on to collect their ends.
        if (!WIFSTOPPED(status) || result.killed)
            continue;
        const int signal = WSTOPSIG(status);
        // Zero resumes the tracee without a signal. The SIGTRAP of an event and the first SIGSTOP
        // of a new thread come from the tracing and must not reach the program.
        int passed = 0;
        if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_SECCOMP << 8))) {
            __ptrace_syscall_info info{};
            // The count goes up only for writes to regular files, because && stops before it
            // otherwise. It is at least 1 when compared, so a killAt of 0 never matches; with 2,
            // the first write goes through and the second is the one killed.
            if (::ptrace(PTRACE_GET_SYSCALL_INFO, tid, sizeof info, &info) > 0 && entersFileWrite(tid, info)
                && ++result.writes == killAt) {
                // Stopped before the call, it is never made.
                ::kill(child, SIGKILL);
                result.killed = true;
                continue;
            }
        } else if (status >> 16 == 0 && !(signal == SIGSTOP && tracees.insert(tid).second)) {
            // A signal for the program, not a new thread's first stop nor an event of the trace.
            passed = signal;
        }
        ::ptrace(PTRACE_CONT, tid, nullptr, reinterpret_cast<void*>(qintptr(passed)));
    }
    return result;
}

} // namespace killatwrite

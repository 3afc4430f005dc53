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
std::vector<sock_filter> writesToTracer()
{
    constexpr auto count = std::size(WritingCalls);
    std::vector<sock_filter> program{BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr))};
    for (size_t i = 0; i < count; ++i)
        program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, quint32(WritingCalls[i]), quint8(count - i), 0));
    program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRACE));
    return program;
}

// Whether the tracee tid, stopped by the filter, is about to write a regular file.
bool entersFileWrite(pid_t tid, const __ptrace_syscall_info& info)
{
    if (info.op != PTRACE_SYSCALL_INFO_SECCOMP)
        return false;
    int fd = -1;
    switch (info.seccomp.nr) {
    case SYS_write:
    case SYS_pwrite64:
    case SYS_writev:
    case SYS_pwritev:
    case SYS_pwritev2:
    case SYS_ftruncate:
    case SYS_fallocate:
        fd = int(info.seccomp.args[0]);
        break;
    case SYS_copy_file_range:
        fd = int(info.seccomp.args[2]);
        break;
    default:
        return false;
    }
    struct stat status {};
    const QByteArray link = "/proc/" + QByteArray::number(tid) + "/fd/" + QByteArray::number(fd);
    return ::stat(link.constData(), &status) == 0 && S_ISREG(status.st_mode);
}

} // namespace

std::optional<QString> tracingRefused()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) == 0 ? 0 : errno);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child)
        return QStringLiteral("no child could be started");
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return QStringLiteral("ptrace is refused here (%1)")
            .arg(QString::fromLocal8Bit(std::strerror(WEXITSTATUS(status))));
    return std::nullopt;
}

Run run(const QString& program, const QStringList& arguments, int killAt)
{
    // Nothing but async-signal-safe calls between the fork and the exec.
    std::vector<QByteArray> encoded{QFile::encodeName(program)};
    for (const QString& argument : arguments)
        encoded.push_back(QFile::encodeName(argument));
    std::vector<char*> argv;
    for (QByteArray& one : encoded)
        argv.push_back(one.data());
    argv.push_back(nullptr);
    std::vector<sock_filter> filter = writesToTracer();
    const sock_fprog onlyWrites{quint16(filter.size()), filter.data()};

    Run result;
    const pid_t child = ::fork();
    if (child == 0) {
        ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        ::raise(SIGSTOP);
        if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0
            || ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &onlyWrites) != 0)
            ::_exit(126);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, __WALL) != child || !WIFSTOPPED(status))
        return result;
    ::ptrace(PTRACE_SETOPTIONS, child, nullptr,
             PTRACE_O_TRACESECCOMP | PTRACE_O_TRACECLONE | PTRACE_O_TRACEEXEC | PTRACE_O_EXITKILL);
    ::ptrace(PTRACE_CONT, child, nullptr, nullptr);
    std::set<pid_t> tracees{child};
    while (!tracees.empty()) {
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
        if (!WIFSTOPPED(status) || result.killed)
            continue;
        const int signal = WSTOPSIG(status);
        int passed = 0;
        if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_SECCOMP << 8))) {
            __ptrace_syscall_info info{};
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

/*
 * Lowers the soft RLIMIT_FSIZE and ignores SIGXFSZ, which would otherwise end the process, so that
 * a write past the limit fails with EFBIG; the destructor puts both back.
 */
#include "tests/engine/save/FileSizeLimit.h"

#include <csignal>

FileSizeLimit::FileSizeLimit(rlim_t bytes)
{
    ::getrlimit(RLIMIT_FSIZE, &m_saved);
    m_savedHandler = std::signal(SIGXFSZ, SIG_IGN);
    // The hard limit is kept, since an unprivileged process could not raise it again.
    const rlimit limit{bytes, m_saved.rlim_max};
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit()
{
    ::setrlimit(RLIMIT_FSIZE, &m_saved);
    std::signal(SIGXFSZ, m_savedHandler);
}

/*
 * Swaps in a Qt message handler that appends each message to one process-wide list, and puts the
 * previous handler back on destruction. A new capture empties that list, and the mutex lets
 * messages come from several threads.
 */
#include "tests/common/LogCapture.h"

#include <algorithm>
#include <mutex>

namespace {
std::mutex g_mutex;
QStringList g_lines;

void collect(QtMsgType, const QMessageLogContext&, const QString& message)
{
    std::lock_guard lock(g_mutex);
    g_lines.append(message);
}
} // namespace

LogCapture::LogCapture()
{
    std::lock_guard lock(g_mutex);
    g_lines.clear();
    m_previous = qInstallMessageHandler(collect);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(m_previous);
}

QStringList LogCapture::lines() const
{
    std::lock_guard lock(g_mutex);
    return g_lines;
}

bool LogCapture::contains(const QString& text) const
{
    const QStringList all = lines();
    return std::any_of(all.begin(), all.end(), [&](const QString& line) { return line.contains(text); });
}

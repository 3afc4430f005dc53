/*
 * Sets up one logging category, whose level is read from the environment on first use, and filters
 * repeated debug lines through a set shared by the threads under a mutex.
 */
#include "platform/core/DQLog.h"

#include <QDebug>
#include <QSet>

#include <mutex>

namespace {

// Enough to name every distinct line of a long session; older lines may then come again.
constexpr qsizetype kRememberedLines = 4096;

} // namespace

bool DQLogWantsDebug(const QByteArray& value)
{
    return !value.isEmpty() && value != "0";
}

const QLoggingCategory& DQLog()
{
    static const QLoggingCategory category("orrelby",
                                           DQLogWantsDebug(qgetenv("ORRELBY_DEBUG")) ? QtDebugMsg : QtWarningMsg);
    return category;
}

void DQLogOnce(const QString& line)
{
    if (!DQLog().isDebugEnabled())
        return;
    static std::mutex mutex;
    static QSet<QString> written;
    {
        std::lock_guard lock(mutex);
        if (written.contains(line))
            return;
        // Forgetting the lot bounds the memory: the 4097th distinct line empties the set, then
        // goes in as its first.
        if (written.size() >= kRememberedLines)
            written.clear();
        written.insert(line);
    }
    qCDebug(DQLog).noquote() << line;
}

#include "Editor/DQRevisionStamp.h"

#include "platform/core/Dispatch.h"

void DQRevisionStamp::record(const Files& files)
{
    // Read first: a change made while the revisions are being taken is looked at again.
    const quint64 seen = ZORValuesRevision::anyFile();
    QList<quint64> revisions(files.size());
    for (qsizetype i = 0; i < files.size(); ++i)
        revisions[i] = revisionOf(*files.at(i));
    take(files, std::move(revisions), seen);
}

void DQRevisionStamp::take(const Files& files, QList<quint64> revisions, quint64 seen)
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    Q_ASSERT(revisions.size() == files.size());
    m_seen = seen;
    m_files = files;
    m_revisions = std::move(revisions);
}

bool DQRevisionStamp::holds()
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    const quint64 now = ZORValuesRevision::anyFile();
    if (m_seen == now)
        return true;
    for (qsizetype i = 0; i < m_files.size(); ++i) {
        if (revisionOf(*m_files.at(i)) != m_revisions.at(i))
            return false;
    }
    m_seen = now;
    return true;
}

bool DQRevisionStamp::holds(const Files& files)
{
    if (!m_files.isSharedWith(files)) {
        if (m_files != files)
            return false;
        // The same files in a list of their own: the next look finds this list at once.
        m_files = files;
    }
    return holds();
}

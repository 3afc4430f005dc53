#include "Editor/DQRevisionStamp.h"

#include "platform/core/Dispatch.h"

void DQRevisionStamp::record(const Files& files)
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    // Read first: a change made while the revisions are being taken is looked at again.
    m_seen = ZORValuesRevision::anyFile();
    m_files = files;
    m_revisions.resize(files.size());
    for (qsizetype i = 0; i < files.size(); ++i)
        m_revisions[i] = ((*files.at(i)).*m_revision)();
}

bool DQRevisionStamp::holds()
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    const quint64 now = ZORValuesRevision::anyFile();
    if (m_seen == now)
        return true;
    for (qsizetype i = 0; i < m_files.size(); ++i) {
        if (((*m_files.at(i)).*m_revision)() != m_revisions.at(i))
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

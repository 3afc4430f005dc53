#pragma once

#include "engine/ZORAudioFile.h"

#include <QList>

// One kind of revision of a list of files as it stood when something was made from them, so
// that the thing can be kept until one of them moves. While no file's revision moved at all
// (ZORValuesRevision::anyFile()), a look takes one comparison. Main thread only.
class DQRevisionStamp {
public:
    using Files = QList<ZORAudioFilePtr>;
    using Revision = quint64 (ZORAudioFile::*)() const;

    explicit DQRevisionStamp(Revision revision = &ZORAudioFile::valuesRevision) : m_revision(revision) {}

    // Takes the files' revisions as they are now.
    void record(const Files& files);
    // Takes revisions read by the caller, revisions[i] being files[i]'s, each read after seen
    // was read from ZORValuesRevision::anyFile().
    void take(const Files& files, QList<quint64> revisions, quint64 seen);
    // The revision of the file that this stamp takes.
    quint64 revisionOf(const ZORAudioFile& file) const { return (file.*m_revision)(); }
    // Whether the recorded file at index is at the revision recorded for it; for a look over
    // the files on several threads, while nothing records. Any thread.
    bool holdsAt(qsizetype index) const
    {
        return index < m_files.size() && revisionOf(*m_files.at(index)) == m_revisions.at(index);
    }
    // Whether every recorded file's revision is where it was recorded.
    bool holds();
    // The same, and for the same files (in the same order).
    bool holds(const Files& files);

private:
    Revision m_revision;
    Files m_files;
    quint64 m_seen = 0; // ZORValuesRevision::anyFile() when the revisions were last found unmoved
    QList<quint64> m_revisions;
};

#pragma once

#include "engine/ZORAudioFile.h"

#include <QHash>
#include <QList>
#include <QString>

// What a save job does to its files' values before it writes them, done in the one step on
// the main thread that opens the job, so that the job's thread only writes: each file to be
// written has its text re-decoded in the chosen encoding and, where it is marked for it, its
// track number set to its 1-based place in the list the library shows. Main thread only.
class DQSavePlan {
public:
    // shown: the library's shown list, in its order; trackNumFmt: a printf format of one int.
    DQSavePlan(QList<ZORAudioFilePtr> shown, QString encoding, QString trackNumFmt);

    // Prepares every file of items that the job writes (DQSaveFilePolicy::writes()); a file
    // marked for renumbering that the library does not show keeps its number.
    void prepare(const QList<ZORAudioFilePtr>& items, bool toFolder);

    // The track text for the number: formatted, with the total that followed a slash in
    // current, if any.
    static QString renumberedTrack(const QString& current, qsizetype number, const QString& trackNumFmt);

private:
    // The file's 1-based place in the shown list; 0 when it is not shown.
    qsizetype numberOf(const ZORAudioFile& file);

    QList<ZORAudioFilePtr> m_shown;
    QString m_encoding;
    QString m_trackNumFmt;
    // Made on the first renumbered file, once for the whole job.
    QHash<const ZORAudioFile*, qsizetype> m_numbers;
};

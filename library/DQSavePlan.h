#pragma once

#include "engine/ZORAudioFile.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

// What a save job does to its files' values before it writes them, done in the one step on
// the main thread that opens the job, so that the job's thread only writes: each file to be
// written has its text re-decoded in the chosen encoding and, where it is marked for it, its
// track number set to its 1-based place in the list the library shows. A file the job then
// does not write takes its values from before back at the end, so that the window never shows
// values that are neither the user's nor on disk.
class DQSavePlan {
public:
    // shown: the library's shown list, in its order; trackNumFmt: a printf format of one int.
    DQSavePlan(QList<ZORAudioFilePtr> shown, QString encoding, QString trackNumFmt);

    // Prepares every file of items that the job writes (DQSaveFilePolicy::writes()); a file
    // marked for renumbering that the library does not show keeps its number. Main thread.
    void prepare(const QList<ZORAudioFilePtr>& items, bool toFolder);
    // The job wrote the file: what the plan made of its values stays. The job's threads, one
    // at a time.
    void noteWritten(const ZORAudioFile& file);
    // Gives every prepared file the job did not write the values it had before prepare()
    // back, in one batch of setValues() per file (in slices for many files); a value that
    // moved since the plan stays as it is now. Answers how many files changed. Main thread.
    qsizetype restoreUnwritten();

    // The track text for the number: formatted, with the total that followed a slash in
    // current, if any.
    static QString renumberedTrack(const QString& current, qsizetype number, const QString& trackNumFmt);

private:
    // One value the plan changed: what it was (none: absent) and what the plan made it.
    struct Change {
        QString key;
        std::optional<QString> before;
        std::optional<QString> planned;
    };
    struct Prepared {
        ZORAudioFilePtr file;
        QList<Change> changes;
    };

    // The file's 1-based place in the shown list; 0 when it is not shown.
    qsizetype numberOf(const ZORAudioFile& file);
    static QList<Change> changesBetween(const ZORAudioFile::TagDic& before, const ZORAudioFile::TagDic& after);

    QList<ZORAudioFilePtr> m_shown;
    QString m_encoding;
    QString m_trackNumFmt;
    // Made on the first renumbered file, once for the whole job.
    QHash<const ZORAudioFile*, qsizetype> m_numbers;
    // The files whose values the plan changed.
    std::vector<Prepared> m_prepared;
    QSet<const ZORAudioFile*> m_written;
};

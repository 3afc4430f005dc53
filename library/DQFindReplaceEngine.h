#pragma once

#include "app/controls/DQFRResultItem.h"
#include "engine/ZORAudioFile.h"

#include <QList>
#include <QString>

// How the Find text is matched.
struct DQFindOptions {
    bool caseInsensitive = false;
    bool useRegular = false;
};

// The hits of one file, in the order they are listed. The library owns the file: the results
// do not keep a removed file alive.
struct DQFindResultEntry {
    std::weak_ptr<ZORAudioFile> audio;
    QString fileName;
    QList<DQFRResultItemPtr> hits;
};

// What one search found.
struct DQFindResult {
    QList<DQFindResultEntry> entries;
    // Why the Find text is not a usable expression; empty when it is.
    QString error;
    // The search stopped at kMatchLimit hits.
    bool truncated = false;

    qsizetype hitCount() const;
};

// Searching the tag values of files and replacing hits, without widgets. Each field gives at
// most one hit, at the first plain occurrence of the Find text (in expression mode, of the
// text the expression matched first). Main thread only: it reads and changes the library's files.
class DQFindReplaceEngine {
public:
    // A search stops here, so that a broad expression over a large library stays quick.
    static constexpr qsizetype kMatchLimit = 5000;

    static DQFindResult search(const QList<ZORAudioFilePtr>& files, const QString& find, DQFindOptions options);
    // The hits of one file: main values in tag-map order, then custom text tags, then custom
    // URL tags, each by sorted name.
    static QList<DQFRResultItemPtr> findTextInAudio(const QString& find, const ZORAudioFilePtr& audio,
                                                   DQFindOptions options);
    // The first text the expression matches in src; "" for an empty or invalid expression (then
    // error, when given, says why) and for no match.
    static QString firstMatchString(const QString& src, const QString& expression, bool caseInsensitive,
                                    QString* error = nullptr);
    // Replaces the first occurrence in each value of dic (only under tagKey when that is not
    // empty), worked out afresh from the value; the replace text is taken literally.
    static bool applyFindReplaceToDic(ZORAudioFile::TagDic& dic, const QString& tagKey, DQFindOptions options,
                                      const QString& find, const QString& replace);
    // Replaces in the hit's own dictionary of its file and marks the hit; a hit whose file is
    // gone, or an empty find text, changes and marks nothing. True when the hit was processed.
    static bool replaceHit(DQFRResultItem& hit, const QString& find, const QString& replace, DQFindOptions options);

    // "%@ results in %@ files:" with hits and files, "Results:" when nothing was found, or the
    // expression's error.
    static QString resultLabel(const DQFindResult& result);
};

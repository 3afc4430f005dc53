#pragma once

#include "app/core/DQFRResultItem.h"
#include "engine/ZORAudioFile.h"

#include <QList>
#include <QString>

#include <atomic>
#include <functional>

// How the Find text is matched.
struct DQFindOptions {
    bool caseInsensitive = false;
    bool useRegular = false;
    bool operator==(const DQFindOptions&) const = default;
};

// What one search looks for.
struct DQFindQuery {
    QString find;
    DQFindOptions options;
    bool operator==(const DQFindQuery&) const = default;
};

// A file's values as they were when a search started. A search reads these copies, never the
// file, so that it can run off the main thread while the library changes its files.
struct DQFindSubject {
    std::weak_ptr<ZORAudioFile> audio;
    QString fileName;
    ZORAudioFile::TagDic readInfo;
    ZORAudioFile::TagDic customTags;
    ZORAudioFile::TagDic urlCustomTags;
};

// The hits of one file, in the order they are listed. The library owns the file: the results
// do not keep a removed file alive.
struct DQFindResultEntry {
    std::weak_ptr<ZORAudioFile> audio;
    QString fileName;
    QList<DQFRResultItemPtr> hits;
};

// What one search found, so far or in all.
struct DQFindResult {
    enum class State { Searching, Cancelled, Finished };

    DQFindQuery query;
    QList<DQFindResultEntry> entries;
    // Why the Find text is not a usable expression; empty when it is.
    QString error;
    State state = State::Finished;

    qsizetype hitCount() const;
};

// Searching the tag values of files and replacing hits, without widgets. Each field gives at
// most one hit, at the first plain occurrence of the Find text (in expression mode, of the
// text the expression matched first). Expressions know Unicode properties: \w matches "ë" and
// "山". Only searchSubjects may run off the main thread; the rest reads or changes the files.
class DQFindReplaceEngine {
public:
    // The result list shows at most this many hits, so that a broad search keeps it quick; a
    // replace of all still changes every hit.
    static constexpr qsizetype kShownHitLimit = 5000;

    static QList<DQFindSubject> subjectsOf(const QList<ZORAudioFilePtr>& files);
    // Searches the subjects in order and hands each file's hits to found as soon as they are
    // known; stops between two values once cancelled is set. Answers the expression's error,
    // empty when it is usable. Any thread.
    static QString searchSubjects(const QList<DQFindSubject>& subjects, const DQFindQuery& query,
                                  const std::atomic<bool>& cancelled,
                                  const std::function<void(DQFindResultEntry&&)>& found);
    // The whole search at once, on the calling thread.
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

    // Brings a finished result up to the files' values as they are now: a hit whose field no
    // longer matches the query is dropped, one whose field still matches is found again in the
    // new value; replaced hits stay as they are, and a file left without hits leaves the list.
    // True when anything changed. Main thread.
    static bool refreshResult(DQFindResult& result);

    // "%@ results in %@ files:" with hits and files, "Results:" when nothing was found, or the
    // expression's error; a search under way, a cancelled one and a list cut at
    // kShownHitLimit say so.
    static QString resultLabel(const DQFindResult& result);
};

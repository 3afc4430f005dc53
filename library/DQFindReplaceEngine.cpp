/*
 * Finds a text or an expression in the tag values of audio files, replaces hits and brings an
 * earlier result up to date. A search first copies the values of each file into a subject; the
 * matcher built from the query then tests the subject's three dictionaries, and a value that
 * matches becomes one hit item. A replace does not use the range stored in the hit: it copies the
 * file's dictionary again, locates the text in the present value and hands the entries back
 * through ZORValueChanges. A refresh repeats the search with the stored query and merges the fresh
 * hits into the old items.
 */
#include "library/DQFindReplaceEngine.h"

#include "engine/ZORTagMap.h"
#include "platform/core/DQLocalizedString.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <utility>

namespace {

QRegularExpression expressionFor(const QString& pattern, bool caseInsensitive)
{
    // Multiline lets ^ and $ match at line breaks inside a value, and the dot option lets . cross
    // them, so a.*b can span two lines of one value.
    QRegularExpression::PatternOptions options = QRegularExpression::MultilineOption
                                                 | QRegularExpression::DotMatchesEverythingOption
                                                 | QRegularExpression::UseUnicodePropertiesOption;
    if (caseInsensitive)
        options |= QRegularExpression::CaseInsensitiveOption;
    return QRegularExpression(pattern, options);
}

// Where the Find text lies in a value: the first plain occurrence of the text itself, or in
// expression mode of the text the expression matched first. The expression is compiled once.
class DQFindMatcher {
public:
    // An empty Find text is not compiled even in expression mode, since an empty pattern would
    // match any value with an empty text.
    DQFindMatcher(const QString& find, DQFindOptions options)
        : m_find(find), m_options(options),
          m_expression(options.useRegular && !find.isEmpty() ? expressionFor(find, options.caseInsensitive)
                                                             : QRegularExpression())
    {
    }

    // An empty Find text counts as valid, so it gives neither an error nor a hit.
    bool isValid() const { return !m_options.useRegular || m_find.isEmpty() || m_expression.isValid(); }
    QString errorString() const { return isValid() ? QString() : m_expression.errorString(); }

    // The location and length of the text to replace in value; none when there is none.
    std::optional<DQRange> locate(const QString& value) const
    {
        const QString text = textToLocate(value);
        // An expression can match without taking in a character, as x* does at the start of "abc".
        // That is no hit: indexOf would find the empty text at 0, and a replace would insert
        // there.
        if (text.isEmpty())
            return std::nullopt;
        // The matched text is looked up again as plain text, so the range can lie before the
        // expression's own match. With \bcat on "concat cat" the expression matches at 7, but the
        // range is location 3, length 3.
        const qsizetype at = value.indexOf(text, 0, m_options.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
        if (at < 0)
            return std::nullopt;
        return DQRange{at, text.size()};
    }

    QString textToLocate(const QString& value) const
    {
        if (!m_options.useRegular)
            return m_find;
        if (m_find.isEmpty() || !m_expression.isValid())
            return QString();
        const QRegularExpressionMatch match = m_expression.match(value);
        return match.hasMatch() ? match.captured(0) : QString();
    }

private:
    QString m_find;
    DQFindOptions m_options;
    QRegularExpression m_expression;
};

// The keys of the main values in the order the tag panels show them, then any others by name.
QStringList readInfoOrder(const ZORAudioFile::TagDic& dic)
{
    QStringList keys;
    for (const QString& key : ZORTagMap::shownTagKeys()) {
        if (dic.contains(key))
            keys << key;
    }
    // The second pass adds the keys the tag map does not show, so a value under an unknown key can
    // still be found.
    for (auto it = dic.cbegin(); it != dic.cend(); ++it) {
        if (!keys.contains(it.key()))
            keys << it.key();
    }
    return keys;
}

ZORValueChanges::Map valueMapOf(DQFRSource source)
{
    // There is no default label, so a compiler can warn when a new source is not handled here.
    switch (source) {
    case DQFRSource::CustomTags:
        return ZORValueChanges::Map::CustomTags;
    case DQFRSource::URLCustomTags:
        return ZORValueChanges::Map::URLCustomTags;
    case DQFRSource::ReadInfo:
        break;
    }
    return ZORValueChanges::Map::ReadInfo;
}

// The pointer is dereferenced unchecked, so callers must rule out null first.
DQFindSubject subjectOf(const ZORAudioFilePtr& audio)
{
    const ZORAudioFile& values = *audio;
    return {audio, audio->fileName(), values.dicReadInfo(), values.dicCustomTags(), values.dicURLCustomTags()};
}

// The reference points into the subject, which must outlive its use.
const ZORAudioFile::TagDic& dictionaryOf(const DQFindSubject& subject, DQFRSource source)
{
    switch (source) {
    case DQFRSource::CustomTags:
        return subject.customTags;
    case DQFRSource::URLCustomTags:
        return subject.urlCustomTags;
    case DQFRSource::ReadInfo:
        break;
    }
    return subject.readInfo;
}

QList<DQFRResultItemPtr> hitsInSubject(const DQFindMatcher& matcher, const QString& find,
                                       const DQFindSubject& subject, const std::atomic<bool>& cancelled)
{
    QList<DQFRResultItemPtr> hits;
    if (find.isEmpty())
        return hits;
    const std::array<DQFRSource, 3> sources{DQFRSource::ReadInfo, DQFRSource::CustomTags, DQFRSource::URLCustomTags};
    for (DQFRSource source : sources) {
        const ZORAudioFile::TagDic& dic = dictionaryOf(subject, source);
        const QStringList keys = source == DQFRSource::ReadInfo ? readInfoOrder(dic) : dic.keys();
        for (const QString& key : keys) {
            // Relaxed order is enough, because the flag announces no other data. The hits
            // collected so far are returned, not thrown away.
            if (cancelled.load(std::memory_order_relaxed))
                return hits;
            const QString& value = dic[key];
            const std::optional<DQRange> found = matcher.locate(value);
            if (!found)
                continue;
            auto hit = std::make_shared<DQFRResultItem>();
            hit->setAudio(subject.audio);
            hit->setKey(key);
            hit->setSource(source);
            // This is the text of the query; in expression mode the text that really matched is
            // given by the range within the source value.
            hit->setFindValue(find);
            hit->setSrcValue(value);
            hit->setFoundRg(*found);
            hits << hit;
        }
    }
    return hits;
}

// Lets the calls that run to their end share the code of the cancellable search.
const std::atomic<bool> kNeverCancelled{false};

} // namespace

qsizetype DQFindResult::hitCount() const
{
    qsizetype count = 0;
    for (const DQFindResultEntry& entry : entries)
        count += entry.hits.size();
    return count;
}

QList<DQFindSubject> DQFindReplaceEngine::subjectsOf(const QList<ZORAudioFilePtr>& files)
{
    QList<DQFindSubject> subjects;
    subjects.reserve(files.size());
    for (const ZORAudioFilePtr& audio : files) {
        // Null pointers are left out, so the subjects can be fewer than the files and their
        // indexes need not agree.
        if (audio)
            subjects << subjectOf(audio);
    }
    return subjects;
}

QString DQFindReplaceEngine::searchSubjects(const QList<DQFindSubject>& subjects, const DQFindQuery& query,
                                            const std::atomic<bool>& cancelled,
                                            const std::function<void(DQFindResultEntry&&)>& found)
{
    const DQFindMatcher matcher(query.find, query.options);
    // An unusable expression ends the search before found is called at all.
    if (!matcher.isValid())
        return matcher.errorString();
    for (const DQFindSubject& subject : subjects) {
        if (cancelled.load(std::memory_order_relaxed))
            break;
        QList<DQFRResultItemPtr> hits = hitsInSubject(matcher, query.find, subject, cancelled);
        // A file without hits gives no entry. When cancelling stops the search inside a file, the
        // hits found there until then are still handed over, and the loop ends at the next
        // subject.
        if (!hits.isEmpty())
            found({subject.audio, subject.fileName, std::move(hits)});
    }
    // A cancelled search also returns an empty text, so the caller must look at its own flag to
    // tell the two apart.
    return QString();
}

DQFindResult DQFindReplaceEngine::search(const QList<ZORAudioFilePtr>& files, const QString& find,
                                         DQFindOptions options)
{
    DQFindResult result;
    // The query is kept with the result because refreshResult repeats the search from it.
    result.query = {find, options};
    result.error = searchSubjects(subjectsOf(files), result.query, kNeverCancelled,
                                  [&](DQFindResultEntry&& entry) { result.entries << std::move(entry); });
    return result;
}

QList<DQFRResultItemPtr> DQFindReplaceEngine::findTextInAudio(const QString& find, const ZORAudioFilePtr& audio,
                                                             DQFindOptions options)
{
    if (!audio)
        return {};
    return hitsInSubject(DQFindMatcher(find, options), find, subjectOf(audio), kNeverCancelled);
}

QString DQFindReplaceEngine::firstMatchString(const QString& src, const QString& expression, bool caseInsensitive,
                                              QString* error)
{
    const DQFindMatcher matcher(expression, {caseInsensitive, true});
    // Written only on failure; for a valid expression the caller's string keeps what it held.
    if (error && !matcher.isValid())
        *error = matcher.errorString();
    return matcher.textToLocate(src);
}

bool DQFindReplaceEngine::applyFindReplaceToDic(ZORAudioFile::TagDic& dic, const QString& tagKey,
                                                DQFindOptions options, const QString& find, const QString& replace)
{
    bool changed = false;
    // With an invalid expression the matcher locates nothing, so the dictionary stays as it is and
    // the answer is false.
    const DQFindMatcher matcher(find, options);
    for (auto it = dic.begin(); it != dic.end(); ++it) {
        if (!tagKey.isEmpty() && tagKey != it.key())
            continue;
        QString text = it.value();
        if (const std::optional<DQRange> found = matcher.locate(text)) {
            // One range per value is replaced: find "a", replace "b" turns "a-a" into "b-a". A
            // value counts as changed even when the new text equals the old.
            it.value() = std::move(text.replace(found->location, found->length, replace));
            changed = true;
        }
    }
    return changed;
}

bool DQFindReplaceEngine::replaceHit(DQFRResultItem& hit, const QString& find, const QString& replace,
                                     DQFindOptions options)
{
    const ZORAudioFilePtr audio = hit.audio();
    if (!audio || find.isEmpty())
        return false;
    // Marked before the value is looked at, so a hit whose value no longer contains the text is
    // also processed and gives true, without a change to the file.
    hit.setReplaced(true);
    hit.setReplaceValue(replace);
    // The values are taken from the file now, not from the hit, so edits made since the search are
    // kept.
    const DQFindSubject values = subjectOf(audio);
    ZORAudioFile::TagDic dic = dictionaryOf(values, hit.source());
    if (applyFindReplaceToDic(dic, hit.key(), options, find, replace)) {
        // The file takes the entries the replace changed; the others are as it holds them.
        ZORValueChanges changes;
        for (auto it = dic.cbegin(); it != dic.cend(); ++it)
            changes.set(it.key(), it.value(), valueMapOf(hit.source()));
        audio->setValues(changes);
    }
    return true;
}

bool DQFindReplaceEngine::refreshResult(DQFindResult& result)
{
    bool changed = false;
    for (DQFindResultEntry& entry : result.entries) {
        // The lock keeps the file alive while its entry is handled. For a file that is gone the
        // fresh list is empty, so its unreplaced hits drop out below.
        const ZORAudioFilePtr audio = entry.audio.lock();
        const QList<DQFRResultItemPtr> now
            = audio ? findTextInAudio(result.query.find, audio, result.query.options) : QList<DQFRResultItemPtr>();
        QList<DQFRResultItemPtr> kept;
        for (const DQFRResultItemPtr& hit : std::as_const(entry.hits)) {
            // A replaced hit is kept without comparison, since its value usually no longer matches
            // the query. It also keeps its entry in the list when the file is gone.
            if (hit->replaced()) {
                kept << hit;
                continue;
            }
            // Source and key identify a hit within a file, because a field gives at most one.
            const auto same = std::find_if(now.begin(), now.end(), [&hit](const DQFRResultItemPtr& fresh) {
                return fresh->source() == hit->source() && fresh->key() == hit->key();
            });
            if (same == now.end()) {
                changed = true;
                continue;
            }
            if ((*same)->srcValue() != hit->srcValue() || (*same)->foundRg() != hit->foundRg()) {
                // The list's item keeps its identity: a selection or a pending replace holds it.
                hit->setSrcValue((*same)->srcValue());
                hit->setFindValue((*same)->findValue());
                hit->setFoundRg((*same)->foundRg());
                changed = true;
            }
            kept << hit;
        }
        entry.hits = std::move(kept);
    }
    const qsizetype before = result.entries.size();
    result.entries.removeIf([](const DQFindResultEntry& entry) { return entry.hits.isEmpty(); });
    // An entry that loses its last hit has already set changed; the sizes add the case of an entry
    // that had no hits to begin with.
    return changed || result.entries.size() != before;
}

QString DQFindReplaceEngine::resultLabel(const DQFindResult& result)
{
    if (!result.error.isEmpty())
        return QStringLiteral("Invalid expression: %1").arg(result.error);
    const qsizetype hits = result.hitCount();
    QStringList notes;
    // 5000 hits give no note, 5001 do.
    if (hits > kShownHitLimit)
        notes << QStringLiteral("the list shows the first %1").arg(kShownHitLimit);
    if (result.state == DQFindResult::State::Searching)
        notes << QStringLiteral("searching\u2026");
    else if (result.state == DQFindResult::State::Cancelled)
        notes << QStringLiteral("search cancelled");
    // The note brings its own leading space, so the labels below put it straight after the
    // preceding word, as in "Results (search cancelled):".
    const QString note = notes.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(notes.join(QStringLiteral("; ")));
    if (hits < 1)
        return QStringLiteral("Results%1:").arg(note);
    // One arg call with three texts fills the places in a single pass, so a percent sign in an
    // inserted text is not taken for a place.
    return QStringLiteral("%1 in %2%3:")
        .arg(DQLocalizedPlural(QStringLiteral("FindHitCount"), hits),
             DQLocalizedPlural(QStringLiteral("FileCount"), result.entries.size()), note);
}

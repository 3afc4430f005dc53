#include "library/DQFindReplaceEngine.h"

#include "engine/ZORTagMap.h"

#include <QRegularExpression>

#include <array>
#include <utility>

namespace {

QRegularExpression expressionFor(const QString& pattern, bool caseInsensitive)
{
    QRegularExpression::PatternOptions options =
        QRegularExpression::MultilineOption | QRegularExpression::DotMatchesEverythingOption;
    if (caseInsensitive)
        options |= QRegularExpression::CaseInsensitiveOption;
    return QRegularExpression(pattern, options);
}

// Where the Find text lies in a value: the first plain occurrence of the text itself, or in
// expression mode of the text the expression matched first. The expression is compiled once.
class DQFindMatcher {
public:
    DQFindMatcher(const QString& find, DQFindOptions options)
        : m_find(find), m_options(options),
          m_expression(options.useRegular && !find.isEmpty() ? expressionFor(find, options.caseInsensitive)
                                                             : QRegularExpression())
    {
    }

    bool isValid() const { return !m_options.useRegular || m_find.isEmpty() || m_expression.isValid(); }
    QString errorString() const { return isValid() ? QString() : m_expression.errorString(); }

    // The location and length of the text to replace in value; none when there is none.
    std::optional<DQRange> locate(const QString& value) const
    {
        const QString text = textToLocate(value);
        if (text.isEmpty())
            return std::nullopt;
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
    for (const QString& key : ZORTagMap::sharedMap().getOrderedTagKeys()) {
        if (dic.contains(key))
            keys << key;
    }
    for (auto it = dic.cbegin(); it != dic.cend(); ++it) {
        if (!keys.contains(it.key()))
            keys << it.key();
    }
    return keys;
}

// One body for both constnesses: the mutable accessors count as a change to the file's values,
// so a read must reach the const ones.
template <typename Audio>
auto& dictionaryOf(Audio& audio, DQFRSource source)
{
    switch (source) {
    case DQFRSource::CustomTags:
        return audio.dicCustomTags();
    case DQFRSource::URLCustomTags:
        return audio.dicURLCustomTags();
    case DQFRSource::ReadInfo:
        break;
    }
    return audio.dicReadInfo();
}

QList<DQFRResultItemPtr> hitsInAudio(const DQFindMatcher& matcher, const QString& find, const ZORAudioFilePtr& audio)
{
    QList<DQFRResultItemPtr> hits;
    if (!audio || find.isEmpty())
        return hits;
    const std::array<DQFRSource, 3> sources{DQFRSource::ReadInfo, DQFRSource::CustomTags, DQFRSource::URLCustomTags};
    for (DQFRSource source : sources) {
        const ZORAudioFile::TagDic& dic = dictionaryOf(std::as_const(*audio), source);
        const QStringList keys = source == DQFRSource::ReadInfo ? readInfoOrder(dic) : dic.keys();
        for (const QString& key : keys) {
            const QString& value = dic[key];
            const std::optional<DQRange> found = matcher.locate(value);
            if (!found)
                continue;
            auto hit = std::make_shared<DQFRResultItem>();
            hit->setAudio(audio);
            hit->setKey(key);
            hit->setSource(source);
            hit->setFindValue(find);
            hit->setSrcValue(value);
            hit->setFoundRg(*found);
            hits << hit;
        }
    }
    return hits;
}

} // namespace

qsizetype DQFindResult::hitCount() const
{
    qsizetype count = 0;
    for (const DQFindResultEntry& entry : entries)
        count += entry.hits.size();
    return count;
}

DQFindResult DQFindReplaceEngine::search(const QList<ZORAudioFilePtr>& files, const QString& find,
                                         DQFindOptions options)
{
    DQFindResult result;
    const DQFindMatcher matcher(find, options);
    if (!matcher.isValid()) {
        result.error = matcher.errorString();
        return result;
    }
    qsizetype count = 0;
    for (const ZORAudioFilePtr& audio : files) {
        QList<DQFRResultItemPtr> hits = hitsInAudio(matcher, find, audio);
        if (hits.isEmpty())
            continue;
        if (count + hits.size() > kMatchLimit) {
            hits.resize(kMatchLimit - count);
            result.truncated = true;
        }
        count += hits.size();
        if (!hits.isEmpty())
            result.entries.append({audio, audio->fileName(), hits});
        if (result.truncated)
            break;
    }
    return result;
}

QList<DQFRResultItemPtr> DQFindReplaceEngine::findTextInAudio(const QString& find, const ZORAudioFilePtr& audio,
                                                             DQFindOptions options)
{
    return hitsInAudio(DQFindMatcher(find, options), find, audio);
}

QString DQFindReplaceEngine::firstMatchString(const QString& src, const QString& expression, bool caseInsensitive,
                                              QString* error)
{
    const DQFindMatcher matcher(expression, {caseInsensitive, true});
    if (error && !matcher.isValid())
        *error = matcher.errorString();
    return matcher.textToLocate(src);
}

bool DQFindReplaceEngine::applyFindReplaceToDic(ZORAudioFile::TagDic& dic, const QString& tagKey,
                                                DQFindOptions options, const QString& find, const QString& replace)
{
    bool changed = false;
    const DQFindMatcher matcher(find, options);
    for (auto it = dic.begin(); it != dic.end(); ++it) {
        if (!tagKey.isEmpty() && tagKey != it.key())
            continue;
        if (const std::optional<DQRange> found = matcher.locate(it.value())) {
            it.value().replace(found->location, found->length, replace);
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
    hit.setReplaced(true);
    hit.setReplaceValue(replace);
    if (applyFindReplaceToDic(dictionaryOf(*audio, hit.source()), hit.key(), options, find, replace))
        audio->refreshIsDirty();
    return true;
}

QString DQFindReplaceEngine::resultLabel(const DQFindResult& result)
{
    if (!result.error.isEmpty())
        return QStringLiteral("Invalid expression: %1").arg(result.error);
    const qsizetype hits = result.hitCount();
    if (hits < 1 || result.entries.isEmpty())
        return QStringLiteral("Results:");
    if (result.truncated)
        return QStringLiteral("%1 results in %2 files (the search stops at %1):").arg(hits).arg(result.entries.size());
    return QStringLiteral("%1 results in %2 files:").arg(hits).arg(result.entries.size());
}

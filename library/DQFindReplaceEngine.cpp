#include "library/DQFindReplaceEngine.h"

#include "engine/ZORTagMap.h"

#include <QRegularExpression>

#include <array>

namespace {

QRegularExpression expressionFor(const QString& pattern, bool caseInsensitive)
{
    QRegularExpression::PatternOptions options =
        QRegularExpression::MultilineOption | QRegularExpression::DotMatchesEverythingOption;
    if (caseInsensitive)
        options |= QRegularExpression::CaseInsensitiveOption;
    return QRegularExpression(pattern, options);
}

Qt::CaseSensitivity sensitivity(DQFindOptions options)
{
    return options.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
}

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

ZORAudioFile::TagDic& dictionaryOf(ZORAudioFile& audio, DQFRSource source)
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
    if (options.useRegular && !find.isEmpty()) {
        const QRegularExpression expression = expressionFor(find, options.caseInsensitive);
        if (!expression.isValid()) {
            result.error = expression.errorString();
            return result;
        }
    }
    qsizetype count = 0;
    for (const ZORAudioFilePtr& audio : files) {
        QList<DQFRResultItemPtr> hits = findTextInAudio(find, audio, options);
        if (hits.isEmpty())
            continue;
        if (count + hits.size() > kMatchLimit) {
            hits.resize(kMatchLimit - count);
            result.truncated = true;
        }
        count += hits.size();
        if (!hits.isEmpty())
            result.entries.append({audio, hits});
        if (result.truncated)
            break;
    }
    return result;
}

QList<DQFRResultItemPtr> DQFindReplaceEngine::findTextInAudio(const QString& find, const ZORAudioFilePtr& audio,
                                                             DQFindOptions options)
{
    QList<DQFRResultItemPtr> hits;
    if (!audio || find.isEmpty())
        return hits;
    const std::array<DQFRSource, 3> sources{DQFRSource::ReadInfo, DQFRSource::CustomTags, DQFRSource::URLCustomTags};
    for (DQFRSource source : sources) {
        const ZORAudioFile::TagDic& dic = dictionaryOf(*audio, source);
        const QStringList keys = source == DQFRSource::ReadInfo ? readInfoOrder(dic) : dic.keys();
        for (const QString& key : keys) {
            const QString& value = dic[key];
            const QString located = textToLocate(value, find, options);
            if (located.isEmpty())
                continue;
            const qsizetype at = value.indexOf(located, 0, sensitivity(options));
            if (at < 0)
                continue;
            auto hit = std::make_shared<DQFRResultItem>();
            hit->setAudio(audio);
            hit->setKey(key);
            hit->setSource(source);
            hit->setFindValue(find);
            hit->setSrcValue(value);
            hit->setFoundRg({at, located.size()});
            hits << hit;
        }
    }
    return hits;
}

QString DQFindReplaceEngine::firstMatchString(const QString& src, const QString& expression, bool caseInsensitive,
                                              QString* error)
{
    if (expression.isEmpty())
        return QString();
    const QRegularExpression regex = expressionFor(expression, caseInsensitive);
    if (!regex.isValid()) {
        if (error)
            *error = regex.errorString();
        return QString();
    }
    const QRegularExpressionMatch match = regex.match(src);
    return match.hasMatch() ? match.captured(0) : QString();
}

QString DQFindReplaceEngine::textToLocate(const QString& value, const QString& find, DQFindOptions options)
{
    return options.useRegular ? firstMatchString(value, find, options.caseInsensitive) : find;
}

bool DQFindReplaceEngine::applyFindReplaceToDic(ZORAudioFile::TagDic& dic, const QString& tagKey,
                                                DQFindOptions options, const QString& find, const QString& replace)
{
    bool changed = false;
    for (auto it = dic.begin(); it != dic.end(); ++it) {
        if (!tagKey.isEmpty() && tagKey != it.key())
            continue;
        const QString located = textToLocate(it.value(), find, options);
        if (located.isEmpty())
            continue;
        const qsizetype at = it.value().indexOf(located, 0, sensitivity(options));
        if (at < 0)
            continue;
        it.value().replace(at, located.size(), replace);
        changed = true;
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

#include "Editor/DQCustomTagsTransformer.h"

#include "Editor/DQCommonValueCache.h"
#include "platform/core/Dispatch.h"

#include <QSet>

namespace {

using TagDic = ZORAudioFile::TagDic;

const TagDic& mapOf(const ZORAudioFile& file, qint32 type)
{
    return type == DQCustomTagItem::WebUrl ? file.dicURLCustomTags() : file.dicCustomTags();
}

ZORValueChanges::Map valueMapOf(qint32 type)
{
    return type == DQCustomTagItem::WebUrl ? ZORValueChanges::Map::URLCustomTags : ZORValueChanges::Map::CustomTags;
}

bool isKnownType(qint32 type)
{
    return type == DQCustomTagItem::NormalText || type == DQCustomTagItem::WebUrl;
}

// The first file's value, then "" while every further pair is empty, none at the first real
// difference.
std::optional<QString> commonCustomValue(const QList<ZORAudioFilePtr>& files, const QString& name, qint32 type)
{
    const TagDic& first = mapOf(*files.first(), type);
    const auto found = first.constFind(name);
    std::optional<QString> value;
    if (found != first.constEnd())
        value = found.value();
    const QString mine = value.value_or(QString());
    for (qsizetype i = 1; i < files.size(); ++i) {
        const TagDic& map = mapOf(*files.at(i), type);
        const auto other = map.constFind(name);
        const bool otherIsEmpty = other == map.constEnd() || other.value().isEmpty();
        if (mine.isEmpty() && otherIsEmpty)
            value = QString();
        else if (otherIsEmpty || mine != other.value())
            return std::nullopt;
    }
    return value;
}

} // namespace

void DQCustomTagsTransformer::reloadData()
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    // Every refresh of the window asks again; the rows are made anew only when a selected
    // file's values moved, since making them walks every selected file.
    const QList<ZORAudioFilePtr> files = audioFiles();
    if (!m_keptFrom.holds(files)) {
        m_keptFrom.record(files);
        m_keptRows.clear();
        appendCustomRows(files, DQCustomTagItem::NormalText);
        appendCustomRows(files, DQCustomTagItem::WebUrl);
    }
    m_tagItems.clear();
    for (const DQCustomTagItem& row : std::as_const(m_keptRows))
        m_tagItems.append(DQCustomTagItem::item(row.key(), row.value(), row.type()));
}

void DQCustomTagsTransformer::appendCustomRows(const QList<ZORAudioFilePtr>& files, qint32 type)
{
    if (files.isEmpty())
        return;
    QStringList names;
    QSet<QString> seen;
    for (const ZORAudioFilePtr& file : files) {
        const TagDic& map = mapOf(*file, type);
        for (auto name = map.keyBegin(); name != map.keyEnd(); ++name) {
            if (!seen.contains(*name)) {
                seen.insert(*name);
                names.append(*name);
            }
        }
    }
    for (const QString& name : std::as_const(names)) {
        const std::optional<QString> value = commonCustomValue(files, name, type);
        if (!value || !value->isEmpty())
            m_keptRows.append(*DQCustomTagItem::item(name, value, type));
    }
}

template <class Filter>
void DQCustomTagsTransformer::storeInFiles(const QString& key, const QString& value, qint32 type, Filter filter)
{
    if (!isKnownType(type))
        return;
    DQCommonValueCache::shared().finishWrites();
    for (const ZORAudioFilePtr& file : audioFiles()) {
        if (filter(mapOf(*file, type)))
            file->setValues(ZORValueChanges().set(key, value, valueMapOf(type)));
    }
}

void DQCustomTagsTransformer::setTagValue(const std::optional<QString>& value, const QString& key, qint32 type)
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    if (key.isEmpty())
        return;
    storeInFiles(key, value.value_or(QString()), type, [](const TagDic&) { return true; });
    notifyDirtyStatusChange();
}

void DQCustomTagsTransformer::removeTagForKey(const QString& key, qint32 type)
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    if (key.isEmpty())
        return;
    storeInFiles(key, QString(), type, [&key](const TagDic& map) { return map.contains(key); });
    notifyDirtyStatusChange();
}

void DQCustomTagsTransformer::notifyDirtyStatusChange()
{
    if (m_delegate)
        m_delegate->customTagsDirtyStatusChanged();
}

bool DQCustomTagsTransformer::isDirtyWithKey(const QString&) const
{
    const QList<ZORAudioFilePtr> files = audioFiles();
    return std::any_of(files.begin(), files.end(), [](const ZORAudioFilePtr& file) {
        return file->dicOriginalCustomTags() != file->dicCustomTags() ||
               file->dicOriginalURLCustomTags() != file->dicURLCustomTags();
    });
}

#include "Editor/DQCustomTagsTransformer.h"

#include "platform/core/Dispatch.h"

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
    std::optional<QString> value;
    if (first.contains(name))
        value = first.value(name);
    for (qsizetype i = 1; i < files.size(); ++i) {
        const QString mine = first.value(name);
        const QString other = mapOf(*files.at(i), type).value(name);
        if (mine.isEmpty() && other.isEmpty())
            value = QString();
        else if (mine != other)
            return std::nullopt;
    }
    return value;
}

} // namespace

void DQCustomTagsTransformer::reloadData()
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    m_tagItems.clear();
    reloadCustomTags(DQCustomTagItem::NormalText);
    reloadCustomTags(DQCustomTagItem::WebUrl);
}

void DQCustomTagsTransformer::reloadCustomTags(qint32 type)
{
    const QList<ZORAudioFilePtr> files = audioFiles();
    if (files.isEmpty())
        return;
    QStringList names;
    for (const ZORAudioFilePtr& file : files) {
        for (const QString& name : mapOf(*file, type).keys()) {
            if (!names.contains(name))
                names.append(name);
        }
    }
    for (const QString& name : names) {
        const std::optional<QString> value = commonCustomValue(files, name, type);
        if (!value || !value->isEmpty())
            m_tagItems.append(DQCustomTagItem::item(name, value, type));
    }
}

template <class Filter>
void DQCustomTagsTransformer::storeInFiles(const QString& key, const QString& value, qint32 type, Filter filter)
{
    if (!isKnownType(type))
        return;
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

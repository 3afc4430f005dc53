/*
 * Reads and writes one tag over all selected files. Reads take the files from the data source, get
 * the shared value from DQCommonValueCache and re-decode it for display; writes go through the
 * same cache and then post a change notification. Comparing the working side with the as-read side
 * gives the dirty state.
 */
#include "Editor/DQBaseTagsTransformer.h"

#include "Editor/DQEditorNotifications.h"
#include "Editor/DQTagEditorItem.h"
#include "app/core/ZORExtension.h"
#include "platform/core/Dispatch.h"
#include "platform/core/NotificationCenter.h"

std::optional<QString> DQBaseTagsTransformer::shown(const QString& key, const std::optional<QString>& common) const
{
    const QList<ZORAudioFilePtr> files = audioFiles();
    // Without a file there is no encoding to decode by, so the value passes through unchanged.
    if (!common || files.isEmpty())
        return common;
    return ZORExtension::convertValueToGEncoding(*files.first(), key, *common);
}

QList<ZORAudioFilePtr> DQBaseTagsTransformer::audioFiles() const
{
    if (!m_dataSource)
        return {};
    return m_dataSource->getTransformSourceSelectedFiles();
}

std::optional<QString> DQBaseTagsTransformer::commonValue(DQCommonValueCache::Side side, const QString& name,
                                                          const DQCommonValueCache::Part& part) const
{
    return DQCommonValueCache::shared().value(audioFiles(), side, name, part);
}

std::optional<QString> DQBaseTagsTransformer::getter(const QString& key) const
{
    if (key == DQTagEditorSectionKey)
        return QString();
    return shown(key, DQCommonValueCache::shared().fieldValue(audioFiles(), DQCommonValueCache::Side::Working, key));
}

std::optional<QString> DQBaseTagsTransformer::originalGetter(const QString& key) const
{
    if (key == DQTagEditorSectionKey)
        return QString();
    return shown(key, DQCommonValueCache::shared().fieldValue(audioFiles(), DQCommonValueCache::Side::AsRead, key));
}

void DQBaseTagsTransformer::setter(const QString& key, const std::optional<QString>& value)
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    // ZORAlbumImgKey is turned away on this text path, while restore() lets it through.
    if (key == DQTagEditorSectionKey || key == ZORAlbumImgKey)
        return;
    const QString text = value.value_or(QString());
    // Checked before the first write, so a refused value leaves every file as it was and posts
    // nothing.
    if (refusalForValue(key, text))
        return;
    DQCommonValueCache::shared().write(audioFiles(), key, text);
    valueChanged(key);
}

void DQBaseTagsTransformer::restore(const QString& key)
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    if (key == DQTagEditorSectionKey)
        return;
    // Each file takes back its own value, not a shared one: files read as "A" and "B" and then
    // both set to "C" return to "A" and "B".
    for (const ZORAudioFilePtr& file : audioFiles())
        file->setter(key, file->originalGetter(key));
    valueChanged(key);
}

void DQBaseTagsTransformer::valueChanged(const QString& key) const
{
    // The library's rows show these values too, not only their dirty state.
    if (!audioFiles().isEmpty())
        platform::NotificationCenter::defaultCenter().post(DQTagsTransformerValueChangedNotification, nullptr,
                                                           {{QStringLiteral("tagKey"), key}});
}

bool DQBaseTagsTransformer::isDirtyWithKey(const QString& key) const
{
    if (audioFiles().isEmpty())
        return false;
    // Files read as "A" and "B" give "" as the original. Once both hold "C" the key is dirty;
    // while they still differ both sides are blank and it is clean.
    const QString current = getter(key).value_or(QString());
    const QString original = originalGetter(key).value_or(QString());
    if (current.isEmpty() && original.isEmpty())
        return false;
    return current != original;
}

std::optional<QString> DQBaseTagsTransformer::refusalForValue(const QString&, const QString&) const
{
    return std::nullopt;
}

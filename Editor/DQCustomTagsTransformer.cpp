#include "Editor/DQCustomTagsTransformer.h"

#include "platform/core/Dispatch.h"
#include "platform/core/Slices.h"

#include <QHash>

#include <atomic>
#include <vector>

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

// Past this many files per slice the walk over the selection takes other threads too.
constexpr size_t kFilesPerSlice = 4096;

// What some files hold under one name: how many hold a non-empty value, that value, and
// whether another non-empty value is among them too.
struct NameSeen {
    qsizetype filled = 0;
    ZORTagText value;
    bool differs = false;

    void note(const ZORTagText& other)
    {
        if (other.isEmpty())
            return;
        if (filled++ == 0)
            value = other;
        else if (!differs && !(other == value))
            differs = true;
    }
    void unite(const NameSeen& other)
    {
        if (other.filled == 0)
            return;
        if (filled == 0) {
            *this = other;
            return;
        }
        differs = differs || other.differs || !(other.value == value);
        filled += other.filled;
    }
};

// The names the files of one slice hold, in the order they first come up, and what they hold
// under each.
struct SliceNames {
    QStringList order;
    QHash<QString, NameSeen> seen;

    void note(const TagDic& map)
    {
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            auto found = seen.find(it.key());
            if (found == seen.end()) {
                order.append(it.key());
                found = seen.insert(it.key(), {});
            }
            found->note(it.value());
        }
    }
};

} // namespace

void DQCustomTagsTransformer::appendCustomRows(const QList<ZORAudioFilePtr>& files, qint32 type)
{
    if (files.isEmpty())
        return;
    // The slices only read the files' maps, while this thread waits for them.
    const size_t count = size_t(files.size());
    std::vector<SliceNames> slices(platform::Slices::count(count, kFilesPerSlice));
    platform::Slices::run(count, slices.size(), [&](size_t begin, size_t end, size_t slice) {
        for (size_t i = begin; i < end; ++i)
            slices[slice].note(mapOf(*files.at(qsizetype(i)), type));
    });
    QStringList names;
    QHash<QString, NameSeen> merged;
    for (const SliceNames& slice : slices) {
        for (const QString& name : slice.order) {
            auto found = merged.find(name);
            if (found == merged.end()) {
                names.append(name);
                found = merged.insert(name, {});
            }
            found->unite(slice.seen.value(name));
        }
    }
    // A name that some file lacks or leaves empty counts as "" there: the files share a value
    // only where every one holds the same; a name all leave empty makes no row.
    for (const QString& name : std::as_const(names)) {
        const NameSeen& seen = merged[name];
        if (seen.filled == 0)
            continue;
        const bool shared = !seen.differs && seen.filled == files.size();
        m_keptRows.append(
            *DQCustomTagItem::item(name, shared ? std::optional<QString>(seen.value) : std::nullopt, type));
    }
}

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
    // Asked at every refresh of the tabs: over many files the slices look, while this thread
    // waits, and each stops at the first changed file any of them found.
    const QList<ZORAudioFilePtr> files = audioFiles();
    const size_t count = size_t(files.size());
    std::atomic<bool> dirty{false};
    platform::Slices::run(count, platform::Slices::count(count, kFilesPerSlice), [&](size_t begin, size_t end, size_t) {
        for (size_t i = begin; i < end && !dirty.load(std::memory_order_relaxed); ++i) {
            const ZORAudioFile& file = *files.at(qsizetype(i));
            if (file.dicOriginalCustomTags() != file.dicCustomTags()
                || file.dicOriginalURLCustomTags() != file.dicURLCustomTags())
                dirty.store(true, std::memory_order_relaxed);
        }
    });
    return dirty.load();
}

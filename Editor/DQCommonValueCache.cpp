#include "Editor/DQCommonValueCache.h"

#include "platform/core/Slices.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace {

// A few selections at once: the panels that take all selected files share one, the MP4-only
// panel its own.
constexpr qsizetype kSlots = 4;

// Most fields differ within the first files, so a walk takes other threads only past these.
constexpr qsizetype kFilesWalkedAlone = 1024;
constexpr size_t kFilesPerSlice = 1024;

} // namespace

DQCommonValueCache& DQCommonValueCache::shared()
{
    static DQCommonValueCache cache;
    return cache;
}

std::optional<QString> DQCommonValueCache::value(const Files& files, Side side, const QString& name, const Part& part)
{
    if (files.isEmpty())
        return QString();
    Slot& slot = slotFor(files);
    check(slot);
    return keptOrWalked(slot.side(side), files, name, part);
}

std::optional<QString> DQCommonValueCache::fieldValue(const Files& files, Side side, const QString& key)
{
    if (files.isEmpty())
        return QString();
    Slot& slot = slotFor(files);
    check(slot);
    Kept& kept = slot.side(side);
    const bool asRead = &kept == &slot.asRead;
    if (!kept.values.contains(key)) {
        if (!kept.filledKeys)
            kept.filledKeys = filledKeys(files, asRead);
        if (!kept.filledKeys->contains(key))
            return QString();
    }
    if (asRead)
        return keptOrWalked(kept, files, key, [&key](const ZORAudioFile& file) { return file.originalGetter(key); });
    return keptOrWalked(kept, files, key, [&key](const ZORAudioFile& file) { return file.getter(key); });
}

std::optional<QString> DQCommonValueCache::keptOrWalked(Kept& kept, const Files& files, const QString& name,
                                                        const Part& part)
{
    const auto found = kept.values.constFind(name);
    if (found != kept.values.constEnd())
        return found.value();
    const std::optional<QString> common = walk(files, part);
    kept.values.insert(name, common);
    return common;
}

void DQCommonValueCache::write(const Files& files, const QString& key, const QString& value,
                               const std::function<void()>& write)
{
    if (files.isEmpty()) {
        write();
        return;
    }
    Slot& slot = slotFor(files);
    check(slot);
    write();
    record(slot);
    const QString derived = key + u'#';
    slot.working.values.removeIf([&derived](const auto& entry) { return entry.key().startsWith(derived); });
    slot.working.values.insert(key, value);
    if (slot.working.filledKeys && !value.isEmpty())
        slot.working.filledKeys->insert(key);
}

QSet<QString> DQCommonValueCache::filledKeys(const Files& files, bool asRead)
{
    const size_t slices = platform::Slices::count(size_t(files.size()), kFilesPerSlice);
    std::vector<QSet<QString>> found(slices);
    platform::Slices::run(size_t(files.size()), slices, [&](size_t begin, size_t end, size_t slice) {
        for (size_t i = begin; i < end; ++i) {
            const ZORAudioFile& file = *files.at(qsizetype(i));
            const ZORAudioFile::TagDic* map = &file.dicReadInfo();
            if (asRead)
                map = file.dicOriginalReadInfo() ? &*file.dicOriginalReadInfo() : nullptr;
            if (!map)
                continue;
            for (auto it = map->cbegin(); it != map->cend(); ++it) {
                if (!it.value().isEmpty())
                    found[slice].insert(it.key());
            }
        }
    });
    for (size_t slice = 1; slice < slices; ++slice)
        found.front().unite(found[slice]);
    return found.front();
}

DQCommonValueCache::Slot& DQCommonValueCache::slotFor(const Files& files)
{
    // A list that no panel holds any more keeps no file alive here.
    m_slots.removeIf([](const Slot& slot) { return slot.files.isDetached(); });
    for (Slot& slot : m_slots) {
        if (slot.files.isSharedWith(files))
            return slot;
        if (slot.files == files) {
            // The same files in a list of their own: the next look finds this list at once.
            slot.files = files;
            return slot;
        }
    }
    if (m_slots.size() >= kSlots)
        m_slots.removeFirst();
    Slot slot;
    slot.files = files;
    m_slots.append(std::move(slot));
    record(m_slots.last());
    return m_slots.last();
}

void DQCommonValueCache::check(Slot& slot)
{
    const bool workingHolds = slot.workingAt.holds();
    const bool asReadHolds = slot.asReadAt.holds();
    if (workingHolds && asReadHolds)
        return;
    if (!workingHolds)
        slot.working = {};
    if (!asReadHolds)
        slot.asRead = {};
    record(slot);
}

void DQCommonValueCache::record(Slot& slot)
{
    slot.workingAt.record(slot.files);
    slot.asReadAt.record(slot.files);
    slot.asReadIsWorking = std::all_of(slot.files.cbegin(), slot.files.cend(),
                                       [](const ZORAudioFilePtr& file) { return file->originalsAreWorking(); });
}

std::optional<QString> DQCommonValueCache::walk(const Files& files, const Part& part)
{
    ++m_walks;
    const QString first = part(*files.first());
    const auto sharesFirst = [&first, &part](const ZORAudioFile& file) {
        const QString other = part(file);
        return (first.isEmpty() && other.isEmpty()) || first == other;
    };
    const qsizetype alone = std::min(files.size(), kFilesWalkedAlone);
    for (qsizetype i = 1; i < alone; ++i) {
        if (!sharesFirst(*files.at(i)))
            return std::nullopt;
    }
    // The rest in slices on threads of their own: a part only reads its file.
    const size_t rest = size_t(files.size() - alone);
    std::atomic<bool> differs{false};
    platform::Slices::run(rest, platform::Slices::count(rest, kFilesPerSlice), [&](size_t begin, size_t end, size_t) {
        for (size_t i = begin; i < end && !differs.load(std::memory_order_relaxed); ++i) {
            if (!sharesFirst(*files.at(alone + qsizetype(i))))
                differs.store(true, std::memory_order_relaxed);
        }
    });
    if (differs.load())
        return std::nullopt;
    return first;
}

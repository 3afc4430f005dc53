#include "Editor/DQCommonValueCache.h"

#include "engine/ZORFileSlices.h"
#include "engine/ZORValueChanges.h"
#include "platform/core/Slices.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace {

using TagDic = ZORAudioFile::TagDic;

// A few selections at once: the panels that take all selected files share one, the MP4-only
// panel its own.
constexpr qsizetype kSlots = 4;

// Most fields differ within the first files, so a walk takes other threads only past these.
constexpr qsizetype kFilesWalkedAlone = 1024;
constexpr size_t kFilesPerSlice = 1024;

const TagDic& mapOf(const ZORAudioFile& file, bool asRead)
{
    static const TagDic none;
    if (!asRead)
        return file.dicReadInfo();
    return file.dicOriginalReadInfo() ? *file.dicOriginalReadInfo() : none;
}

// The order of two keys in a value map; most keys of the files are the same texts.
int order(const QString& left, const QString& right)
{
    if (left.constData() == right.constData() && left.size() == right.size())
        return 0;
    return QString::compare(left, right);
}

// Marks, by their place in first, the entries other holds another value for, and collects the
// keys that only other fills. Both maps are in key order, so one walk over both does it.
void markDifferences(const TagDic& first, const TagDic& other, std::vector<char>& marks, QSet<QString>& extra)
{
    if (other.isSharedWith(first))
        return;
    auto a = first.cbegin();
    auto b = other.cbegin();
    size_t at = 0;
    while (a != first.cend() || b != other.cend()) {
        const int sign = a == first.cend() ? 1 : b == other.cend() ? -1 : order(a.key(), b.key());
        if (sign < 0) {
            if (!marks[at])
                marks[at] = char(!a.value().isEmpty());
            ++a;
            ++at;
        } else if (sign > 0) {
            if (!b.value().isEmpty())
                extra.insert(b.key());
            ++b;
        } else {
            // A key found to differ already needs no look at the texts.
            if (!marks[at])
                marks[at] = char(a.value() != b.value());
            ++a;
            ++b;
            ++at;
        }
    }
}

} // namespace

DQCommonValueCache& DQCommonValueCache::shared()
{
    static DQCommonValueCache cache;
    return cache;
}

std::optional<QString> DQCommonValueCache::Alike::valueOf(const QString& key) const
{
    if (differing.contains(key))
        return std::nullopt;
    return first.value(key);
}

std::optional<QString> DQCommonValueCache::value(const Files& files, Side side, const QString& name, const Part& part)
{
    if (files.isEmpty())
        return QString();
    Slot& slot = slotFor(files);
    check(slot);
    Kept& kept = slot.side(side);
    const auto found = kept.parts.constFind(name);
    if (found != kept.parts.constEnd())
        return found.value();
    const qsizetype mark = name.indexOf(u'#');
    std::optional<QString> common;
    if (mark > 0 && !fieldsOf(slot, kept).differing.contains(name.left(mark)))
        common = part(*files.first());
    else
        common = walk(files, part);
    kept.parts.insert(name, common);
    return common;
}

std::optional<QString> DQCommonValueCache::fieldValue(const Files& files, Side side, const QString& key)
{
    if (files.isEmpty())
        return QString();
    Slot& slot = slotFor(files);
    check(slot);
    return fieldsOf(slot, slot.side(side)).valueOf(key);
}

void DQCommonValueCache::write(const Files& files, const QString& key, const QString& value)
{
    if (files.isEmpty())
        return;
    Slot& slot = slotFor(files);
    check(slot);
    // Until now the as-read values were the working ones: what was kept for both stays the
    // as-read side's.
    if (slot.asReadIsWorking)
        slot.asRead = slot.working;
    const ZORValueChanges changes = ZORValueChanges().set(key, value);
    ZORFileSlices::forEach(files, [&changes](ZORAudioFile& file, qsizetype) { file.setValues(changes); });
    record(slot);
    const QString derived = key + u'#';
    slot.working.parts.removeIf([&derived](const auto& entry) { return entry.key().startsWith(derived); });
    if (slot.working.fields) {
        slot.working.fields->first.insert(key, value);
        slot.working.fields->differing.remove(key);
    }
}

const DQCommonValueCache::Alike& DQCommonValueCache::fieldsOf(Slot& slot, Kept& kept)
{
    if (!kept.fields)
        kept.fields = compare(slot.files, &kept == &slot.asRead);
    return *kept.fields;
}

DQCommonValueCache::Alike DQCommonValueCache::compare(const Files& files, bool asRead)
{
    ++m_passes;
    Alike alike{mapOf(*files.first(), asRead), {}};
    const TagDic& first = alike.first;
    const size_t rest = size_t(files.size() - 1);
    const size_t slices = platform::Slices::count(rest, kFilesPerSlice);
    std::vector<std::vector<char>> marks(slices, std::vector<char>(size_t(first.size()), 0));
    std::vector<QSet<QString>> extra(slices);
    platform::Slices::run(rest, slices, [&](size_t begin, size_t end, size_t slice) {
        for (size_t i = begin; i < end; ++i)
            markDifferences(first, mapOf(*files.at(qsizetype(i + 1)), asRead), marks[slice], extra[slice]);
    });
    // This thread only merges what the slices found.
    size_t at = 0;
    for (auto it = first.cbegin(); it != first.cend(); ++it, ++at) {
        if (std::any_of(marks.cbegin(), marks.cend(), [at](const std::vector<char>& slice) { return slice[at] != 0; }))
            alike.differing.insert(it.key());
    }
    for (const QSet<QString>& keys : extra)
        alike.differing.unite(keys);
    return alike;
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

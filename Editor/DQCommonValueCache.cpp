#include "Editor/DQCommonValueCache.h"

#include "engine/ZORFileSlices.h"
#include "engine/ZORValueChanges.h"
#include "platform/core/Dispatch.h"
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

// One key's values in the files of a slice: whether some file holds another value than the
// first file, and, while they are few, those other values, each with a file that holds it.
struct Seen {
    bool differs = false;
    bool many = false;
    QList<std::pair<ZORTagText, qsizetype>> values;

    // An absent entry counts as "".
    void note(const ZORTagText& value, qsizetype file, const ZORTagText& firstValue)
    {
        if (many || value == firstValue)
            return;
        differs = true;
        if (std::any_of(values.cbegin(), values.cend(), [&value](const auto& seen) { return seen.first == value; }))
            return;
        if (values.size() == kValuesKept) {
            many = true;
            values.clear();
            return;
        }
        values.append({value, file});
    }
    void unite(const Seen& other, const ZORTagText& firstValue)
    {
        for (const auto& [value, file] : other.values)
            note(value, file, firstValue);
        differs = differs || other.differs;
        if (other.many) {
            many = true;
            values.clear();
        }
    }

    // A part read from a key of at most this many values is made from one file of each.
    static constexpr qsizetype kValuesKept = 16;
};

// What one slice saw of the files' maps against the first file's: by the first's keys in their
// order, and by the keys the first lacks.
struct SliceSeen {
    std::vector<Seen> firstKeys;
    QHash<QString, Seen> otherKeys;
};

// Notes the values of other (the map of file) against first. Both maps are in key order, so
// one walk over both does it.
void noteValues(const TagDic& first, const TagDic& other, qsizetype file, SliceSeen& seen)
{
    static const ZORTagText none;
    if (other.isSharedWith(first))
        return;
    auto a = first.cbegin();
    auto b = other.cbegin();
    size_t at = 0;
    while (a != first.cend() || b != other.cend()) {
        const int sign = a == first.cend() ? 1 : b == other.cend() ? -1 : order(a.key(), b.key());
        if (sign < 0) {
            seen.firstKeys[at++].note(none, file, a.value());
            ++a;
        } else if (sign > 0) {
            if (!b.value().isEmpty())
                seen.otherKeys[b.key()].note(b.value(), file, none);
            ++b;
        } else {
            seen.firstKeys[at++].note(b.value(), file, a.value());
            ++a;
            ++b;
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

QList<qsizetype> DQCommonValueCache::Alike::holdersOf(const QString& key) const
{
    if (!differing.contains(key))
        return {0};
    return holders.value(key);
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
    const QList<qsizetype> holders = mark > 0 ? fieldsOf(slot, kept).holdersOf(name.left(mark)) : QList<qsizetype>();
    const std::optional<QString> common = holders.isEmpty() ? walk(files, part) : sharedAmong(files, holders, part);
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
        slot.working.fields->holders.remove(key);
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
    static const ZORTagText none;
    Alike alike{mapOf(*files.first(), asRead), {}, {}};
    const TagDic& first = alike.first;
    const size_t rest = size_t(files.size() - 1);
    const size_t slices = platform::Slices::count(rest, kFilesPerSlice);
    std::vector<SliceSeen> seen(slices, SliceSeen{std::vector<Seen>(size_t(first.size())), {}});
    platform::Slices::run(rest, slices, [&](size_t begin, size_t end, size_t slice) {
        for (size_t i = begin; i < end; ++i)
            noteValues(first, mapOf(*files.at(qsizetype(i + 1)), asRead), qsizetype(i + 1), seen[slice]);
    });
    // This thread only merges what the slices saw.
    const auto keep = [&alike](const QString& key, const Seen& merged) {
        if (!merged.differs)
            return;
        alike.differing.insert(key);
        if (merged.many)
            return;
        QList<qsizetype>& holders = alike.holders[key];
        holders.append(0);
        for (const auto& value : merged.values)
            holders.append(value.second);
    };
    size_t at = 0;
    for (auto it = first.cbegin(); it != first.cend(); ++it, ++at) {
        Seen merged;
        for (const SliceSeen& slice : seen)
            merged.unite(slice.firstKeys[at], it.value());
        keep(it.key(), merged);
    }
    QHash<QString, Seen> others;
    for (const SliceSeen& slice : seen) {
        for (auto it = slice.otherKeys.cbegin(); it != slice.otherKeys.cend(); ++it)
            others[it.key()].unite(it.value(), none);
    }
    for (auto it = others.cbegin(); it != others.cend(); ++it)
        keep(it.key(), it.value());
    return alike;
}

DQCommonValueCache::Slot& DQCommonValueCache::slotFor(const Files& files)
{
    Q_ASSERT(platform::Dispatch::isMainThread());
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

std::optional<QString> DQCommonValueCache::sharedAmong(const Files& files, const QList<qsizetype>& holders,
                                                       const Part& part)
{
    const QString first = part(*files.at(holders.first()));
    for (qsizetype holder : holders) {
        if (part(*files.at(holder)) != first)
            return std::nullopt;
    }
    return first;
}

std::optional<QString> DQCommonValueCache::walk(const Files& files, const Part& part)
{
    ++m_walks;
    const QString first = part(*files.first());
    // An empty text equals a null one.
    const auto sharesFirst = [&first, &part](const ZORAudioFile& file) { return part(file) == first; };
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

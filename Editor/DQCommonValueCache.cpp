#include "Editor/DQCommonValueCache.h"

#include "engine/ZORFileSlices.h"
#include "engine/ZORValueChanges.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Slices.h"

#include <QCoreApplication>
#include <QScopedValueRollback>
#include <QTimer>

#include <algorithm>
#include <array>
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

// A write over more files than this goes on in steps of this many, one per turn of the event
// loop.
constexpr qsizetype kFilesWrittenPerStep = 8192;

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

} // namespace

// What one slice saw of the files' maps against the first file's: by the first's keys in their
// order, and by the keys the first lacks.
struct DQCommonValueCache::SliceSeen {
    std::vector<Seen> firstKeys;
    QHash<QString, Seen> otherKeys;

    // Notes the values of other (the map of file) against first. Both maps are in key order,
    // so one walk over both does it.
    void note(const TagDic& first, const TagDic& other, qsizetype file);
};

void DQCommonValueCache::SliceSeen::note(const TagDic& first, const TagDic& other, qsizetype file)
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
            firstKeys[at++].note(none, file, a.value());
            ++a;
        } else if (sign > 0) {
            if (!b.value().isEmpty())
                otherKeys[b.key()].note(b.value(), file, none);
            ++b;
        } else {
            firstKeys[at++].note(b.value(), file, a.value());
            ++a;
            ++b;
        }
    }
}

DQCommonValueCache::DQCommonValueCache()
    : m_filesPerStep(kFilesWrittenPerStep)
{
    ZORAudioFile::setBeforeChange(&settleBeforeChange);
}

DQCommonValueCache::~DQCommonValueCache() { ZORAudioFile::setBeforeChange(nullptr); }

void DQCommonValueCache::settleBeforeChange()
{
    // The write's own steps pass through, and so do the threads they write on.
    if (!platform::Dispatch::isMainThread())
        return;
    DQCommonValueCache& cache = shared();
    if (cache.m_pending && !cache.m_inWrite)
        cache.finishWrites();
}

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
    const auto found = slot.side(side).parts.constFind(name);
    if (found != slot.side(side).parts.constEnd())
        return found.value();
    // A part is made from the files as the write under way leaves them.
    if (writesTo(slot))
        finishWrites();
    Kept& kept = slot.side(side);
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
    if (writesTo(slot) && !slot.side(side).fields)
        finishWrites();
    return fieldsOf(slot, slot.side(side)).valueOf(key);
}

struct DQCommonValueCache::Pending {
    quint64 slot = 0;
    Files files;
    QString key;
    QString value;
    ZORValueChanges changes;
    // The files before this one are written.
    qsizetype next = 0;
    qsizetype changed = 0;
    quint64 seenBefore = 0;
    // ZORValuesRevision::anyFile() when the last step ended: a move since is another change.
    quint64 seenAfterStep = 0;
    // Some other change reached the files while the write was under way.
    bool foreign = false;
    // With nothing kept of the working side, the pass compares the files' maps with the
    // first file's as written.
    std::optional<Comparison> comparison;
    QList<quint64> workingRevisions;
    QList<quint64> asReadRevisions;
    std::vector<SliceNotes> notes;
};

void DQCommonValueCache::write(const Files& files, const QString& key, const QString& value)
{
    if (files.isEmpty())
        return;
    Slot& slot = slotFor(files);
    if (m_pending && (!writesTo(slot) || m_pending->key != key || m_pending->comparison))
        finishWrites();
    if (m_pending) {
        // The files written so far take the new value too.
        m_pending->value = value;
        m_pending->changes = ZORValueChanges().set(key, value);
        m_pending->next = 0;
        slot.working.fields->first.insert(key, value);
    } else {
        startWrite(slot, key, value);
    }
    step();
}

void DQCommonValueCache::startWrite(Slot& slot, const QString& key, const QString& value)
{
    // Until now the as-read values were the working ones: what was kept for both stays the
    // as-read side's. That side is checked, and both are recorded again, in the write's own
    // pass over the files.
    if (slot.asReadIsWorking)
        slot.asRead = slot.working;
    slot.asReadIsWorking = false;
    if (!slot.workingAt.holds())
        slot.working = {};
    m_pending = std::make_unique<Pending>();
    Pending& pending = *m_pending;
    pending.slot = slot.id;
    pending.files = slot.files;
    pending.key = key;
    pending.value = value;
    pending.changes = ZORValueChanges().set(key, value);
    pending.seenBefore = ZORValuesRevision::anyFile();
    const qsizetype count = slot.files.size();
    pending.workingRevisions.resize(count);
    pending.asReadRevisions.resize(count);
    pending.notes.resize(ZORFileSlices::slices(count));
    if (!slot.working.fields) {
        const ZORAudioFile::StatusBatch statuses;
        const QScopedValueRollback inWrite(m_inWrite, true);
        pending.changed += slot.files.constFirst()->setValues(pending.changes) ? 1 : 0;
        pending.comparison.emplace(slot.files.constFirst()->dicReadInfo(), ZORFileSlices::slices(count));
    } else {
        slot.working.fields->first.insert(key, value);
        slot.working.fields->differing.remove(key);
        slot.working.fields->holders.remove(key);
    }
    const QString derived = key + u'#';
    slot.working.parts.removeIf([&derived](const auto& entry) { return entry.key().startsWith(derived); });
    pending.seenAfterStep = ZORValuesRevision::anyFile();
}

void DQCommonValueCache::step()
{
    const QScopedValueRollback inWrite(m_inWrite, true);
    Pending& pending = *m_pending;
    Slot* slot = slotWithId(pending.slot);
    if (ZORValuesRevision::anyFile() != pending.seenAfterStep)
        pending.foreign = true;
    const qsizetype begin = pending.next;
    const qsizetype end = std::min(pending.files.size(), begin + m_filesPerStep);
    quint64* const workingAt = pending.workingRevisions.data();
    quint64* const asReadAt = pending.asReadRevisions.data();
    std::vector<SliceNotes> notes(pending.notes.size());
    ZORFileSlices::forEachInSlice(pending.files, begin, end, [&](ZORAudioFile& file, qsizetype index, size_t slice) {
        SliceNotes& note = notes[slice];
        if (index > 0 || !pending.comparison)
            note.changed += file.setValues(pending.changes) ? 1 : 0;
        note.asReadMoved = note.asReadMoved || !slot || !slot->asReadAt.holdsAt(index);
        note.asReadIsWorking = note.asReadIsWorking && file.originalsAreWorking();
        workingAt[index] = slot ? slot->workingAt.revisionOf(file) : 0;
        asReadAt[index] = slot ? slot->asReadAt.revisionOf(file) : 0;
        if (pending.comparison && index > 0)
            pending.comparison->note(file.dicReadInfo(), index, slice);
    });
    for (size_t i = 0; i < notes.size(); ++i) {
        pending.changed += notes[i].changed;
        // Files written again after a new value count once, as they were last seen.
        if (begin == 0)
            pending.notes[i] = notes[i];
        else {
            pending.notes[i].asReadMoved = pending.notes[i].asReadMoved || notes[i].asReadMoved;
            pending.notes[i].asReadIsWorking = pending.notes[i].asReadIsWorking && notes[i].asReadIsWorking;
        }
    }
    pending.next = end;
    pending.seenAfterStep = ZORValuesRevision::anyFile();
    if (end == pending.files.size()) {
        endWrite();
        return;
    }
    if (std::exchange(m_stepQueued, true))
        return;
    QTimer::singleShot(0, QCoreApplication::instance(), [this] {
        m_stepQueued = false;
        if (m_pending)
            step();
    });
}

void DQCommonValueCache::endWrite()
{
    const std::unique_ptr<Pending> pending = std::move(m_pending);
    Slot* const slot = slotWithId(pending->slot);
    if (!slot)
        return;
    bool asReadMoved = false;
    slot->asReadIsWorking = true;
    for (const SliceNotes& note : pending->notes) {
        asReadMoved = asReadMoved || note.asReadMoved;
        slot->asReadIsWorking = slot->asReadIsWorking && note.asReadIsWorking;
    }
    // Every revision was read after the change of its file; when no other change happened
    // anywhere meanwhile, the stamps hold from now on without a look at the files.
    const quint64 seenAfter = ZORValuesRevision::anyFile();
    const bool alone = !pending->foreign && seenAfter - pending->seenBefore == quint64(pending->changed);
    const quint64 seen = alone ? seenAfter : pending->seenBefore;
    slot->workingAt.take(pending->files, std::move(pending->workingRevisions), seen);
    slot->asReadAt.take(pending->files, std::move(pending->asReadRevisions), seen);
    if (asReadMoved)
        slot->asRead = {};
    if (pending->comparison) {
        ++m_passes;
        slot->working.fields = std::move(*pending->comparison).result();
    }
    // Another change between the steps may have reached files already written: nothing kept
    // is trusted, and the next read looks again.
    if (pending->foreign) {
        slot->working = {};
        slot->asRead = {};
        record(*slot);
    }
}

void DQCommonValueCache::finishWrites()
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    while (m_pending)
        step();
}

void DQCommonValueCache::setFilesWrittenPerStep(qsizetype count)
{
    m_filesPerStep = count > 0 ? count : kFilesWrittenPerStep;
}

bool DQCommonValueCache::writesTo(const Slot& slot) const { return m_pending && m_pending->slot == slot.id; }

DQCommonValueCache::Slot* DQCommonValueCache::slotWithId(quint64 id)
{
    for (Slot& slot : m_slots) {
        if (slot.id == id)
            return &slot;
    }
    return nullptr;
}

const DQCommonValueCache::Alike& DQCommonValueCache::fieldsOf(Slot& slot, Kept& kept)
{
    if (kept.fields)
        return *kept.fields;
    // Where the as-read values are not the working ones, a panel's fill reads both sides: one
    // pass over the files compares both.
    const bool both = !slot.asReadIsWorking && !slot.working.fields && !slot.asRead.fields;
    compare(slot, both || &kept == &slot.working, both || &kept == &slot.asRead);
    return *kept.fields;
}

void DQCommonValueCache::compare(Slot& slot, bool working, bool asRead)
{
    ++m_passes;
    const Files& files = slot.files;
    const size_t rest = size_t(files.size() - 1);
    const size_t slices = platform::Slices::count(rest, kFilesPerSlice);
    // By side: the working values, then the values as read.
    std::array<std::optional<Comparison>, 2> sides;
    if (working)
        sides[0].emplace(mapOf(*files.first(), false), slices);
    if (asRead)
        sides[1].emplace(mapOf(*files.first(), true), slices);
    platform::Slices::run(rest, slices, [&](size_t begin, size_t end, size_t slice) {
        for (size_t i = begin; i < end; ++i) {
            const ZORAudioFile& file = *files.at(qsizetype(i + 1));
            for (size_t side = 0; side < sides.size(); ++side) {
                if (sides[side])
                    sides[side]->note(mapOf(file, side == 1), qsizetype(i + 1), slice);
            }
        }
    });
    if (working)
        slot.working.fields = std::move(*sides[0]).result();
    if (asRead)
        slot.asRead.fields = std::move(*sides[1]).result();
}

DQCommonValueCache::Comparison::Comparison(TagDic first, size_t slices)
    : m_first(std::move(first))
    , m_seen(slices, SliceSeen{std::vector<Seen>(size_t(m_first.size())), {}})
{
}

size_t DQCommonValueCache::Comparison::slices() const { return m_seen.size(); }

void DQCommonValueCache::Comparison::note(const TagDic& map, qsizetype file, size_t slice)
{
    m_seen[slice].note(m_first, map, file);
}

DQCommonValueCache::Alike DQCommonValueCache::Comparison::result() &&
{
    static const ZORTagText none;
    Alike alike{std::move(m_first), {}, {}};
    const TagDic& first = alike.first;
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
        for (const SliceSeen& slice : m_seen)
            merged.unite(slice.firstKeys[at], it.value());
        keep(it.key(), merged);
    }
    QHash<QString, Seen> others;
    for (const SliceSeen& slice : m_seen) {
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
    // Other files are read only once the write under way has reached all of its own.
    if (m_pending && !m_pending->files.isSharedWith(files) && m_pending->files != files)
        finishWrites();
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
    slot.id = ++m_lastSlotId;
    slot.files = files;
    m_slots.append(std::move(slot));
    record(m_slots.last());
    return m_slots.last();
}

void DQCommonValueCache::check(Slot& slot)
{
    if (writesTo(slot)) {
        // What is kept for the write under way stands while nothing else changes the files.
        if (!m_pending->comparison && ZORValuesRevision::anyFile() == m_pending->seenAfterStep)
            return;
        finishWrites();
    }
    const bool workingHolds = slot.workingAt.holds();
    const bool asReadHolds = slot.asReadAt.holds();
    if (workingHolds && asReadHolds)
        return;
    // What was kept while the as-read values were the working ones stays the as-read side's.
    if (slot.asReadIsWorking && asReadHolds)
        slot.asRead = slot.working;
    if (!workingHolds)
        slot.working = {};
    if (!asReadHolds)
        slot.asRead = {};
    record(slot);
}

void DQCommonValueCache::record(Slot& slot)
{
    // One look at each file for both sides, in slices on threads for many files while this
    // thread waits: each slice writes only its own files' entries and its own line.
    const quint64 seen = ZORValuesRevision::anyFile();
    const size_t count = size_t(slot.files.size());
    QList<quint64> working(qsizetype(count), 0);
    QList<quint64> asRead(qsizetype(count), 0);
    quint64* workingAt = working.data();
    quint64* asReadAt = asRead.data();
    std::vector<SliceNotes> notes(platform::Slices::count(count, kFilesPerSlice));
    platform::Slices::run(count, notes.size(), [&](size_t begin, size_t end, size_t slice) {
        for (size_t i = begin; i < end; ++i) {
            const ZORAudioFile& file = *slot.files.at(qsizetype(i));
            workingAt[i] = slot.workingAt.revisionOf(file);
            asReadAt[i] = slot.asReadAt.revisionOf(file);
            notes[slice].asReadIsWorking = notes[slice].asReadIsWorking && file.originalsAreWorking();
        }
    });
    slot.workingAt.take(slot.files, std::move(working), seen);
    slot.asReadAt.take(slot.files, std::move(asRead), seen);
    slot.asReadIsWorking
        = std::all_of(notes.cbegin(), notes.cend(), [](const SliceNotes& note) { return note.asReadIsWorking; });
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

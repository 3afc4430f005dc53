#include "Editor/DQCommonValueCache.h"

namespace {

// A few selections at once: the panels that take all selected files share one, the MP4-only
// panel its own.
constexpr qsizetype kSlots = 4;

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
    QHash<QString, std::optional<QString>>& values =
        side == Side::Working || slot.asReadIsWorking ? slot.workingValues : slot.asReadValues;
    const auto found = values.constFind(name);
    if (found != values.constEnd())
        return found.value();
    const std::optional<QString> common = walk(files, part);
    values.insert(name, common);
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
    slot.workingValues.removeIf([&derived](const auto& entry) { return entry.key().startsWith(derived); });
    slot.workingValues.insert(key, value);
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
    if (slot.seen == ZORValuesRevision::anyFile())
        return;
    bool workingMoved = false;
    bool asReadMoved = false;
    for (qsizetype i = 0; i < slot.files.size() && !(workingMoved && asReadMoved); ++i) {
        const ZORAudioFile& file = *slot.files.at(i);
        workingMoved = workingMoved || file.valuesRevision() != slot.working.at(i);
        asReadMoved = asReadMoved || file.originalsRevision() != slot.asRead.at(i);
    }
    if (workingMoved)
        slot.workingValues.clear();
    if (asReadMoved)
        slot.asReadValues.clear();
    record(slot);
}

void DQCommonValueCache::record(Slot& slot)
{
    // Read first: a change made while the revisions are being recorded is looked at again.
    slot.seen = ZORValuesRevision::anyFile();
    slot.working.resize(slot.files.size());
    slot.asRead.resize(slot.files.size());
    slot.asReadIsWorking = true;
    for (qsizetype i = 0; i < slot.files.size(); ++i) {
        const ZORAudioFile& file = *slot.files.at(i);
        slot.working[i] = file.valuesRevision();
        slot.asRead[i] = file.originalsRevision();
        slot.asReadIsWorking = slot.asReadIsWorking && file.originalsAreWorking();
    }
}

std::optional<QString> DQCommonValueCache::walk(const Files& files, const Part& part)
{
    ++m_walks;
    const QString first = part(*files.first());
    for (qsizetype i = 1; i < files.size(); ++i) {
        const QString other = part(*files.at(i));
        if (!(first.isEmpty() && other.isEmpty()) && first != other)
            return std::nullopt;
    }
    return first;
}

#include "library/DQLibrarySortIndex.h"

#include "library/DQLibraryUtils.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Slices.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <numeric>

namespace {

// One sort value of one file, compared mostly without touching its text: absent values sort
// first, then texts by UTF-16 units, then numbers.
struct SortKey {
    enum Kind : quint8 { Absent, Text, Number };
    // Order-preserving: a number's bits, or a text's first twelve UTF-16 units.
    quint64 prefix = 0;
    quint64 prefix2 = 0;
    quint64 prefix3 = 0;
    const QChar* text = nullptr;
    qsizetype length = 0;
    Kind kind = Absent;
};

constexpr qsizetype PrefixUnits = 12;

quint64 numberPrefix(double value)
{
    // -0 and 0 are equal.
    const quint64 bits = std::bit_cast<quint64>(value == 0 ? 0.0 : value);
    return (bits >> 63) ? ~bits : bits | (quint64(1) << 63);
}

quint64 textPrefix(QStringView text, qsizetype from)
{
    quint64 prefix = 0;
    for (qsizetype i = from; i < from + 4; ++i)
        prefix = (prefix << 16) | (i < text.size() ? text.at(i).unicode() : 0);
    return prefix;
}

int sign(auto a, auto b) { return a < b ? -1 : (b < a ? 1 : 0); }

int compareKeys(const SortKey& a, const SortKey& b)
{
    if (a.kind != b.kind)
        return sign(a.kind, b.kind);
    if (a.prefix != b.prefix)
        return sign(a.prefix, b.prefix);
    if (a.kind != SortKey::Text)
        return 0;
    if (a.prefix2 != b.prefix2)
        return sign(a.prefix2, b.prefix2);
    if (a.prefix3 != b.prefix3)
        return sign(a.prefix3, b.prefix3);
    // With equal prefixes a text of at most twelve units begins the other one.
    if (a.length <= PrefixUnits || b.length <= PrefixUnits)
        return sign(a.length, b.length);
    const QStringView restA(a.text + PrefixUnits, a.length - PrefixUnits);
    const QStringView restB(b.text + PrefixUnits, b.length - PrefixUnits);
    return sign(restA.compare(restB, Qt::CaseSensitive), 0);
}

// Sorts each slice on its own, then merges the slices in order.
template <class T, class Less> void sortInSlices(std::vector<T>& items, const Less& less)
{
    const size_t count = items.size();
    const size_t slices = platform::Slices::count(count);
    platform::Slices::run(count, slices, [&](size_t begin, size_t end, size_t) {
        std::sort(items.begin() + qsizetype(begin), items.begin() + qsizetype(end), less);
    });
    for (size_t slice = 1; slice < slices; ++slice) {
        std::inplace_merge(items.begin(), items.begin() + qsizetype(count * slice / slices),
                           items.begin() + qsizetype(count * (slice + 1) / slices), less);
    }
}

// A step of preparation looks at this many slots, in slices on threads while this one waits,
// or places this many keys in the order: a few milliseconds of work.
constexpr size_t SlotsPerStep = 16384;

} // namespace

// One column's sort keys by slot, each with the text it points into, as of a revision of the
// file's values; and their ranks.
struct DQLibrarySortIndex::Column {
    explicit Column(const QString& key);

    // Reads the slot's key again when the file's values changed since (stamp: their revision + 1);
    // answers whether it did.
    bool refresh(quint32 slot, const ZORAudioFile& file, quint64 stamp);
    // Brings the ranks up to date with the keys: the stale slots (at most that many of them)
    // leave the order, and those still keyed come back at their new place; the ranks are made
    // once no slot is stale.
    void rerank(size_t most = std::numeric_limits<size_t>::max());
    // The slot's rank, turned for a descending sort.
    quint32 rank(quint32 slot, bool ascending) const { return ascending ? ranks[slot] : maxRank - ranks[slot]; }

    struct Cached {
        SortKey key;
        QString text;
    };
    // How the value is read from a file.
    enum Kind { Unknown, Duration, FileName, Named };
    QString name;
    Kind kind = Unknown;
    // By slot: the values' revision + 1 the key was read at (0: never), and the key.
    std::vector<quint64> stamps;
    std::vector<Cached> keys;
    // The ranked slots in key order, and each slot's rank: equal keys share one, 0 is unranked.
    std::vector<quint32> order;
    std::vector<quint32> ranks;
    quint32 maxRank = 0;
    // Slots read again or released since the ranks were made.
    std::vector<quint32> stale;
    // The slots a preparation looked at since its last rescan.
    size_t scannedUpTo = 0;

private:
    void setText(Cached& cached, const QString& value);
    // Takes the stale slots back into the order, the last ones first.
    void placeStale(size_t most);
    void makeRanks();
};

DQLibrarySortIndex::Column::Column(const QString& key)
    : name(key)
{
    if (key == QLatin1String("duration"))
        kind = Duration;
    else if (key == QLatin1String("fileName"))
        kind = FileName;
    else if (DQLibraryUtils::namedGetter(key))
        kind = Named;
}

bool DQLibrarySortIndex::Column::refresh(quint32 slot, const ZORAudioFile& file, quint64 stamp)
{
    if (stamps[slot] == stamp)
        return false;
    stamps[slot] = stamp;
    Cached& cached = keys[slot];
    cached.text.clear();
    cached.key = SortKey{};
    if (kind == Duration) {
        cached.key = {numberPrefix(file.duration()), 0, 0, nullptr, 0, SortKey::Number};
        return true;
    }
    if (kind == FileName) {
        setText(cached, file.fileName());
        return true;
    }
    // A named field's getter answers the working value under its own name; read in place.
    const ZORAudioFile::TagDic& values = file.dicReadInfo();
    const auto value = kind == Named ? values.constFind(name) : values.constEnd();
    if (value != values.constEnd())
        setText(cached, value.value());
    return true;
}

void DQLibrarySortIndex::Column::setText(Cached& cached, const QString& value)
{
    // Shares the file's text; the key points into the copy it keeps.
    cached.text = value;
    cached.key = {textPrefix(value, 0),    textPrefix(value, 4), textPrefix(value, 8),
                  cached.text.constData(), value.size(),         SortKey::Text};
}

void DQLibrarySortIndex::Column::rerank(size_t most)
{
    if (stale.empty())
        return;
    placeStale(most);
    if (stale.empty())
        makeRanks();
}

void DQLibrarySortIndex::Column::placeStale(size_t most)
{
    // Every stale slot leaves the order, whose keys must stay in order for the merge; those
    // not taken now come back in a later step.
    std::vector<char> leaving(keys.size(), 0);
    for (quint32 slot : stale)
        leaving[slot] = 1;
    std::erase_if(order, [&leaving](quint32 slot) { return leaving[slot] != 0; });
    // A slot taken now and still among the others is placed again later, once.
    std::vector<quint32> taken(stale.end() - qsizetype(std::min(most, stale.size())), stale.end());
    stale.resize(stale.size() - taken.size());
    std::sort(taken.begin(), taken.end());
    taken.erase(std::unique(taken.begin(), taken.end()), taken.end());
    std::vector<quint32> fresh;
    fresh.reserve(taken.size());
    for (quint32 slot : taken) {
        if (stamps[slot] != 0)
            fresh.push_back(slot);
    }
    const auto less = [this](quint32 a, quint32 b) { return compareKeys(keys[a].key, keys[b].key) < 0; };
    sortInSlices(fresh, less);
    std::vector<quint32> merged(order.size() + fresh.size());
    std::merge(order.cbegin(), order.cend(), fresh.cbegin(), fresh.cend(), merged.begin(), less);
    order = std::move(merged);
}

void DQLibrarySortIndex::Column::makeRanks()
{
    ranks.assign(keys.size(), 0);
    quint32 rank = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        if (i == 0 || compareKeys(keys[order[i - 1]].key, keys[order[i]].key) != 0)
            ++rank;
        ranks[order[i]] = rank;
    }
    maxRank = rank;
}

namespace {

// Reads the keys of the slots from begin to end whose files changed since, in slices on threads;
// each slot read becomes stale in its column. Answers whether any was read.
template <class Column>
bool readChangedKeys(const std::vector<Column*>& columns, std::span<const ZORAudioFile* const> files, size_t begin,
                     size_t end, size_t slotsPerSlice)
{
    const size_t slices = platform::Slices::count(end - begin, slotsPerSlice);
    // By slice and column.
    std::vector<std::vector<std::vector<quint32>>> read(slices, std::vector<std::vector<quint32>>(columns.size()));
    // Slot by slot, which is mostly the order the files lie in memory.
    platform::Slices::run(end - begin, slices, [&](size_t from, size_t to, size_t slice) {
        for (size_t slot = begin + from; slot < begin + to; ++slot) {
            const ZORAudioFile* file = files[slot];
            if (!file)
                continue;
            const quint64 stamp = file->valuesRevision() + 1;
            for (size_t k = 0; k < columns.size(); ++k) {
                if (columns[k]->refresh(quint32(slot), *file, stamp))
                    read[slice][k].push_back(quint32(slot));
            }
        }
    });
    bool any = false;
    for (size_t k = 0; k < columns.size(); ++k) {
        for (const std::vector<std::vector<quint32>>& slotsRead : read) {
            any = any || !slotsRead[k].empty();
            columns[k]->stale.insert(columns[k]->stale.end(), slotsRead[k].cbegin(), slotsRead[k].cend());
        }
    }
    return any;
}

// Rows sorted by one key's ranks in a counting pass, which keeps ties in their order, and where
// each run of one rank begins in that order (the last entry: the row count).
struct RankRuns {
    std::vector<quint32> order;
    std::vector<quint32> starts;
};

template <class Column>
RankRuns countingOrder(const Column& column, bool ascending, const std::vector<quint32>& rowSlots)
{
    RankRuns runs{std::vector<quint32>(rowSlots.size()), std::vector<quint32>(size_t(column.maxRank) + 2, 0)};
    for (quint32 slot : rowSlots)
        ++runs.starts[column.rank(slot, ascending) + 1];
    std::partial_sum(runs.starts.begin(), runs.starts.end(), runs.starts.begin());
    std::vector<quint32> next(runs.starts.begin(), runs.starts.end() - 1);
    for (size_t row = 0; row < rowSlots.size(); ++row)
        runs.order[next[column.rank(rowSlots[row], ascending)]++] = quint32(row);
    return runs;
}

// The later keys' ranks of each row, turned for a descending key and packed into as few 64-bit
// words as they fit, the first key in the highest bits.
template <class Column>
std::vector<std::vector<quint64>> tieBreakWords(const QList<DQSortDescriptor>& descriptors,
                                                const std::vector<Column*>& columns,
                                                const std::vector<quint32>& rowSlots)
{
    std::vector<std::vector<quint64>> words;
    int used = 64;
    for (size_t k = 1; k < columns.size(); ++k) {
        const int bits = std::bit_width(columns[k]->maxRank);
        if (used + bits > 64) {
            words.emplace_back(rowSlots.size(), 0);
            used = 0;
        }
        used += bits;
        const int shift = 64 - used;
        const bool ascending = descriptors[qsizetype(k)].ascending;
        std::vector<quint64>& word = words.back();
        for (size_t row = 0; row < rowSlots.size(); ++row)
            word[row] |= quint64(columns[k]->rank(rowSlots[row], ascending)) << shift;
    }
    return words;
}

// Sorts each run of more than one row by the words, the row's place breaking ties.
void sortRuns(RankRuns& runs, const std::vector<std::vector<quint64>>& words)
{
    if (words.empty())
        return;
    const auto before = [&words](quint32 a, quint32 b) {
        for (const std::vector<quint64>& word : words) {
            if (word[a] != word[b])
                return word[a] < word[b];
        }
        return a < b;
    };
    for (size_t run = 0; run + 1 < runs.starts.size(); ++run) {
        if (runs.starts[run + 1] - runs.starts[run] > 1)
            std::sort(runs.order.begin() + runs.starts[run], runs.order.begin() + runs.starts[run + 1], before);
    }
}

} // namespace

DQLibrarySortIndex::DQLibrarySortIndex() = default;
DQLibrarySortIndex::~DQLibrarySortIndex() = default;

DQLibrarySortIndex::Column& DQLibrarySortIndex::column(const QString& key, size_t slotCount)
{
    std::shared_ptr<Column>& column = m_columns[key];
    if (!column)
        column = std::make_shared<Column>(key);
    column->stamps.resize(slotCount, 0);
    column->keys.resize(slotCount);
    return *column;
}

std::vector<quint32> DQLibrarySortIndex::order(SlotFiles files, const std::vector<quint32>& rowSlots,
                                               const QList<DQSortDescriptor>& descriptors)
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    if (descriptors.isEmpty()) {
        std::vector<quint32> unchanged(rowSlots.size());
        std::iota(unchanged.begin(), unchanged.end(), 0);
        return unchanged;
    }
    std::vector<Column*> columns;
    for (const DQSortDescriptor& descriptor : descriptors)
        columns.push_back(&column(descriptor.key, files.size()));
    QList<DQSortDescriptor> turned = m_sortedBy;
    if (!turned.isEmpty())
        turned.first().ascending = !turned.first().ascending;
    const bool changed = refresh(columns, files);
    const std::vector<quint32> rows = !changed && m_sortedSlots == rowSlots && turned == descriptors
        ? turnedOrder(*columns[0], rowSlots)
        : rankedOrder(descriptors, columns, rowSlots);
    m_sortedSlots.resize(rows.size());
    for (size_t row = 0; row < rows.size(); ++row)
        m_sortedSlots[row] = rowSlots[rows[row]];
    m_sortedBy = descriptors;
    return rows;
}

bool DQLibrarySortIndex::refresh(const std::vector<Column*>& columns, SlotFiles files)
{
    // The files not sorted are read too, as the ranks cover every slot.
    const bool changed = readChangedKeys(columns, files, 0, files.size(), 10000);
    for (Column* column : columns)
        column->rerank();
    return changed;
}

std::vector<quint32> DQLibrarySortIndex::turnedOrder(const Column& first, const std::vector<quint32>& rowSlots) const
{
    // The rows still as the last sort left them, sorted again with only the first direction
    // turned: reversing them, then each run of an equal first key, is that sort.
    std::vector<quint32> rows(rowSlots.size());
    for (size_t row = 0; row < rows.size(); ++row)
        rows[row] = quint32(rows.size() - 1 - row);
    for (auto run = rows.begin(); run != rows.end();) {
        const quint32 rank = first.ranks[rowSlots[*run]];
        const auto next
            = std::find_if(run, rows.end(), [&](quint32 row) { return first.ranks[rowSlots[row]] != rank; });
        std::reverse(run, next);
        run = next;
    }
    return rows;
}

std::vector<quint32> DQLibrarySortIndex::rankedOrder(const QList<DQSortDescriptor>& descriptors,
                                                     const std::vector<Column*>& columns,
                                                     const std::vector<quint32>& rowSlots)
{
    RankRuns runs = countingOrder(*columns[0], descriptors.first().ascending, rowSlots);
    sortRuns(runs, tieBreakWords(descriptors, columns, rowSlots));
    return std::move(runs.order);
}

bool DQLibrarySortIndex::prepare(const QString& key, SlotFiles files)
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    Column& prepared = column(key, files.size());
    if (prepared.scannedUpTo < files.size()) {
        const size_t begin = prepared.scannedUpTo;
        const size_t end = begin + std::min(SlotsPerStep, files.size() - begin);
        readChangedKeys(std::vector<Column*>{&prepared}, files, begin, end, SlotsPerStep / 8);
        prepared.scannedUpTo = end;
        return false;
    }
    prepared.rerank(SlotsPerStep);
    return prepared.stale.empty();
}

void DQLibrarySortIndex::rescan()
{
    for (const std::shared_ptr<Column>& column : std::as_const(m_columns))
        column->scannedUpTo = 0;
}

void DQLibrarySortIndex::release(quint32 slot)
{
    // A column sorted before the file came has no key for it yet; a key read leaves the order.
    for (const std::shared_ptr<Column>& column : std::as_const(m_columns)) {
        if (slot >= column->keys.size())
            continue;
        if (column->stamps[slot] != 0)
            column->stale.push_back(slot);
        column->stamps[slot] = 0;
        column->keys[slot] = {};
    }
}

void DQLibrarySortIndex::clear()
{
    m_columns.clear();
    m_sortedSlots.clear();
}

#include "library/DQLibrarySortIndex.h"

#include "library/DQLibraryUtils.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Slices.h"
#include "platform/core/Workers.h"

#include <algorithm>
#include <bit>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <numeric>

namespace {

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

int compareKeys(const DQSortKey& a, const DQSortKey& b)
{
    if (a.kind != b.kind)
        return sign(a.kind, b.kind);
    if (a.prefix != b.prefix)
        return sign(a.prefix, b.prefix);
    if (a.kind != DQSortKey::Text)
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

DQSortValue textValue(const QString& value)
{
    // Shares the file's text; the key points into the copy kept with it.
    DQSortValue text{{textPrefix(value, 0), textPrefix(value, 4), textPrefix(value, 8), nullptr, quint32(value.size()),
                      DQSortKey::Text},
                     value};
    text.key.text = text.text.constData();
    return text;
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

using Keys = std::span<const DQSortKey>;

// The slots leaving the order gone from it, and the fresh ones (keyed, each once) placed in it
// by their keys; the keys of the order stay in order for the merge.
void placeInOrder(Keys keys, std::vector<quint32>& order, const std::vector<quint32>& leavingSlots,
                  std::vector<quint32> fresh)
{
    std::vector<char> leaving(keys.size(), 0);
    for (quint32 slot : leavingSlots)
        leaving[slot] = 1;
    std::erase_if(order, [&leaving](quint32 slot) { return leaving[slot] != 0; });
    const auto less = [keys](quint32 a, quint32 b) { return compareKeys(keys[a], keys[b]) < 0; };
    sortInSlices(fresh, less);
    std::vector<quint32> merged(order.size() + fresh.size());
    std::merge(order.cbegin(), order.cend(), fresh.cbegin(), fresh.cend(), merged.begin(), less);
    order = std::move(merged);
}

// Each slot's rank in the order: equal keys share one, 0 is unranked; answers the highest.
quint32 makeRanks(Keys keys, const std::vector<quint32>& order, std::vector<quint32>& ranks)
{
    ranks.assign(keys.size(), 0);
    quint32 rank = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        if (i == 0 || compareKeys(keys[order[i - 1]], keys[order[i]]) != 0)
            ++rank;
        ranks[order[i]] = rank;
    }
    return rank;
}

// A step of preparation looks at this many slots, in slices on threads while this one waits.
constexpr size_t SlotsPerStep = 16384;
// Up to this many keys waiting for their ranks are ranked on this thread in passing (well under a
// millisecond); more go to a worker.
constexpr size_t RankedInPlace = 4096;

} // namespace

DQSortKeyReader::Source DQSortKeyReader::sourceOf(const QString& column)
{
    if (column == QLatin1String("duration"))
        return Source::Duration;
    if (column == QLatin1String("fileName"))
        return Source::FileName;
    return DQLibraryUtils::namedGetter(column) ? Source::Named : Source::Unknown;
}

DQSortValue DQSortKeyReader::read(Source source, const QString& column, const ZORAudioFile& file)
{
    switch (source) {
    case Source::Duration:
        return {{numberPrefix(file.duration()), 0, 0, nullptr, 0, DQSortKey::Number}, {}};
    case Source::FileName:
        return textValue(file.fileName());
    case Source::Named: {
        // A named field's getter answers the working value under its own name; read in place.
        const ZORAudioFile::TagDic& values = file.dicReadInfo();
        const auto value = values.constFind(column);
        return value != values.constEnd() ? textValue(value.value()) : DQSortValue{};
    }
    case Source::Unknown:
        break;
    }
    return {};
}

DQSortKeyReader::DQSortKeyReader(const QStringList& columns)
    : m_columns(columns)
{
    for (const QString& column : columns)
        m_sources.push_back(sourceOf(column));
}

DQSortKeyReader::FileValues DQSortKeyReader::read(const ZORAudioFile& file) const
{
    FileValues read{file.valuesRevision(), {}};
    read.values.reserve(m_sources.size());
    for (size_t k = 0; k < m_sources.size(); ++k)
        read.values.push_back(DQSortKeyReader::read(m_sources[k], m_columns[qsizetype(k)], file));
    return read;
}

// A ranking on a worker: a copy of a column's keys, its order and its waiting slots as they
// were, and the order and ranks made of them.
struct DQLibrarySortIndex::RankJob {
    std::vector<DQSortKey> keys;
    std::vector<quint32> order;
    std::vector<quint32> leaving;
    std::vector<quint32> fresh;
    // How many of the column's waiting slots it takes, and the column's generation then.
    size_t staleTaken = 0;
    quint64 generation = 0;
    platform::Workers::CancelFlag cancel = std::make_shared<std::atomic<bool>>(false);
    std::vector<quint32> ranks;
    quint32 maxRank = 0;

    // On the worker.
    void run()
    {
        if (!cancel->load())
            placeInOrder(keys, order, leaving, std::move(fresh));
        if (!cancel->load())
            maxRank = makeRanks(keys, order, ranks);
        const std::lock_guard lock(mutex);
        made = !cancel->load();
        ended = true;
        endedChanged.notify_all();
    }
    bool hasEnded()
    {
        const std::lock_guard lock(mutex);
        return ended;
    }
    // Waits for the worker to end; whether it made the ranks.
    bool wait()
    {
        std::unique_lock lock(mutex);
        endedChanged.wait(lock, [this] { return ended; });
        return made;
    }
    // Keeps a text the keys it reads point into alive as long as the job.
    void retire(QString&& text)
    {
        const std::lock_guard lock(mutex);
        retired.push_back(std::move(text));
    }

private:
    std::mutex mutex;
    std::condition_variable endedChanged;
    bool ended = false;
    bool made = false;
    std::vector<QString> retired;
};

// One column's sort keys by slot, each with the text it points into, as of a revision of the
// file's values; and their ranks.
struct DQLibrarySortIndex::Column {
    explicit Column(const QString& key)
        : name(key),
          source(DQSortKeyReader::sourceOf(key))
    {
    }
    ~Column();

    // Reads the slot's key again when the file's values changed since (stamp: their revision + 1);
    // answers whether it did. Slices of slots may do this at once.
    bool refresh(quint32 slot, const ZORAudioFile& file, quint64 stamp);
    // Takes the slot's key, read at that stamp elsewhere, unless it has it; answers whether it took it.
    bool take(quint32 slot, DQSortValue&& value, quint64 stamp);
    void release(quint32 slot);
    // Brings the ranks up to date with the keys: the stale slots (at most that many of them)
    // leave the order, and those still keyed come back at their new place; the ranks are made
    // once no slot is stale.
    void rerank(size_t most = std::numeric_limits<size_t>::max());
    // Whether so many keys wait for their ranks that a worker should rank them while a load
    // adds more: each ranking aside takes at least a quarter of the order, so that they cost
    // little more than one ranking of all.
    bool wantsRankingAside() const { return stale.size() > RankedInPlace && stale.size() >= order.size() / 4; }
    // A ranking aside made from this generation replaces the order and the ranks, unless it is
    // older; answers whether it did.
    bool land(std::shared_ptr<RankJob> job);
    // The slot's rank, turned for a descending sort.
    quint32 rank(quint32 slot, bool ascending) const { return ascending ? ranks[slot] : maxRank - ranks[slot]; }

    QString name;
    DQSortKeyReader::Source source;
    // By slot: the values' revision + 1 the key was read at (0: never), the key and its text.
    std::vector<quint64> stamps;
    std::vector<DQSortKey> keys;
    std::vector<QString> texts;
    // The ranked slots in key order, and each slot's rank: equal keys share one, 0 is unranked.
    std::vector<quint32> order;
    std::vector<quint32> ranks;
    quint32 maxRank = 0;
    // Slots read again or released since the ranks were made.
    std::vector<quint32> stale;
    // Moves on whenever the order changes or stale slots are taken into it.
    quint64 generation = 0;
    // The ranking a worker makes of an earlier generation, until it lands.
    std::shared_ptr<RankJob> aside;
    // The slots a preparation looked at since its last rescan.
    size_t scannedUpTo = 0;

private:
    // The slot's key is replaced: its text is kept while a worker may read it.
    void retire(quint32 slot);
    // Takes the stale slots back into the order, the last ones first.
    void placeStale(size_t most);
};

DQLibrarySortIndex::Column::~Column()
{
    if (!aside)
        return;
    aside->cancel->store(true);
    for (QString& text : texts)
        aside->retire(std::move(text));
}

bool DQLibrarySortIndex::Column::refresh(quint32 slot, const ZORAudioFile& file, quint64 stamp)
{
    if (stamps[slot] == stamp)
        return false;
    return take(slot, DQSortKeyReader::read(source, name, file), stamp);
}

bool DQLibrarySortIndex::Column::take(quint32 slot, DQSortValue&& value, quint64 stamp)
{
    if (stamps[slot] == stamp)
        return false;
    retire(slot);
    stamps[slot] = stamp;
    keys[slot] = value.key;
    texts[slot] = std::move(value.text);
    return true;
}

void DQLibrarySortIndex::Column::release(quint32 slot)
{
    // A column sorted before the file came has no key for it yet; a key read leaves the order.
    if (slot >= keys.size())
        return;
    if (stamps[slot] != 0)
        stale.push_back(slot);
    retire(slot);
    stamps[slot] = 0;
    keys[slot] = {};
    texts[slot] = QString();
}

void DQLibrarySortIndex::Column::retire(quint32 slot)
{
    if (aside && !texts[slot].isNull())
        aside->retire(std::move(texts[slot]));
}

void DQLibrarySortIndex::Column::rerank(size_t most)
{
    if (stale.empty())
        return;
    placeStale(most);
    if (stale.empty())
        maxRank = makeRanks(keys, order, ranks);
}

namespace {

// The slots once each, in slot order, but those with no key.
std::vector<quint32> keyedOnce(std::vector<quint32> slotIds, const std::vector<quint64>& stamps)
{
    std::sort(slotIds.begin(), slotIds.end());
    slotIds.erase(std::unique(slotIds.begin(), slotIds.end()), slotIds.end());
    std::erase_if(slotIds, [&stamps](quint32 slot) { return stamps[slot] == 0; });
    return slotIds;
}

} // namespace

void DQLibrarySortIndex::Column::placeStale(size_t most)
{
    // Every stale slot leaves the order; those not taken now come back in a later step. A slot
    // taken now and still among the others is placed again later, once.
    const size_t taken = std::min(most, stale.size());
    placeInOrder(keys, order, stale,
                 keyedOnce(std::vector<quint32>(stale.end() - qsizetype(taken), stale.end()), stamps));
    stale.resize(stale.size() - taken);
    ++generation;
}

bool DQLibrarySortIndex::Column::land(std::shared_ptr<RankJob> job)
{
    if (aside != job)
        return false;
    aside.reset();
    if (!job->wait() || job->generation != generation)
        return false;
    // The slots that went stale since are still so, and are placed again later.
    order = std::move(job->order);
    ranks = std::move(job->ranks);
    // Slots given out since have no rank yet.
    ranks.resize(keys.size(), 0);
    maxRank = job->maxRank;
    stale.erase(stale.begin(), stale.begin() + qsizetype(job->staleTaken));
    ++generation;
    return true;
}

namespace {

// Reads the keys of the slots from begin to end whose files changed since, in slices on threads;
// each slot read becomes stale in its column. Answers how many keys were read.
template <class Column>
size_t readChangedKeys(const std::vector<Column*>& columns, std::span<const ZORAudioFile* const> files, size_t begin,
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
    size_t count = 0;
    for (size_t k = 0; k < columns.size(); ++k) {
        for (const std::vector<std::vector<quint32>>& slotsRead : read) {
            count += slotsRead[k].size();
            columns[k]->stale.insert(columns[k]->stale.end(), slotsRead[k].cbegin(), slotsRead[k].cend());
        }
    }
    return count;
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
    column->texts.resize(slotCount);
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
    // A ranking under way is mostly done by now: waiting for it costs less than ranking anew.
    for (Column* column : columns) {
        if (column->aside)
            column->land(column->aside);
    }
    // The files not sorted are read too, as the ranks cover every slot.
    const size_t read = readChangedKeys(columns, files, 0, files.size(), 10000);
    m_keysRead += qint64(read);
    for (Column* column : columns)
        column->rerank();
    return read > 0;
}

void DQLibrarySortIndex::rankAside(const std::shared_ptr<Column>& column)
{
    if (column->aside)
        return;
    auto job = std::make_shared<RankJob>();
    job->keys = column->keys;
    job->order = column->order;
    job->leaving = column->stale;
    job->fresh = keyedOnce(column->stale, column->stamps);
    job->staleTaken = column->stale.size();
    job->generation = column->generation;
    column->aside = job;
    platform::Workers::start(
        [job, owner = std::weak_ptr<Column>(column)] {
            job->run();
            platform::Dispatch::mainAsync([job, owner] {
                const std::shared_ptr<Column> landing = owner.lock();
                if (landing && landing->land(job) && landing->wantsRankingAside())
                    rankAside(landing);
            });
        },
        job->cancel);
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
        m_keysRead += qint64(readChangedKeys(std::vector<Column*>{&prepared}, files, begin, end, SlotsPerStep / 8));
        prepared.scannedUpTo = end;
        return false;
    }
    // The ranks a worker makes land in a step of their own, once it is done.
    if (prepared.aside) {
        if (prepared.aside->hasEnded())
            prepared.land(prepared.aside);
        return false;
    }
    if (prepared.stale.size() > RankedInPlace) {
        rankAside(m_columns.value(key));
        return false;
    }
    prepared.rerank();
    return true;
}

void DQLibrarySortIndex::adopt(SlotFiles files, const std::vector<quint32>& slotIds, const QStringList& columns,
                               std::vector<DQSortKeyReader::FileValues>&& values)
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    Q_ASSERT(slotIds.size() == values.size());
    std::vector<Column*> taking;
    for (const QString& key : columns)
        taking.push_back(&column(key, files.size()));
    for (size_t i = 0; i < slotIds.size(); ++i) {
        const ZORAudioFile* file = files[slotIds[i]];
        DQSortKeyReader::FileValues& read = values[i];
        // Values edited since they were read are read again when needed.
        if (!file || file->valuesRevision() != read.revision || read.values.size() != taking.size())
            continue;
        for (size_t k = 0; k < taking.size(); ++k) {
            if (taking[k]->take(slotIds[i], std::move(read.values[k]), read.revision + 1))
                taking[k]->stale.push_back(slotIds[i]);
        }
    }
    for (const QString& key : columns) {
        const std::shared_ptr<Column>& taken = m_columns[key];
        if (taken->wantsRankingAside())
            rankAside(taken);
    }
}

void DQLibrarySortIndex::rescan()
{
    for (const std::shared_ptr<Column>& column : std::as_const(m_columns))
        column->scannedUpTo = 0;
}

void DQLibrarySortIndex::release(quint32 slot)
{
    for (const std::shared_ptr<Column>& column : std::as_const(m_columns))
        column->release(slot);
}

void DQLibrarySortIndex::clear()
{
    m_columns.clear();
    m_sortedSlots.clear();
}

bool DQLibrarySortIndex::isRankingAside() const
{
    return std::any_of(m_columns.cbegin(), m_columns.cend(),
                       [](const std::shared_ptr<Column>& column) { return column->aside != nullptr; });
}

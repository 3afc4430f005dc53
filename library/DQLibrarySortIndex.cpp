#include "library/DQLibrarySortIndex.h"

#include "library/DQLibraryUtils.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Slices.h"
#include "platform/core/Workers.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <condition_variable>
#include <iterator>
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

// Keys by slot in blocks that a ranking on a worker shares with this thread, so that it begins
// with no copy: a block it still holds is copied before this thread writes into it.
class Keys {
public:
    size_t size() const { return m_size; }
    const DQSortKey& operator[](size_t slot) const { return (*m_blocks[slot / BlockSize])[slot % BlockSize]; }
    // The slot's key to write; slices of slots write at once only into blocks owned before.
    DQSortKey& at(size_t slot) { return (*own(slot / BlockSize))[slot % BlockSize]; }
    void own(size_t begin, size_t end)
    {
        for (size_t block = begin / BlockSize; block * BlockSize < end; ++block)
            own(block);
    }
    void resize(size_t count)
    {
        const size_t blocks = (count + BlockSize - 1) / BlockSize;
        m_blocks.reserve(blocks);
        while (m_blocks.size() < blocks)
            m_blocks.push_back(std::make_shared<Block>());
        m_size = count;
    }

private:
    static constexpr size_t BlockSize = 4096;
    using Block = std::array<DQSortKey, BlockSize>;
    const std::shared_ptr<Block>& own(size_t block)
    {
        std::shared_ptr<Block>& owned = m_blocks[block];
        if (owned.use_count() > 1)
            owned = std::make_shared<Block>(*owned);
        // What a ranking read of the block came before it let the block go.
        std::atomic_thread_fence(std::memory_order_acquire);
        return owned;
    }

    std::vector<std::shared_ptr<Block>> m_blocks;
    size_t m_size = 0;
};

// A mark for each of these slots among count.
std::vector<char> marked(size_t count, const std::vector<quint32>& slotIds)
{
    std::vector<char> marks(count, 0);
    for (quint32 slot : slotIds)
        marks[slot] = 1;
    return marks;
}

// The slots leaving the order gone from it, and the fresh ones (keyed, each once) placed in it
// by their keys; the keys of the order stay in order for the merge.
void placeInOrder(const Keys& keys, std::vector<quint32>& order, const std::vector<char>& leaving,
                  std::vector<quint32> fresh)
{
    std::erase_if(order, [&leaving](quint32 slot) { return leaving[slot] != 0; });
    const auto less = [&keys](quint32 a, quint32 b) { return compareKeys(keys[a], keys[b]) < 0; };
    sortInSlices(fresh, less);
    // The merge std::merge makes (a fresh key after the equal ones of the order), each fresh
    // key's place found in slices.
    std::vector<size_t> places(fresh.size());
    platform::Slices::run(
        fresh.size(), platform::Slices::count(fresh.size(), 1024), [&](size_t begin, size_t end, size_t) {
            for (size_t i = begin; i < end; ++i)
                places[i] = size_t(std::upper_bound(order.cbegin(), order.cend(), fresh[i], less) - order.cbegin());
        });
    std::vector<quint32> merged;
    merged.reserve(order.size() + fresh.size());
    size_t from = 0;
    for (size_t i = 0; i < fresh.size(); ++i) {
        merged.insert(merged.end(), order.cbegin() + qsizetype(from), order.cbegin() + qsizetype(places[i]));
        merged.push_back(fresh[i]);
        from = places[i];
    }
    merged.insert(merged.end(), order.cbegin() + qsizetype(from), order.cend());
    order = std::move(merged);
}

// Each slot's rank in the order: equal keys share one, 0 is unranked; answers the highest. Each
// key is compared with the one before in slices; where the ranks still are those of the order
// before the slots marked leaving left it and came back, two neighbours that both stayed differ
// where their ranks did.
quint32 makeRanks(const Keys& keys, const std::vector<quint32>& order, std::vector<quint32>& ranks,
                  const std::vector<char>* leaving)
{
    std::vector<char> startsRun(order.size());
    platform::Slices::run(order.size(), platform::Slices::count(order.size()), [&](size_t begin, size_t end, size_t) {
        for (size_t i = begin; i < end; ++i) {
            if (i == 0) {
                startsRun[i] = 1;
                continue;
            }
            const quint32 a = order[i - 1];
            const quint32 b = order[i];
            startsRun[i] = leaving && !(*leaving)[a] && !(*leaving)[b] ? ranks[a] != ranks[b]
                                                                       : compareKeys(keys[a], keys[b]) != 0;
        }
    });
    ranks.assign(keys.size(), 0);
    quint32 rank = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        rank += startsRun[i];
        ranks[order[i]] = rank;
    }
    return rank;
}

// The marked slots in slot order, but those with no key.
std::vector<quint32> keyedOnce(const std::vector<char>& marks, const std::vector<quint64>& stamps)
{
    std::vector<quint32> keyed;
    for (size_t slot = 0; slot < marks.size(); ++slot) {
        if (marks[slot] && stamps[slot] != 0)
            keyed.push_back(quint32(slot));
    }
    return keyed;
}

// A step of preparation looks at this many slots, in slices on threads while this one waits.
constexpr size_t SlotsPerStep = 8192;
// Up to this many keys waiting for their ranks are ranked on this thread in passing (a few
// milliseconds at most); more go to a worker.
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

void DQSortKeyReader::Values::append(FileValues&& file)
{
    revisions.push_back(file.revision);
    std::move(file.values.begin(), file.values.end(), std::back_inserter(values));
}

// A ranking on a worker: a column's keys (sharing their blocks), its order and its waiting slots
// as they were, and the order and ranks made of them.
struct DQLibrarySortIndex::RankJob {
    Keys keys;
    std::vector<quint32> order;
    std::vector<char> leaving;
    std::vector<quint32> fresh;
    // How many of the column's waiting slots it takes, and the column's generation then.
    size_t staleTaken = 0;
    quint64 generation = 0;
    platform::Workers::CancelFlag cancel = std::make_shared<std::atomic<bool>>(false);
    // The column's ranks when they were those of its order, then the ranks made.
    bool ranked = false;
    std::vector<quint32> ranks;
    quint32 maxRank = 0;

    // On the worker.
    void run()
    {
        if (!cancel->load())
            placeInOrder(keys, order, leaving, std::move(fresh));
        if (!cancel->load())
            maxRank = makeRanks(keys, order, ranks, ranked ? &leaving : nullptr);
        // The blocks go back to the column alone, which need not copy them to write.
        keys = {};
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
        : name(key)
        , source(DQSortKeyReader::sourceOf(key))
        , keepsTexts(source == DQSortKeyReader::Source::FileName || source == DQSortKeyReader::Source::Named)
    {
    }
    ~Column();

    // Reads the slot's key again when the file's values changed since (stamp: their revision + 1);
    // answers whether it did. Slices of slots may do this at once.
    bool refresh(quint32 slot, const ZORAudioFile& file, quint64 stamp);
    // Takes the slot's key, read at that stamp elsewhere, unless it has it; answers whether it took it.
    bool take(quint32 slot, DQSortValue&& value, quint64 stamp);
    void release(quint32 slot);
    void reserve(size_t slotCount)
    {
        stamps.reserve(slotCount);
        if (keepsTexts)
            texts.reserve(slotCount);
    }
    // Brings the ranks up to date with the keys: the stale slots leave the order, and those
    // still keyed come back at their new place.
    void rerank();
    // Whether so many keys wait for their ranks that a worker should rank them.
    bool wantsRankingAside() const { return !aside && stale.size() > RankedInPlace; }
    // A ranking aside made from this generation replaces the order and the ranks, unless it is
    // older; answers whether it did.
    bool land(std::shared_ptr<RankJob> job);
    // The slot's rank, turned for a descending sort.
    quint32 rank(quint32 slot, bool ascending) const { return ascending ? ranks[slot] : maxRank - ranks[slot]; }

    QString name;
    DQSortKeyReader::Source source;
    // Whether the keys are texts of their own; no text is kept for numbers and absent values.
    bool keepsTexts;
    // By slot: the values' revision + 1 the key was read at (0: never), the key and its text.
    std::vector<quint64> stamps;
    Keys keys;
    std::vector<QString> texts;
    // The ranked slots in key order, and each slot's rank: equal keys share one, 0 is unranked.
    std::vector<quint32> order;
    std::vector<quint32> ranks;
    quint32 maxRank = 0;
    // Whether the ranks are those of the order (whose slots' keys may have changed since).
    bool ranksMatchOrder = false;
    // Slots read again or released since the ranks were made.
    std::vector<quint32> stale;
    // Moves on whenever the order changes or stale slots are taken into it.
    quint64 generation = 0;
    // The ranking a worker makes of an earlier generation, until it lands.
    std::shared_ptr<RankJob> aside;
    // The slots a preparation looked at since its last rescan.
    size_t scannedUpTo = 0;
    // When every slot's key was last read, and when the preparation's scan began: no file's
    // values moved and no slot changed hands since, while both hold.
    struct Moment {
        quint64 anyValues = ~quint64(0);
        quint64 slotsGiven = 0;
        size_t slotCount = 0;
        bool operator==(const Moment&) const = default;
    };
    Moment allReadAt;
    Moment scanBegan;

private:
    // The slot's key is replaced: its text is kept while a worker may read it.
    void retire(quint32 slot);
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
    keys.at(slot) = value.key;
    if (keepsTexts)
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
    keys.at(slot) = {};
    if (keepsTexts)
        texts[slot] = QString();
}

void DQLibrarySortIndex::Column::retire(quint32 slot)
{
    if (aside && keepsTexts && !texts[slot].isNull())
        aside->retire(std::move(texts[slot]));
}

void DQLibrarySortIndex::Column::rerank()
{
    if (stale.empty())
        return;
    const std::vector<char> leaving = marked(keys.size(), stale);
    placeInOrder(keys, order, leaving, keyedOnce(leaving, stamps));
    stale.clear();
    ++generation;
    maxRank = makeRanks(keys, order, ranks, ranksMatchOrder ? &leaving : nullptr);
    ranksMatchOrder = true;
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
    ranksMatchOrder = true;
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
    if (columns.empty())
        return 0;
    const size_t slices = platform::Slices::count(end - begin, slotsPerSlice);
    // By slice and column.
    std::vector<std::vector<std::vector<quint32>>> read(slices, std::vector<std::vector<quint32>>(columns.size()));
    // The slices write into blocks of keys no ranking holds.
    for (Column* column : columns)
        column->keys.own(begin, end);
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
    column->reserve(m_reservedSlots);
    column->stamps.resize(slotCount, 0);
    column->keys.resize(slotCount);
    if (column->keepsTexts)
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
    // The files not sorted are read too, as the ranks cover every slot; a column read since
    // the last change of any file is not.
    const Column::Moment now{ZORValuesRevision::anyFile(), m_slotsGiven, files.size()};
    std::vector<Column*> unread;
    for (Column* column : columns) {
        if (column->allReadAt != now)
            unread.push_back(column);
    }
    const size_t read = readChangedKeys(unread, files, 0, files.size(), 10000);
    m_keysRead += qint64(read);
    for (Column* column : unread)
        column->allReadAt = now;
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
    job->leaving = marked(column->keys.size(), column->stale);
    job->fresh = keyedOnce(job->leaving, column->stamps);
    job->ranked = column->ranksMatchOrder;
    if (job->ranked)
        job->ranks = column->ranks;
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
    // The workers rank the columns' many keys at once while the steps go on.
    rankAside();
    const Column::Moment now{ZORValuesRevision::anyFile(), m_slotsGiven, files.size()};
    if (prepared.allReadAt == now)
        prepared.scannedUpTo = files.size();
    if (prepared.scannedUpTo < files.size()) {
        const size_t begin = prepared.scannedUpTo;
        if (begin == 0)
            prepared.scanBegan = now;
        const size_t end = begin + std::min(SlotsPerStep, files.size() - begin);
        m_keysRead += qint64(readChangedKeys(std::vector<Column*>{&prepared}, files, begin, end, SlotsPerStep / 8));
        prepared.scannedUpTo = end;
        // Every slot was read with nothing changed between the steps.
        if (end == files.size() && prepared.scanBegan == now)
            prepared.allReadAt = now;
        return false;
    }
    // The ranks a worker makes land in a step of their own, once it is done.
    if (prepared.aside) {
        if (prepared.aside->hasEnded())
            prepared.land(prepared.aside);
        return false;
    }
    if (prepared.stale.empty())
        return true;
    // A few keys are ranked here, in a step of their own.
    if (prepared.stale.size() <= RankedInPlace)
        prepared.rerank();
    return false;
}

void DQLibrarySortIndex::adopt(SlotFiles files, const std::vector<quint32>& slotIds, const QStringList& columns,
                               DQSortKeyReader::Values&& values)
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    const size_t count = slotIds.size();
    if (values.revisions.size() != count || values.values.size() != count * size_t(columns.size()))
        return;
    std::vector<Column*> taking;
    for (const QString& key : columns)
        taking.push_back(&column(key, files.size()));
    // Values edited since they were read are read again when needed.
    std::vector<char> current(count, 0);
    for (size_t i = 0; i < count; ++i)
        current[i]
            = slotIds[i] != NoSlot && files[slotIds[i]] && files[slotIds[i]]->valuesRevision() == values.revisions[i];
    for (size_t k = 0; k < taking.size(); ++k) {
        for (size_t i = 0; i < count; ++i) {
            if (current[i]
                && taking[k]->take(slotIds[i], std::move(values.values[i * taking.size() + k]),
                                   values.revisions[i] + 1))
                taking[k]->stale.push_back(slotIds[i]);
        }
    }
    rankAside();
}

void DQLibrarySortIndex::rankAside()
{
    for (const std::shared_ptr<Column>& column : std::as_const(m_columns)) {
        if (column->wantsRankingAside())
            rankAside(column);
    }
}

void DQLibrarySortIndex::reserve(size_t slotCount)
{
    m_reservedSlots = std::max(m_reservedSlots, slotCount);
    for (const std::shared_ptr<Column>& column : std::as_const(m_columns))
        column->reserve(m_reservedSlots);
}

void DQLibrarySortIndex::rescan()
{
    for (const std::shared_ptr<Column>& column : std::as_const(m_columns))
        column->scannedUpTo = 0;
}

void DQLibrarySortIndex::release(quint32 slot)
{
    ++m_slotsGiven;
    for (const std::shared_ptr<Column>& column : std::as_const(m_columns))
        column->release(slot);
}

void DQLibrarySortIndex::clear()
{
    m_columns.clear();
    m_sortedSlots.clear();
    m_reservedSlots = 0;
}

bool DQLibrarySortIndex::isRankingAside() const
{
    return std::any_of(m_columns.cbegin(), m_columns.cend(),
                       [](const std::shared_ptr<Column>& column) { return column->aside != nullptr; });
}

#include "library/DQLibraryList.h"

#include "library/DQLibraryUtils.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Slices.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <limits>
#include <memory>
#include <numeric>
#include <vector>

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

} // namespace

// One column's sort keys by slot, each with the text it points into, as of a revision of the
// file's values; and their ranks, so that a sort compares numbers only.
struct DQLibraryList::SortColumnKeys {
    struct Cached {
        SortKey key;
        QString text;
    };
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

    // Brings the ranks up to date with the keys: the stale slots (at most that many of them)
    // leave the order, and those still keyed come back at their new place; the ranks are made
    // once no slot is stale.
    void rerank(size_t most = std::numeric_limits<size_t>::max());
};

// The folded texts of one search type's field by slot, in one pool of UTF-16 units that grows as
// values change and is packed once most of it is stale.
struct DQLibraryList::SearchTexts {
    struct Entry {
        quint64 stamp = 0; // the values' revision + 1; 0 before the first read
        size_t offset = 0;
        quint32 length = 0;
    };
    qint32 searchType = -1;
    std::vector<Entry> entries;
    std::vector<char16_t> pool;
    size_t unused = 0; // units of the pool no entry points to

    QStringView text(quint32 slot) const
    {
        const Entry& entry = entries[slot];
        return {pool.data() + entry.offset, qsizetype(entry.length)};
    }
    void forget(quint32 slot)
    {
        if (slot >= entries.size())
            return;
        unused += entries[slot].length;
        entries[slot] = Entry{};
    }
    void pack()
    {
        if (unused <= pool.size() / 2)
            return;
        std::vector<char16_t> packed;
        packed.reserve(pool.size() - unused);
        for (Entry& entry : entries) {
            const size_t offset = packed.size();
            packed.insert(packed.end(), pool.begin() + qsizetype(entry.offset),
                          pool.begin() + qsizetype(entry.offset + entry.length));
            entry.offset = offset;
        }
        pool = std::move(packed);
        unused = 0;
    }
};

namespace {

// How one column's value is read from a file, resolved once per sort.
class SortColumn {
public:
    explicit SortColumn(const QString& key)
        : m_key(key)
    {
        if (key == QLatin1String("duration"))
            m_kind = Duration;
        else if (key == QLatin1String("fileName"))
            m_kind = FileName;
        else if (DQLibraryUtils::namedGetter(key))
            m_kind = Named;
    }

    // Reads the slot's key again when the file's values changed since (stamp: their revision + 1);
    // answers whether it did.
    template <class Column>
    bool refresh(Column& column, quint32 slot, const ZORAudioFile& file, quint64 stamp) const
    {
        if (column.stamps[slot] == stamp)
            return false;
        column.stamps[slot] = stamp;
        auto& cached = column.keys[slot];
        cached.text.clear();
        cached.key = SortKey{};
        if (m_kind == Duration) {
            cached.key = {numberPrefix(file.duration()), 0, 0, nullptr, 0, SortKey::Number};
            return true;
        }
        if (m_kind == FileName) {
            setText(cached, file.fileName());
            return true;
        }
        // A named field's getter answers the working value under its own name; read in place.
        const ZORAudioFile::TagDic& values = file.dicReadInfo();
        const auto value = m_kind == Named ? values.constFind(m_key) : values.constEnd();
        if (value != values.constEnd())
            setText(cached, value.value());
        return true;
    }

private:
    template <class Cached>
    static void setText(Cached& cached, const QString& value)
    {
        // Shares the file's text; the key points into the copy it keeps.
        cached.text = value;
        cached.key = {textPrefix(value, 0), textPrefix(value, 4), textPrefix(value, 8), cached.text.constData(),
                      value.size(), SortKey::Text};
    }

    enum Kind { Unknown, Duration, FileName, Named };
    QString m_key;
    Kind m_kind = Unknown;
};

// Sorts each slice on its own, then merges the slices in order.
template <class T, class Less>
void sortInSlices(std::vector<T>& items, const Less& less)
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

int sign(auto a, auto b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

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

} // namespace

void DQLibraryList::SortColumnKeys::rerank(size_t most)
{
    if (stale.empty())
        return;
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
    if (!stale.empty())
        return;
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

// Case folding of each character on its own, as the case-insensitive search compares them.
void appendFolded(QStringView text, std::vector<char16_t>& out)
{
    const size_t at = out.size();
    out.resize(at + size_t(text.size()));
    char16_t* folded = out.data() + at;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text.at(i).unicode();
        if (unit < 0x80) {
            folded[i] = unit >= u'A' && unit <= u'Z' ? char16_t(unit + 0x20) : unit;
            continue;
        }
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            const char32_t original = QChar::surrogateToUcs4(unit, text.at(i + 1).unicode());
            const char32_t foldedPoint = QChar::toCaseFolded(original);
            // Folding keeps a character in its plane; the length must not change.
            const char32_t point = QChar::requiresSurrogates(foldedPoint) ? foldedPoint : original;
            folded[i] = QChar::highSurrogate(point);
            folded[++i] = QChar::lowSurrogate(point);
            continue;
        }
        folded[i] = char16_t(QChar::toCaseFolded(char32_t(unit)));
    }
}

QString foldedText(const QString& text)
{
    std::vector<char16_t> folded;
    folded.reserve(size_t(text.size()));
    appendFolded(text, folded);
    return QString(reinterpret_cast<const QChar*>(folded.data()), qsizetype(folded.size()));
}

qint64 durationMs(const ZORAudioFile& file)
{
    return qRound64(file.duration() * 1000);
}

// Whether the totals count a slot's file as shown, and as dirty.
enum ShownFlag : quint8 { Shown = 1, CountedDirty = 2 };

} // namespace

DQLibraryList::DQLibraryList() = default;
DQLibraryList::~DQLibraryList() = default;

const QStringList& DQLibraryList::searchFields()
{
    static const QStringList fields{
        QStringLiteral("fileName"),    QStringLiteral("title"),    QStringLiteral("artist"),
        QStringLiteral("album"),       QStringLiteral("albumArtist"), QStringLiteral("composer"),
        QStringLiteral("genre"),       QStringLiteral("date"),     QStringLiteral("grouping"),
        QStringLiteral("publisher"),   QStringLiteral("releaseTime"),
    };
    return fields;
}

qsizetype DQLibraryList::indexOfShown(const ZORAudioFile& file) const
{
    const FileList& shown = filteredItems();
    // The object itself mostly is listed; comparing paths is the slow way.
    const auto same = std::find_if(shown.cbegin(), shown.cend(), [&file](const ZORAudioFilePtr& item) { return item.get() == &file; });
    if (same != shown.cend())
        return same - shown.cbegin();
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (shown[i]->isEqual(&file))
            return i;
    }
    return -1;
}

DQLibraryList::FileList DQLibraryList::acceptedFiles(const FileList& files) const
{
    FileList accepted;
    accepted.reserve(files.size());
    QSet<QString> seen;
    for (const ZORAudioFilePtr& file : files) {
        const QString& path = file->filePath();
        if (m_paths.contains(path) || seen.contains(path))
            continue;
        seen.insert(path);
        accepted.append(file);
    }
    return accepted;
}

DQLibraryList::Insertion DQLibraryList::planInsertion(const FileList& files, qint64 position) const
{
    Insertion plan;
    plan.count = acceptedFiles(files).size();
    plan.duplicates = files.size() - plan.count;
    plan.first = position >= 0 && position <= m_aryItems.size() ? position : m_aryItems.size();
    return plan;
}

DQLibraryList::Insertion DQLibraryList::insertFiles(const FileList& files, qint64& position)
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    const FileList accepted = acceptedFiles(files);
    const Insertion result = planInsertion(files, position);
    if (result.first == position)
        position += accepted.size();
    for (const ZORAudioFilePtr& file : accepted) {
        m_paths.insert(file->filePath());
        slotOf(*file);
        if (!hasFilter())
            showFile(*file);
    }
    m_aryItems.insert(result.first, accepted.size(), nullptr);
    std::copy(accepted.cbegin(), accepted.cend(), m_aryItems.begin() + result.first);
    return result;
}

const std::vector<quint32>& DQLibraryList::slotsOf(const FileList& list, ListSlots& cache)
{
    const auto count = size_t(list.size());
    bool same = cache.files.size() == count;
    for (size_t i = 0; same && i < count; ++i)
        same = cache.files[i] == list[qsizetype(i)].get();
    if (same)
        return cache.slotIds;
    // Made aside: a slot given out meanwhile forgets every list's slots.
    ListSlots made;
    made.files.resize(count);
    made.slotIds.resize(count);
    for (size_t i = 0; i < count; ++i) {
        made.files[i] = list[qsizetype(i)].get();
        made.slotIds[i] = slotOf(*made.files[i]);
    }
    cache = std::move(made);
    return cache.slotIds;
}

std::vector<quint64> DQLibraryList::slotStamps() const
{
    std::vector<quint64> stamps(m_slotFiles.size(), 0);
    platform::Slices::run(stamps.size(), platform::Slices::count(stamps.size()), [&](size_t begin, size_t end, size_t) {
        for (size_t slot = begin; slot < end; ++slot) {
            if (const ZORAudioFile* file = m_slotFiles[slot])
                stamps[slot] = file->valuesRevision() + 1;
        }
    });
    return stamps;
}

void DQLibraryList::refreshSearchTexts(qint32 searchType, const std::vector<quint32>& slotIds)
{
    if (!m_searchTexts || m_searchTexts->searchType != searchType) {
        // Only one field's texts are kept.
        m_searchTexts = std::make_unique<SearchTexts>();
        m_searchTexts->searchType = searchType;
    }
    SearchTexts& texts = *m_searchTexts;
    texts.entries.resize(m_slotFiles.size());
    const QString& field = searchFields()[searchType];
    const bool byFileName = field == QLatin1String("fileName");
    // A named field's getter answers the working value under its own name; read in place.
    const bool named = DQLibraryUtils::namedGetter(field) != nullptr;
    // Each slice folds the changed texts into a pool of its own; the pools are then appended.
    struct Made {
        quint32 slot;
        quint64 stamp;
        size_t offset;
        quint32 length;
    };
    const size_t slices = platform::Slices::count(slotIds.size());
    std::vector<std::vector<char16_t>> pools(slices);
    std::vector<std::vector<Made>> made(slices);
    platform::Slices::run(slotIds.size(), slices, [&](size_t begin, size_t end, size_t slice) {
        for (size_t i = begin; i < end; ++i) {
            const quint32 slot = slotIds[i];
            const ZORAudioFile* file = m_slotFiles[slot];
            const quint64 stamp = file ? file->valuesRevision() + 1 : 0;
            if (texts.entries[slot].stamp == stamp)
                continue;
            std::vector<char16_t>& pool = pools[slice];
            const size_t offset = pool.size();
            if (file && byFileName) {
                appendFolded(file->fileName(), pool);
            } else if (file && named) {
                const ZORAudioFile::TagDic& values = file->dicReadInfo();
                const auto value = values.constFind(field);
                if (value != values.constEnd())
                    appendFolded(value.value(), pool);
            }
            made[slice].push_back({slot, stamp, offset, quint32(pool.size() - offset)});
        }
    });
    size_t needed = texts.pool.size();
    for (const std::vector<char16_t>& pool : pools)
        needed += pool.size();
    if (needed > texts.pool.capacity())
        texts.pool.reserve(std::max(needed, texts.pool.capacity() * 2));
    for (size_t slice = 0; slice < slices; ++slice) {
        const size_t base = texts.pool.size();
        texts.pool.insert(texts.pool.end(), pools[slice].cbegin(), pools[slice].cend());
        for (const Made& entry : made[slice]) {
            texts.forget(entry.slot);
            texts.entries[entry.slot] = {entry.stamp, base + entry.offset, entry.length};
        }
    }
    texts.pack();
}

qsizetype DQLibraryList::prepareSearchTexts(qint32 searchType, qsizetype from, qsizetype count)
{
    if (searchType < 0 || searchType >= searchFields().size())
        return m_aryItems.size();
    const qsizetype begin = std::max<qsizetype>(0, from);
    const qsizetype end = std::min(m_aryItems.size(), from + count);
    if (begin < end) {
        const std::vector<quint32>& slotIds = slotsOf(m_aryItems, m_librarySlots);
        refreshSearchTexts(searchType, std::vector<quint32>(slotIds.begin() + begin, slotIds.begin() + end));
    }
    return end;
}

void DQLibraryList::filter(const QString& text, qint32 searchType)
{
    if (text.isEmpty()) {
        m_filteredIndexset.reset();
        m_filteredItems.clear();
        recountShown();
        return;
    }
    QList<qsizetype> positions;
    std::vector<quint32> shownSlots;
    if (searchType >= 0 && searchType < searchFields().size()) {
        // Slot by slot, as the texts lie in the pool, then in library order.
        std::vector<quint32> everySlot(m_slotFiles.size());
        std::iota(everySlot.begin(), everySlot.end(), 0);
        refreshSearchTexts(searchType, everySlot);
        const SearchTexts& texts = *m_searchTexts;
        const QString needle = foldedText(text);
        std::vector<char> matches(everySlot.size(), 0);
        platform::Slices::run(matches.size(), platform::Slices::count(matches.size()), [&](size_t begin, size_t end, size_t) {
            for (size_t slot = begin; slot < end; ++slot) {
                const QStringView value = texts.text(quint32(slot));
                matches[slot] = !value.isEmpty() && value.contains(needle, Qt::CaseSensitive);
            }
        });
        const std::vector<quint32>& slotIds = slotsOf(m_aryItems, m_librarySlots);
        for (size_t i = 0; i < slotIds.size(); ++i) {
            if (matches[slotIds[i]]) {
                positions.append(qsizetype(i));
                shownSlots.push_back(slotIds[i]);
            }
        }
    }
    // Copying a file's pointer touches its count, so the copies are made in slices.
    m_filteredItems.clear();
    m_filteredItems.resize(positions.size());
    m_shownSlots.files.resize(size_t(positions.size()));
    ZORAudioFilePtr* shown = m_filteredItems.data();
    const ZORAudioFilePtr* library = m_aryItems.constData();
    const qsizetype* matching = positions.constData();
    platform::Slices::run(size_t(positions.size()), platform::Slices::count(size_t(positions.size())), [&](size_t begin, size_t end, size_t) {
        for (size_t row = begin; row < end; ++row) {
            shown[row] = library[matching[row]];
            m_shownSlots.files[row] = shown[row].get();
        }
    });
    m_shownSlots.slotIds = std::move(shownSlots);
    m_filteredIndexset = std::move(positions);
    recountShown();
}

void DQLibraryList::fileStatusChanged(const ZORAudioFile& file)
{
    const auto found = m_slots.constFind(&file);
    if (found == m_slots.constEnd() || *found >= m_shownFlags.size())
        return;
    quint8& flags = m_shownFlags[*found];
    const bool counted = (flags & CountedDirty) != 0;
    if (!(flags & Shown) || counted == file.isDirty())
        return;
    flags ^= CountedDirty;
    m_totals.dirty += counted ? -1 : 1;
}

void DQLibraryList::showFile(const ZORAudioFile& file)
{
    const quint32 slot = slotOf(file);
    if (slot >= m_shownFlags.size())
        m_shownFlags.resize(m_slotFiles.size(), 0);
    quint8& flags = m_shownFlags[slot];
    if (flags & Shown)
        return;
    const bool dirty = file.isDirty();
    flags = Shown | (dirty ? CountedDirty : 0);
    m_totals.dirty += dirty ? 1 : 0;
    m_totals.durationMs += durationMs(file);
}

void DQLibraryList::hideFile(const ZORAudioFile& file)
{
    const auto found = m_slots.constFind(&file);
    if (found == m_slots.constEnd() || *found >= m_shownFlags.size() || !(m_shownFlags[*found] & Shown))
        return;
    m_totals.dirty -= (m_shownFlags[*found] & CountedDirty) ? 1 : 0;
    m_totals.durationMs -= durationMs(file);
    m_shownFlags[*found] = 0;
}

void DQLibraryList::recountShown()
{
    const FileList& shown = filteredItems();
    m_shownFlags.assign(m_slotFiles.size(), 0);
    for (quint32 slot : slotsOf(shown, hasFilter() ? m_shownSlots : m_librarySlots))
        m_shownFlags[slot] = Shown;
    // In slices of slots, which is mostly the order the files lie in memory.
    const size_t slices = platform::Slices::count(m_shownFlags.size());
    std::vector<ShownTotals> totals(slices);
    platform::Slices::run(m_shownFlags.size(), slices, [&](size_t begin, size_t end, size_t slice) {
        for (size_t slot = begin; slot < end; ++slot) {
            if (!m_shownFlags[slot])
                continue;
            const ZORAudioFile& file = *m_slotFiles[slot];
            if (file.isDirty()) {
                m_shownFlags[slot] |= CountedDirty;
                ++totals[slice].dirty;
            }
            totals[slice].durationMs += durationMs(file);
        }
    });
    m_totals = {};
    for (const ShownTotals& part : totals) {
        m_totals.dirty += part.dirty;
        m_totals.durationMs += part.durationMs;
    }
}

void DQLibraryList::removeRows(const QList<qsizetype>& rows)
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    const FileList& shown = filteredItems();
    QSet<QString> doomed;
    for (qsizetype row : rows) {
        if (row >= 0 && row < shown.size())
            doomed.insert(shown[row]->filePath());
    }
    removePaths(doomed);
}

void DQLibraryList::clear()
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    if (m_filteredIndexset) {
        // The matching files themselves, so files loaded since the filter pass stay.
        QSet<QString> doomed;
        for (const ZORAudioFilePtr& file : std::as_const(m_filteredItems))
            doomed.insert(file->filePath());
        removePaths(doomed);
        return;
    }
    m_aryItems.clear();
    m_paths.clear();
    m_searchTexts.reset();
    m_shownFlags.clear();
    m_totals = {};
    m_slots.clear();
    m_freeSlots.clear();
    m_slotFiles.clear();
    m_librarySlots = {};
    m_shownSlots = {};
    m_sortKeys.clear();
    m_sortedSlots.clear();
}

void DQLibraryList::setFilePath(const ZORAudioFilePtr& file, const QString& path)
{
    if (m_aryItems.contains(file) && m_paths.remove(file->filePath()))
        m_paths.insert(path);
    file->setFilePath(path);
}

void DQLibraryList::removePaths(const QSet<QString>& doomed)
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    if (doomed.isEmpty())
        return;
    const auto gone = [&doomed](const ZORAudioFilePtr& file) { return doomed.contains(file->filePath()); };
    for (const ZORAudioFilePtr& file : std::as_const(m_aryItems)) {
        if (gone(file)) {
            hideFile(*file);
            releaseSlot(*file);
        }
    }
    m_aryItems.removeIf(gone);
    m_filteredItems.removeIf(gone);
    for (const QString& path : doomed)
        m_paths.remove(path);
}

quint32 DQLibraryList::slotOf(const ZORAudioFile& file)
{
    const auto found = m_slots.constFind(&file);
    if (found != m_slots.constEnd())
        return *found;
    quint32 slot = quint32(m_slotFiles.size());
    if (m_freeSlots.isEmpty())
        m_slotFiles.push_back(&file);
    else
        slot = m_freeSlots.takeLast();
    m_slotFiles[slot] = &file;
    m_slots.insert(&file, slot);
    // A list that held a file freed at the same address must be looked up again.
    m_librarySlots = {};
    m_shownSlots = {};
    return slot;
}

void DQLibraryList::releaseSlot(const ZORAudioFile& file)
{
    const auto found = m_slots.constFind(&file);
    if (found == m_slots.constEnd())
        return;
    const quint32 slot = *found;
    // A column sorted before the file came has no key for it yet; a key read leaves the order.
    for (const std::shared_ptr<SortColumnKeys>& column : std::as_const(m_sortKeys)) {
        if (slot >= column->keys.size())
            continue;
        if (column->stamps[slot] != 0)
            column->stale.push_back(slot);
        column->stamps[slot] = 0;
        column->keys[slot] = {};
    }
    if (m_searchTexts)
        m_searchTexts->forget(slot);
    if (slot < m_shownFlags.size())
        m_shownFlags[slot] = 0;
    m_slotFiles[slot] = nullptr;
    m_freeSlots.append(slot);
    m_slots.erase(found);
    m_librarySlots = {};
    m_shownSlots = {};
}

bool DQLibraryList::prepareSortKeys(const QString& key)
{
    // A step looks at this many files, in slices on threads while this one waits, or places
    // this many keys in the order: a few milliseconds of work.
    constexpr size_t kSlotsPerStep = 16384;
    std::shared_ptr<SortColumnKeys>& column = m_sortKeys[key];
    if (!column)
        column = std::make_shared<SortColumnKeys>();
    column->stamps.resize(m_slotFiles.size(), 0);
    column->keys.resize(m_slotFiles.size());
    if (column->scannedUpTo < m_slotFiles.size()) {
        const SortColumn reader(key);
        const size_t begin = column->scannedUpTo;
        const size_t count = std::min(kSlotsPerStep, m_slotFiles.size() - begin);
        const size_t slices = platform::Slices::count(count, kSlotsPerStep / 8);
        std::vector<std::vector<quint32>> read(slices);
        platform::Slices::run(count, slices, [&](size_t from, size_t to, size_t slice) {
            for (size_t slot = begin + from; slot < begin + to; ++slot) {
                const ZORAudioFile* file = m_slotFiles[slot];
                if (file && reader.refresh(*column, quint32(slot), *file, file->valuesRevision() + 1))
                    read[slice].push_back(quint32(slot));
            }
        });
        for (const std::vector<quint32>& readInSlice : read)
            column->stale.insert(column->stale.end(), readInSlice.cbegin(), readInSlice.cend());
        column->scannedUpTo = begin + count;
        return false;
    }
    column->rerank(kSlotsPerStep);
    return column->stale.empty();
}

void DQLibraryList::rescanSortKeys()
{
    for (const std::shared_ptr<SortColumnKeys>& column : std::as_const(m_sortKeys))
        column->scannedUpTo = 0;
}

void DQLibraryList::sort(const QList<DQSortDescriptor>& descriptors)
{
    FileList& shown = m_filteredIndexset ? m_filteredItems : m_aryItems;
    if (shown.isEmpty() || descriptors.isEmpty())
        return;
    ListSlots& shownSlots = m_filteredIndexset ? m_shownSlots : m_librarySlots;
    const std::vector<quint32> slotIds = slotsOf(shown, shownSlots);
    const auto keyCount = static_cast<size_t>(descriptors.size());
    const auto rowCount = static_cast<size_t>(shown.size());
    // Each column's keys live by slot and are read again only for files whose values changed;
    // its ranks are made again only around those.
    std::vector<SortColumn> readers;
    std::vector<SortColumnKeys*> columns;
    for (const DQSortDescriptor& descriptor : descriptors) {
        readers.emplace_back(descriptor.key);
        std::shared_ptr<SortColumnKeys>& column = m_sortKeys[descriptor.key];
        if (!column)
            column = std::make_shared<SortColumnKeys>();
        column->stamps.resize(m_slotFiles.size(), 0);
        column->keys.resize(m_slotFiles.size());
        columns.push_back(column.get());
    }
    // Slot by slot, which is mostly the order the files lie in memory; the files not shown are
    // read too, as the ranks cover the library.
    const std::vector<quint64> stamps = slotStamps();
    const size_t slices = platform::Slices::count(stamps.size());
    std::vector<std::vector<std::vector<quint32>>> read(slices, std::vector<std::vector<quint32>>(keyCount));
    platform::Slices::run(stamps.size(), slices, [&](size_t begin, size_t end, size_t slice) {
        for (size_t slot = begin; slot < end; ++slot) {
            if (stamps[slot] == 0)
                continue;
            for (size_t k = 0; k < keyCount; ++k) {
                if (readers[k].refresh(*columns[k], quint32(slot), *m_slotFiles[slot], stamps[slot]))
                    read[slice][k].push_back(quint32(slot));
            }
        }
    });
    bool changed = false;
    for (size_t k = 0; k < keyCount; ++k) {
        for (const std::vector<std::vector<quint32>>& slotsRead : read) {
            changed = changed || !slotsRead[k].empty();
            columns[k]->stale.insert(columns[k]->stale.end(), slotsRead[k].cbegin(), slotsRead[k].cend());
        }
        columns[k]->rerank();
    }
    // Rows of the shown list in their new order.
    std::vector<quint32> order(rowCount);
    QList<DQSortDescriptor> flipped = m_sortedBy;
    if (!flipped.isEmpty())
        flipped.first().ascending = !flipped.first().ascending;
    if (!changed && m_sortedSlots == slotIds && flipped == descriptors) {
        // The shown list still as the last sort left it, sorted again with only the first
        // direction turned: reversing it, then each run of an equal first key, is that sort.
        const std::vector<quint32>& ranks = columns[0]->ranks;
        for (size_t row = 0; row < rowCount; ++row)
            order[row] = quint32(rowCount - 1 - row);
        for (auto run = order.begin(); run != order.end();) {
            const quint32 rank = ranks[slotIds[*run]];
            const auto next = std::find_if(run, order.end(), [&](quint32 row) { return ranks[slotIds[row]] != rank; });
            std::reverse(run, next);
            run = next;
        }
    } else {
        // A counting sort by the first key's rank, which keeps ties in their order; then each run
        // of an equal first key sorted by the later keys' ranks, turned for a descending key and
        // packed into as few 64-bit words as they fit, the row's place breaking ties.
        const auto turned = [&](size_t k, quint32 rank) {
            return descriptors[qsizetype(k)].ascending ? rank : columns[k]->maxRank - rank;
        };
        std::vector<quint32> starts(size_t(columns[0]->maxRank) + 2, 0);
        for (size_t row = 0; row < rowCount; ++row)
            ++starts[turned(0, columns[0]->ranks[slotIds[row]]) + 1];
        std::partial_sum(starts.begin(), starts.end(), starts.begin());
        std::vector<quint32> next(starts.begin(), starts.end() - 1);
        for (size_t row = 0; row < rowCount; ++row)
            order[next[turned(0, columns[0]->ranks[slotIds[row]])]++] = quint32(row);
        std::vector<std::vector<quint64>> words;
        int used = 64;
        for (size_t k = 1; k < keyCount; ++k) {
            const int bits = std::bit_width(columns[k]->maxRank);
            if (used + bits > 64) {
                words.emplace_back(rowCount, 0);
                used = 0;
            }
            used += bits;
            const int shift = 64 - used;
            std::vector<quint64>& word = words.back();
            for (size_t row = 0; row < rowCount; ++row)
                word[row] |= quint64(turned(k, columns[k]->ranks[slotIds[row]])) << shift;
        }
        const auto before = [&words](quint32 a, quint32 b) {
            for (const std::vector<quint64>& word : words) {
                if (word[a] != word[b])
                    return word[a] < word[b];
            }
            return a < b;
        };
        if (!words.empty()) {
            for (size_t run = 0; run + 1 < starts.size(); ++run) {
                if (starts[run + 1] - starts[run] > 1)
                    std::sort(order.begin() + starts[run], order.begin() + starts[run + 1], before);
            }
        }
    }
    // The files are moved in place along the cycles of the new order: touching each one's count
    // would cost more than the sort.
    ZORAudioFilePtr* files = shown.data();
    std::vector<char> placed(rowCount, 0);
    for (size_t start = 0; start < rowCount; ++start) {
        if (placed[start])
            continue;
        ZORAudioFilePtr first = std::move(files[start]);
        size_t at = start;
        while (true) {
            placed[at] = 1;
            const size_t from = order[at];
            if (from == start)
                break;
            files[at] = std::move(files[from]);
            at = from;
        }
        files[at] = std::move(first);
    }
    shownSlots.files.resize(rowCount);
    shownSlots.slotIds.resize(rowCount);
    for (size_t row = 0; row < rowCount; ++row) {
        shownSlots.files[row] = files[row].get();
        shownSlots.slotIds[row] = slotIds[order[row]];
    }
    m_sortedSlots = shownSlots.slotIds;
    m_sortedBy = descriptors;
}

QList<qsizetype> DQLibraryList::moveRows(const QList<qsizetype>& rows, qsizetype dropRow)
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    FileList& shown = m_filteredIndexset ? m_filteredItems : m_aryItems;
    QList<qsizetype> moving;
    for (qsizetype row : rows) {
        if (row >= 0 && row < shown.size() && !moving.contains(row))
            moving.append(row);
    }
    std::sort(moving.begin(), moving.end());
    if (moving.isEmpty())
        return {};
    const qsizetype target = std::clamp<qsizetype>(dropRow, 0, shown.size());
    // The drop row counts the list before the moved files left it.
    const qsizetype above = std::count_if(moving.cbegin(), moving.cend(), [target](qsizetype row) { return row < target; });
    const qsizetype first = target - above;
    FileList moved;
    for (qsizetype row : std::as_const(moving))
        moved.append(shown[row]);
    for (auto row = moving.crbegin(); row != moving.crend(); ++row)
        shown.removeAt(*row);
    QList<qsizetype> placed;
    for (qsizetype i = 0; i < moved.size(); ++i) {
        shown.insert(first + i, moved[i]);
        placed.append(first + i);
    }
    return placed;
}

bool DQLibraryList::exchangeRows(qsizetype first, qsizetype second)
{
    FileList& shown = m_filteredIndexset ? m_filteredItems : m_aryItems;
    if (first < 0 || second < 0 || first >= shown.size() || second >= shown.size())
        return false;
    shown.swapItemsAt(first, second);
    return true;
}

ZORAudioFilePtr DQLibraryList::nextItem(const ZORAudioFile& file) const
{
    const FileList& shown = filteredItems();
    if (shown.isEmpty())
        return nullptr;
    const qsizetype row = indexOfShown(file);
    if (row < 0)
        return shown.first();
    return row + 1 < shown.size() ? shown[row + 1] : nullptr;
}

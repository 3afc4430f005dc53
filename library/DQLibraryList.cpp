#include "library/DQLibraryList.h"

#include "library/DQLibraryUtils.h"
#include "platform/core/Dispatch.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <functional>
#include <memory>
#include <thread>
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

// A row as it is moved by the sort: the first key travels with it, the others are looked up.
struct SortRow {
    SortKey first;
    quint32 slot;
    quint32 index; // in the shown list before the sort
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

// The sort key of one column for one file, with the text it points into, as of a revision of
// the file's values.
struct DQLibraryList::CachedSortKey {
    quint64 stamp = 0; // the values' revision + 1; 0 before the first read
    SortKey key;
    QString text;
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

    // Reads the key again when the file's values changed since (stamp: their revision + 1);
    // answers whether it did.
    template <class Cached>
    bool refresh(Cached& cached, const ZORAudioFile& file, quint64 stamp) const
    {
        if (cached.stamp == stamp)
            return false;
        cached.stamp = stamp;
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

// Long lists are read in slices on threads of their own; the files are only read meanwhile.
constexpr size_t RowsPerSlice = 20000;
constexpr size_t MaxSlices = 4;

size_t sliceCount(size_t rows)
{
    const size_t cores = std::max<size_t>(1, std::thread::hardware_concurrency());
    return std::clamp<size_t>(rows / RowsPerSlice, 1, std::min(cores, MaxSlices));
}

// work(begin, end, slice) over [0, rows) in that many slices, the first on this thread.
void runSlices(size_t rows, size_t slices, const std::function<void(size_t, size_t, size_t)>& work)
{
    std::vector<std::thread> threads;
    for (size_t slice = 1; slice < slices; ++slice)
        threads.emplace_back(work, rows * slice / slices, rows * (slice + 1) / slices, slice);
    work(0, rows / slices, 0);
    for (std::thread& thread : threads)
        thread.join();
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
    if (a.length <= PrefixUnits && b.length <= PrefixUnits)
        return sign(a.length, b.length);
    return sign(QStringView(a.text, a.length).compare(QStringView(b.text, b.length), Qt::CaseSensitive), 0);
}

// Case folding of each character on its own, as the case-insensitive search compares them.
QString foldedText(const QString& text)
{
    QString folded(text.size(), Qt::Uninitialized);
    QChar* out = folded.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text.at(i);
        if (unit.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            const char32_t original = QChar::surrogateToUcs4(unit, text.at(i + 1));
            const char32_t foldedPoint = QChar::toCaseFolded(original);
            // Folding keeps a character in its plane; the length must not change.
            const char32_t point = QChar::requiresSurrogates(foldedPoint) ? foldedPoint : original;
            out[i] = QChar(QChar::highSurrogate(point));
            out[++i] = QChar(QChar::lowSurrogate(point));
            continue;
        }
        out[i] = QChar(char16_t(QChar::toCaseFolded(char32_t(unit.unicode()))));
    }
    return folded;
}

qint64 durationMs(const ZORAudioFile& file)
{
    return qRound64(file.duration() * 1000);
}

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

const QString& DQLibraryList::refreshedSearchText(SearchText& entry, const ZORAudioFile& file, qint32 searchType)
{
    if (entry.searchType != searchType || entry.revision != file.valuesRevision()) {
        const QString& field = searchFields()[searchType];
        const std::optional<QString> value =
            field == QLatin1String("fileName") ? file.fileName() : DQLibraryUtils::namedValue(file, field);
        entry = {searchType, file.valuesRevision(), value ? foldedText(*value) : QString()};
    }
    return entry.folded;
}

qsizetype DQLibraryList::prepareSearchTexts(qint32 searchType, qsizetype from, qsizetype count)
{
    if (searchType < 0 || searchType >= searchFields().size())
        return m_aryItems.size();
    const qsizetype end = std::min(m_aryItems.size(), from + count);
    for (qsizetype i = std::max<qsizetype>(0, from); i < end; ++i)
        refreshedSearchText(m_searchTexts[m_aryItems[i].get()], *m_aryItems[i], searchType);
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
    if (searchType >= 0 && searchType < searchFields().size()) {
        // The entries are all made first (a later insertion may move them); the slices then only
        // refresh and test them.
        const auto count = static_cast<size_t>(m_aryItems.size());
        for (const ZORAudioFilePtr& file : std::as_const(m_aryItems))
            m_searchTexts[file.get()];
        std::vector<SearchText*> entries(count);
        for (size_t i = 0; i < count; ++i)
            entries[i] = &*m_searchTexts.find(m_aryItems[qsizetype(i)].get());
        const QString needle = foldedText(text);
        std::vector<char> matches(count, 0);
        runSlices(count, sliceCount(count), [&](size_t begin, size_t end, size_t) {
            for (size_t i = begin; i < end; ++i) {
                const QString& value = refreshedSearchText(*entries[i], *m_aryItems[qsizetype(i)], searchType);
                matches[i] = !value.isEmpty() && value.contains(needle, Qt::CaseSensitive);
            }
        });
        for (size_t i = 0; i < count; ++i) {
            if (matches[i])
                positions.append(qsizetype(i));
        }
    }
    m_filteredItems.clear();
    m_filteredItems.reserve(positions.size());
    for (qsizetype position : std::as_const(positions))
        m_filteredItems.append(m_aryItems[position]);
    m_filteredIndexset = std::move(positions);
    recountShown();
}

void DQLibraryList::fileStatusChanged(const ZORAudioFile& file)
{
    const auto entry = m_shownDirty.find(&file);
    if (entry == m_shownDirty.end() || *entry == file.isDirty())
        return;
    *entry = !*entry;
    m_totals.dirty += *entry ? 1 : -1;
}

void DQLibraryList::showFile(const ZORAudioFile& file)
{
    if (m_shownDirty.contains(&file))
        return;
    const bool dirty = file.isDirty();
    m_shownDirty.insert(&file, dirty);
    m_totals.dirty += dirty ? 1 : 0;
    m_totals.durationMs += durationMs(file);
}

void DQLibraryList::hideFile(const ZORAudioFile& file)
{
    const auto entry = m_shownDirty.constFind(&file);
    if (entry == m_shownDirty.constEnd())
        return;
    m_totals.dirty -= *entry ? 1 : 0;
    m_totals.durationMs -= durationMs(file);
    m_shownDirty.erase(entry);
}

void DQLibraryList::recountShown()
{
    m_shownDirty.clear();
    m_shownDirty.reserve(filteredItems().size());
    m_totals = {};
    for (const ZORAudioFilePtr& file : filteredItems())
        showFile(*file);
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
    m_searchTexts.clear();
    m_shownDirty.clear();
    m_totals = {};
    m_slots.clear();
    m_freeSlots.clear();
    m_slotCount = 0;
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
            m_searchTexts.remove(file.get());
            hideFile(*file);
            releaseSlot(*file);
        }
    }
    m_aryItems.removeIf(gone);
    m_filteredItems.removeIf(gone);
    for (const QString& path : doomed)
        m_paths.remove(path);
}

qsizetype DQLibraryList::slotOf(const ZORAudioFile& file)
{
    const auto found = m_slots.constFind(&file);
    if (found != m_slots.constEnd())
        return *found;
    qsizetype slot = m_slotCount;
    if (m_freeSlots.isEmpty())
        ++m_slotCount;
    else
        slot = m_freeSlots.takeLast();
    m_slots.insert(&file, slot);
    return slot;
}

void DQLibraryList::releaseSlot(const ZORAudioFile& file)
{
    const auto found = m_slots.constFind(&file);
    if (found == m_slots.constEnd())
        return;
    // A column sorted before the file came has no key for it yet.
    for (std::vector<CachedSortKey>& column : m_sortKeys) {
        if (size_t(*found) < column.size())
            column[size_t(*found)] = CachedSortKey{};
    }
    m_freeSlots.append(*found);
    m_slots.erase(found);
}

void DQLibraryList::sort(const QList<DQSortDescriptor>& descriptors)
{
    FileList& shown = m_filteredIndexset ? m_filteredItems : m_aryItems;
    if (shown.isEmpty() || descriptors.isEmpty())
        return;
    const auto keyCount = static_cast<size_t>(descriptors.size());
    const auto rowCount = static_cast<size_t>(shown.size());
    std::vector<SortRow> rows(rowCount);
    for (size_t row = 0; row < rowCount; ++row)
        rows[row] = {SortKey{}, quint32(slotOf(*shown[qsizetype(row)])), quint32(row)};
    // Each column's keys live by slot and are read again only for files whose values changed.
    std::vector<SortColumn> readers;
    std::vector<std::vector<CachedSortKey>*> columns;
    for (const DQSortDescriptor& descriptor : descriptors) {
        readers.emplace_back(descriptor.key);
        std::vector<CachedSortKey>& column = m_sortKeys[descriptor.key];
        column.resize(size_t(m_slotCount));
        columns.push_back(&column);
    }
    std::atomic<bool> changed{false};
    runSlices(rowCount, sliceCount(rowCount), [&](size_t begin, size_t end, size_t) {
        bool read = false;
        for (size_t row = begin; row < end; ++row) {
            const ZORAudioFile& file = *shown[qsizetype(row)];
            const quint64 stamp = file.valuesRevision() + 1;
            for (size_t k = 0; k < keyCount; ++k)
                read = readers[k].refresh((*columns[k])[size_t(rows[row].slot)], file, stamp) || read;
            rows[row].first = (*columns[0])[size_t(rows[row].slot)].key;
        }
        if (read)
            changed = true;
    });
    const auto ordered = [&](int result, size_t k) { return descriptors[qsizetype(k)].ascending ? result < 0 : result > 0; };
    const auto before = [&](const SortRow& a, const SortRow& b) {
        if (const int result = compareKeys(a.first, b.first))
            return ordered(result, 0);
        for (size_t k = 1; k < keyCount; ++k) {
            const std::vector<CachedSortKey>& column = *columns[k];
            if (const int result = compareKeys(column[size_t(a.slot)].key, column[size_t(b.slot)].key))
                return ordered(result, k);
        }
        return false;
    };
    QList<DQSortDescriptor> flipped = m_sortedBy;
    if (!flipped.isEmpty())
        flipped.first().ascending = !flipped.first().ascending;
    // The shown list still as the last sort left it, sorted again with only the first
    // direction turned: reversing it, then each run of an equal first key, is that sort.
    const bool unmoved = m_sortedSlots.size() == rowCount
                         && std::equal(rows.cbegin(), rows.cend(), m_sortedSlots.cbegin(),
                                       [](const SortRow& row, quint32 slot) { return row.slot == slot; });
    if (!changed && unmoved && flipped == descriptors) {
        std::reverse(rows.begin(), rows.end());
        for (auto run = rows.begin(); run != rows.end();) {
            const auto next = std::find_if(run, rows.end(), [&](const SortRow& row) { return compareKeys(row.first, run->first) != 0; });
            std::reverse(run, next);
            run = next;
        }
    } else {
        // Each slice is sorted on its own, then the slices are merged in order, which keeps
        // ties in their order as one stable sort would.
        const size_t slices = sliceCount(rowCount);
        runSlices(rowCount, slices, [&](size_t begin, size_t end, size_t) {
            std::stable_sort(rows.begin() + qsizetype(begin), rows.begin() + qsizetype(end), before);
        });
        for (size_t slice = 1; slice < slices; ++slice) {
            std::inplace_merge(rows.begin(), rows.begin() + qsizetype(rowCount * slice / slices),
                               rows.begin() + qsizetype(rowCount * (slice + 1) / slices), before);
        }
    }
    // The files are moved, not copied: touching each one's count would cost more than the sort.
    FileList sorted;
    sorted.reserve(shown.size());
    ZORAudioFilePtr* files = shown.data();
    m_sortedSlots.resize(rowCount);
    for (size_t row = 0; row < rowCount; ++row) {
        sorted.append(std::move(files[rows[row].index]));
        m_sortedSlots[row] = rows[row].slot;
    }
    shown = std::move(sorted);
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

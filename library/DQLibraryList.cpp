#include "library/DQLibraryList.h"

#include "library/DQLibraryUtils.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

// One sort value of one row, read once per sort and compared mostly without touching its text:
// absent values sort first, then texts by UTF-16 units, then numbers.
struct SortKey {
    enum Kind : quint8 { Absent, Text, Number };
    // Order-preserving: a number's bits, or a text's first twelve UTF-16 units.
    quint64 prefix;
    quint64 prefix2;
    quint64 prefix3;
    // Where the whole text lies in its column's text store: an offset while the values are
    // read, then the place itself.
    union {
        qsizetype offset;
        const QChar* text;
    };
    qsizetype length;
    Kind kind;
};

// An absent value.
constexpr SortKey AbsentKey{0, 0, 0, {0}, 0, SortKey::Absent};

// A row as it is moved by the sort: the first key travels with it, the others are looked up.
struct SortRow {
    SortKey first;
    qsizetype index;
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

// One column of a sort: how its value is read from a file, resolved once, and the texts read,
// kept side by side so that comparing two of them stays within one block of memory.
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

    SortKey read(const ZORAudioFile& file)
    {
        if (m_kind == Duration)
            return {numberPrefix(file.duration()), 0, 0, {0}, 0, SortKey::Number};
        if (m_kind == FileName)
            return textKey(file.fileName());
        // A named field's getter answers the working value under its own name; read in place.
        const ZORAudioFile::TagDic& values = file.dicReadInfo();
        const auto value = m_kind == Named ? values.constFind(m_key) : values.constEnd();
        return value == values.constEnd() ? AbsentKey : textKey(value.value());
    }

    // Turns the key's offset into the place of its text, once the column has been read.
    void place(SortKey& key) const
    {
        if (key.kind == SortKey::Text)
            key.text = m_texts.data() + key.offset;
    }

private:
    SortKey textKey(const QString& value)
    {
        const qsizetype offset = qsizetype(m_texts.size());
        m_texts.insert(m_texts.end(), value.cbegin(), value.cend());
        return {textPrefix(value, 0), textPrefix(value, 4), textPrefix(value, 8), {offset}, value.size(), SortKey::Text};
    }

    enum Kind { Unknown, Duration, FileName, Named };
    QString m_key;
    Kind m_kind = Unknown;
    std::vector<QChar> m_texts;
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

} // namespace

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
    const FileList accepted = acceptedFiles(files);
    const Insertion result = planInsertion(files, position);
    if (result.first == position)
        position += accepted.size();
    for (const ZORAudioFilePtr& file : accepted)
        m_paths.insert(file->filePath());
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
}

void DQLibraryList::removeRows(const QList<qsizetype>& rows)
{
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
}

void DQLibraryList::setFilePath(const ZORAudioFilePtr& file, const QString& path)
{
    if (m_aryItems.contains(file) && m_paths.remove(file->filePath()))
        m_paths.insert(path);
    file->setFilePath(path);
}

void DQLibraryList::removePaths(const QSet<QString>& doomed)
{
    if (doomed.isEmpty())
        return;
    const auto gone = [&doomed](const ZORAudioFilePtr& file) { return doomed.contains(file->filePath()); };
    for (const ZORAudioFilePtr& file : std::as_const(m_aryItems)) {
        if (gone(file))
            m_searchTexts.remove(file.get());
    }
    m_aryItems.removeIf(gone);
    m_filteredItems.removeIf(gone);
    for (const QString& path : doomed)
        m_paths.remove(path);
}

void DQLibraryList::sort(const QList<DQSortDescriptor>& descriptors)
{
    FileList& shown = m_filteredIndexset ? m_filteredItems : m_aryItems;
    if (shown.isEmpty() || descriptors.isEmpty())
        return;
    // Each value is read once into a key array; most comparisons then stop at a key's prefix.
    const auto keyCount = static_cast<size_t>(descriptors.size());
    const auto rowCount = static_cast<size_t>(shown.size());
    const size_t slices = sliceCount(rowCount);
    std::vector<std::vector<SortColumn>> columns(slices);
    for (std::vector<SortColumn>& sliceColumns : columns) {
        for (const DQSortDescriptor& descriptor : descriptors)
            sliceColumns.emplace_back(descriptor.key);
    }
    std::vector<SortKey> keys(rowCount * keyCount);
    std::vector<SortRow> rows(rowCount);
    runSlices(rowCount, slices, [&](size_t begin, size_t end, size_t slice) {
        std::vector<SortColumn>& own = columns[slice];
        for (size_t row = begin; row < end; ++row) {
            for (size_t k = 0; k < keyCount; ++k)
                keys[row * keyCount + k] = own[k].read(*shown[qsizetype(row)]);
        }
        for (size_t row = begin; row < end; ++row) {
            for (size_t k = 0; k < keyCount; ++k)
                own[k].place(keys[row * keyCount + k]);
            rows[row] = {keys[row * keyCount], qsizetype(row)};
        }
    });
    const auto ordered = [&](int result, size_t k) { return descriptors[qsizetype(k)].ascending ? result < 0 : result > 0; };
    const auto before = [&](const SortRow& a, const SortRow& b) {
        if (const int result = compareKeys(a.first, b.first))
            return ordered(result, 0);
        const size_t ia = size_t(a.index) * keyCount;
        const size_t ib = size_t(b.index) * keyCount;
        for (size_t k = 1; k < keyCount; ++k) {
            if (const int result = compareKeys(keys[ia + k], keys[ib + k]))
                return ordered(result, k);
        }
        return false;
    };
    // Each slice is sorted on its own, then the slices are merged in order, which keeps ties
    // in their order as one stable sort would.
    runSlices(rowCount, slices, [&](size_t begin, size_t end, size_t) {
        std::stable_sort(rows.begin() + qsizetype(begin), rows.begin() + qsizetype(end), before);
    });
    for (size_t slice = 1; slice < slices; ++slice) {
        std::inplace_merge(rows.begin(), rows.begin() + qsizetype(rowCount * slice / slices),
                           rows.begin() + qsizetype(rowCount * (slice + 1) / slices), before);
    }
    FileList sorted;
    sorted.reserve(shown.size());
    for (const SortRow& row : rows)
        sorted.append(shown[row.index]);
    shown = std::move(sorted);
}

QList<qsizetype> DQLibraryList::moveRows(const QList<qsizetype>& rows, qsizetype dropRow)
{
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

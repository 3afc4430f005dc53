#include "library/DQLibraryList.h"

#include "library/DQLibraryUtils.h"

#include <algorithm>
#include <bit>
#include <vector>

namespace {

// One sort value of one row, read once per sort and compared mostly without touching its text:
// absent values sort first, then texts by UTF-16 units, then numbers.
struct SortKey {
    enum Kind : quint8 { Absent, Text, Number };
    // Order-preserving: a number's bits, or a text's first four UTF-16 units.
    quint64 prefix = 0;
    qsizetype length = 0;
    Kind kind = Absent;
};

// A row as it is moved by the sort: the first key travels with it, the others are looked up.
struct SortRow {
    SortKey first;
    qsizetype index = 0;
};

quint64 numberPrefix(double value)
{
    // -0 and 0 are equal.
    const quint64 bits = std::bit_cast<quint64>(value == 0 ? 0.0 : value);
    return (bits >> 63) ? ~bits : bits | (quint64(1) << 63);
}

quint64 textPrefix(const QString& text)
{
    quint64 prefix = 0;
    for (qsizetype i = 0; i < 4; ++i)
        prefix = (prefix << 16) | (i < text.size() ? text.at(i).unicode() : 0);
    return prefix;
}

// How one column's sort value is read from a file, resolved once per sort.
class SortKeyReader {
public:
    explicit SortKeyReader(const QString& key)
        : m_key(key), m_getter(DQLibraryUtils::namedGetter(key))
    {
    }

    SortKey read(const ZORAudioFile& file, QString& text) const
    {
        if (m_key == QLatin1String("duration"))
            return {numberPrefix(file.duration()), 0, SortKey::Number};
        if (m_key == QLatin1String("fileName"))
            text = file.fileName();
        else if (std::optional<QString> value = m_getter ? (file.*m_getter)() : std::nullopt)
            text = *std::move(value);
        else
            return {};
        return {textPrefix(text), text.size(), SortKey::Text};
    }

private:
    QString m_key;
    DQLibraryUtils::NamedGetter m_getter;
};

int sign(auto a, auto b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

int compareKeys(const SortKey& a, const SortKey& b, const QString& textA, const QString& textB)
{
    if (a.kind != b.kind)
        return sign(a.kind, b.kind);
    if (a.prefix != b.prefix)
        return sign(a.prefix, b.prefix);
    if (a.kind != SortKey::Text)
        return 0;
    if (a.length <= 4 && b.length <= 4)
        return sign(a.length, b.length);
    return sign(textA.compare(textB, Qt::CaseSensitive), 0);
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

const QString& DQLibraryList::searchText(const ZORAudioFile& file, qint32 searchType)
{
    SearchText& entry = m_searchTexts[&file];
    if (entry.searchType != searchType || entry.revision != file.valuesRevision()) {
        const QString& field = searchFields()[searchType];
        const std::optional<QString> value =
            field == QLatin1String("fileName") ? file.fileName() : DQLibraryUtils::namedValue(file, field);
        entry = {searchType, file.valuesRevision(), value ? foldedText(*value) : QString()};
    }
    return entry.folded;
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
        const QString needle = foldedText(text);
        for (qsizetype i = 0; i < m_aryItems.size(); ++i) {
            const QString& value = searchText(*m_aryItems[i], searchType);
            if (!value.isEmpty() && value.contains(needle, Qt::CaseSensitive))
                positions.append(i);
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
    std::vector<SortKeyReader> readers;
    for (const DQSortDescriptor& descriptor : descriptors)
        readers.emplace_back(descriptor.key);
    const auto rowCount = static_cast<size_t>(shown.size());
    std::vector<SortKey> keys(rowCount * keyCount);
    std::vector<QString> texts(rowCount * keyCount);
    std::vector<SortRow> rows(rowCount);
    for (size_t row = 0; row < rowCount; ++row) {
        for (size_t k = 0; k < keyCount; ++k)
            keys[row * keyCount + k] = readers[k].read(*shown[qsizetype(row)], texts[row * keyCount + k]);
        rows[row] = {keys[row * keyCount], qsizetype(row)};
    }
    const auto ordered = [&](int result, size_t k) { return descriptors[qsizetype(k)].ascending ? result < 0 : result > 0; };
    std::stable_sort(rows.begin(), rows.end(), [&](const SortRow& a, const SortRow& b) {
        const size_t ia = size_t(a.index) * keyCount;
        const size_t ib = size_t(b.index) * keyCount;
        if (const int result = compareKeys(a.first, b.first, texts[ia], texts[ib]))
            return ordered(result, 0);
        for (size_t k = 1; k < keyCount; ++k) {
            if (const int result = compareKeys(keys[ia + k], keys[ib + k], texts[ia + k], texts[ib + k]))
                return ordered(result, k);
        }
        return false;
    });
    FileList sorted;
    sorted.reserve(shown.size());
    for (const SortRow& row : rows)
        sorted.append(shown[row.index]);
    shown = std::move(sorted);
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

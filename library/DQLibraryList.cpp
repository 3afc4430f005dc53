#include "library/DQLibraryList.h"

#include "library/DQLibraryUtils.h"

#include <algorithm>
#include <numeric>
#include <variant>
#include <vector>

namespace {

// A sort value: absent, a text or a number; absent values sort first.
using SortValue = std::variant<std::monostate, QString, double>;

SortValue sortValue(const ZORAudioFile& file, const QString& key)
{
    if (key == QLatin1String("fileName"))
        return file.fileName();
    if (key == QLatin1String("duration"))
        return file.duration();
    if (auto value = DQLibraryUtils::namedValue(file, key))
        return *std::move(value);
    return std::monostate{};
}

int compareValues(const SortValue& a, const SortValue& b)
{
    if (a.index() != b.index())
        return a.index() < b.index() ? -1 : 1;
    if (const auto* text = std::get_if<QString>(&a))
        return text->compare(std::get<QString>(b), Qt::CaseSensitive);
    if (const auto* number = std::get_if<double>(&a)) {
        const double other = std::get<double>(b);
        return *number < other ? -1 : (*number > other ? 1 : 0);
    }
    return 0;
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

void DQLibraryList::filter(const QString& text, qint32 searchType)
{
    if (text.isEmpty()) {
        m_filteredIndexset.reset();
        m_filteredItems.clear();
        return;
    }
    QList<qsizetype> positions;
    if (searchType >= 0 && searchType < searchFields().size()) {
        const QString& field = searchFields()[searchType];
        const bool byName = field == QLatin1String("fileName");
        for (qsizetype i = 0; i < m_aryItems.size(); ++i) {
            const ZORAudioFile& file = *m_aryItems[i];
            const std::optional<QString> value = byName ? file.fileName() : DQLibraryUtils::namedValue(file, field);
            if (value && !value->isEmpty() && value->contains(text, Qt::CaseInsensitive))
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
    // Each value is read once, so the comparisons stay cheap on a long list.
    const auto keys = descriptors.size();
    std::vector<SortValue> values;
    values.reserve(static_cast<size_t>(shown.size() * keys));
    for (const ZORAudioFilePtr& file : std::as_const(shown)) {
        for (const DQSortDescriptor& descriptor : descriptors)
            values.push_back(sortValue(*file, descriptor.key));
    }
    std::vector<qsizetype> order(static_cast<size_t>(shown.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        for (qsizetype k = 0; k < keys; ++k) {
            const int result = compareValues(values[static_cast<size_t>(a * keys + k)], values[static_cast<size_t>(b * keys + k)]);
            if (result != 0)
                return descriptors[k].ascending ? result < 0 : result > 0;
        }
        return false;
    });
    FileList sorted;
    sorted.reserve(shown.size());
    for (qsizetype index : order)
        sorted.append(shown[index]);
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

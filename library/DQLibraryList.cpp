/*
 * Holds the library's files in order, an optional filtered view of them, the set of their paths
 * and running totals for the shown files. A file has a slot number, by which the search index, the
 * sort index and the shown flags are addressed, so those tables do not depend on rows. The slot
 * numbers of a list are cached by row and checked against its file pointers before use. Adding and
 * removing files must keep paths, slots, flags and totals in step, while sorting and moving rows
 * work on whichever list is shown.
 */
#include "library/DQLibraryList.h"

#include "platform/core/Dispatch.h"
#include "platform/core/Slices.h"

#include <algorithm>

namespace {

// Moves each file to its row of the new order (the row it comes from, row by row) in place,
// along the order's cycles: touching each one's count would cost more than the sort.
void placeInOrder(DQLibraryList::FileList& list, const std::vector<quint32>& order)
{
    // The order must hold each row exactly once. For files A B C and order 2 0 1, A is set aside,
    // C goes to row 0, B to row 2, and A ends the cycle in row 1, giving C A B.
    ZORAudioFilePtr* files = list.data();
    std::vector<char> placed(order.size(), 0);
    for (size_t start = 0; start < order.size(); ++start) {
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
}

qint64 durationMs(const ZORAudioFile& file)
{
    // Whole milliseconds add and subtract exactly, so showing and hiding files leaves no rounding
    // remainder in the total.
    return qRound64(file.duration() * 1000);
}

// Whether the totals count a slot's file as shown, and as dirty.
enum ShownFlag : quint8 { Shown = 1, CountedDirty = 2 };

} // namespace

DQLibraryList::DQLibraryList() = default;
DQLibraryList::~DQLibraryList() = default;

qsizetype DQLibraryList::indexOfShown(const ZORAudioFile& file) const
{
    const FileList& shown = filteredItems();
    // The object itself mostly is listed; comparing paths is the slow way.
    const auto same = std::find_if(shown.cbegin(), shown.cend(), [&file](const ZORAudioFilePtr& item) { return item.get() == &file; });
    if (same != shown.cend())
        return same - shown.cbegin();
    for (qsizetype i = 0; i < shown.size(); ++i) {
        // Another object can stand for the same file, so equality is tried once identity has
        // failed.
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
        // A path is refused when the library has it or when it came earlier in the same batch, so
        // the first of two equal files wins.
        if (m_paths.contains(path) || seen.contains(path))
            continue;
        seen.insert(path);
        accepted.append(file);
    }
    return accepted;
}

DQLibraryList::Insertion DQLibraryList::insertionOf(qsizetype offered, qsizetype accepted, qint64 position) const
{
    Insertion plan;
    plan.count = accepted;
    plan.duplicates = offered - accepted;
    // A position outside the list means the end: with 10 files, 0 to 10 are taken as given, while
    // -1 and 11 both become 10.
    plan.first = position >= 0 && position <= m_aryItems.size() ? position : m_aryItems.size();
    return plan;
}

DQLibraryList::Insertion DQLibraryList::planInsertion(const FileList& files, qint64 position) const
{
    return insertionOf(files.size(), acceptedFiles(files).size(), position);
}

DQLibraryList::Insertion DQLibraryList::insertFiles(const FileList& files, qint64& position)
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    const FileList accepted = acceptedFiles(files);
    const Insertion result = insertionOf(files.size(), accepted.size(), position);
    // The position moves on only when it was used as given, so the next batch follows this one: 3
    // files accepted at 4 leave it at 7. With -1 it stays -1 and later batches are appended as
    // well.
    if (result.first == position)
        position += accepted.size();
    for (const ZORAudioFilePtr& file : accepted) {
        m_paths.insert(file->filePath());
        slotOf(*file);
        // Under a filter a new file is not in the view until the filter runs again, so the totals
        // leave it out.
        if (!hasFilter())
            showFile(*file);
    }
    // Opening the whole gap with null pointers and then filling it shifts the later files once,
    // not once per new file.
    m_aryItems.insert(result.first, accepted.size(), nullptr);
    std::copy(accepted.cbegin(), accepted.cend(), m_aryItems.begin() + result.first);
    return result;
}

void DQLibraryList::reserve(qsizetype moreFiles)
{
    // Each table grows only when it holds too little: a hash table is made anew by a reserve,
    // and a list shared with a caller copied.
    const qsizetype files = m_aryItems.size() + moreFiles;
    if (m_aryItems.capacity() < files)
        m_aryItems.reserve(files);
    m_paths.reserve(files);
    if (m_slots.capacity() < files)
        m_slots.reserve(files);
    m_slotFiles.reserve(size_t(files));
    m_shownFlags.reserve(size_t(files));
    m_sortIndex.reserve(size_t(files));
}

const std::vector<quint32>& DQLibraryList::slotsOf(const FileList& list, ListSlots& cache)
{
    const auto count = size_t(list.size());
    bool same = cache.files.size() == count;
    // Comparing the pointers row by row notices any insertion or reordering, so code that moves
    // rows need not reset the cache. The returned reference lasts only until the cache changes.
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

qsizetype DQLibraryList::prepareSearchTexts(qint32 searchType, qsizetype from, qsizetype count)
{
    // Other search types need no prepared texts, so the whole library counts as done.
    if (!DQLibrarySearchIndex::isSearchType(searchType))
        return m_aryItems.size();
    const qsizetype begin = std::max<qsizetype>(0, from);
    const qsizetype end = std::min(m_aryItems.size(), from + count);
    if (begin < end) {
        const std::vector<quint32>& slotIds = slotsOf(m_aryItems, m_librarySlots);
        m_searchIndex.refresh(searchType, m_slotFiles,
                              std::vector<quint32>(slotIds.begin() + begin, slotIds.begin() + end));
    }
    // The end of this portion is the next call's from; with 1200 files, from 1000 and count 500
    // give 1200, which means finished.
    return end;
}

void DQLibraryList::filter(const QString& text, qint32 searchType)
{
    if (text.isEmpty()) {
        // The filter must be gone before the recount, which otherwise would count the filtered
        // view.
        m_filteredIndexset.reset();
        m_filteredItems.clear();
        recountShown();
        return;
    }
    const std::vector<quint32>& slotIds = slotsOf(m_aryItems, m_librarySlots);
    // The answers are indexed by slot, not by row, hence the lookup through slotIds below.
    const std::vector<char> matches = m_searchIndex.matches(searchType, text, m_slotFiles);
    // In library order.
    QList<qsizetype> positions;
    std::vector<quint32> shownSlots;
    for (size_t i = 0; i < slotIds.size(); ++i) {
        if (matches[slotIds[i]]) {
            positions.append(qsizetype(i));
            shownSlots.push_back(slotIds[i]);
        }
    }
    showMatches(std::move(positions), std::move(shownSlots));
}

void DQLibraryList::showMatches(QList<qsizetype> positions, std::vector<quint32> slotIds)
{
    // Copying a file's pointer touches its count, so the copies are made in slices.
    m_filteredItems.clear();
    // The lists get their full size, and the raw pointers are taken, before the slices start. A
    // slice then writes only its own rows, and no list can reallocate or detach while several run.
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
    // The slots must stand in the same rows as the files copied above, because slotsOf compares
    // only the files and then relies on the slots.
    m_shownSlots.slotIds = std::move(slotIds);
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
    // The flag remembers what the total already contains, so a repeated notice for an unchanged
    // state does not count twice.
    if (!(flags & Shown) || counted == file.isDirty())
        return;
    flags ^= CountedDirty;
    m_totals.dirty += counted ? -1 : 1;
}

void DQLibraryList::showFile(const ZORAudioFile& file)
{
    const quint32 slot = slotOf(file);
    // slotOf may just have added a slot beyond the end of the flags.
    if (slot >= m_shownFlags.size())
        m_shownFlags.resize(m_slotFiles.size(), 0);
    quint8& flags = m_shownFlags[slot];
    // A file already counted is left alone, so calling this twice does not double its duration.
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
    // The flag decides, not the file's present state: what is taken off is what was added.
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
    // One total per slice, so that slices running side by side share no counter; they are summed
    // afterwards.
    std::vector<ShownTotals> totals(slices);
    platform::Slices::run(m_shownFlags.size(), slices, [&](size_t begin, size_t end, size_t slice) {
        for (size_t slot = begin; slot < end; ++slot) {
            // This test must come before the file is used: a released slot holds a null pointer
            // and has its flag at 0.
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
    // Rows are turned into paths first, since row numbers shift as soon as a file leaves. Rows
    // outside the list are ignored.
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
    m_searchIndex.clear();
    m_shownFlags.clear();
    m_totals = {};
    // The tables addressed by slot are emptied together, because numbering starts again at 0 and
    // leftovers would be read as data of other files.
    m_slots.clear();
    m_freeSlots.clear();
    m_slotFiles.clear();
    m_librarySlots = {};
    m_shownSlots = {};
    m_sortIndex.clear();
}

void DQLibraryList::setFilePath(const ZORAudioFilePtr& file, const QString& path)
{
    // The old path must be taken from the set while the file still reports it. A file outside the
    // library just gets its new path.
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
            // The totals are reduced first, because hideFile needs the slot that releaseSlot gives
            // up. Both run before the lists drop their pointers, which may destroy the file.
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
    // A freed number is used again before the table grows: after slot 1 of 0, 1, 2 is released,
    // the next file gets 1 and the one after it 3.
    quint32 slot = quint32(m_slotFiles.size());
    if (m_freeSlots.isEmpty())
        m_slotFiles.push_back(&file);
    else
        slot = m_freeSlots.takeLast();
    m_slotFiles[slot] = &file;
    m_slots.insert(&file, slot);
    m_sortIndex.slotGiven();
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
    // Both indexes are told before the number becomes free, since the next file may receive the
    // same one.
    m_sortIndex.release(slot);
    m_searchIndex.release(slot);
    if (slot < m_shownFlags.size())
        m_shownFlags[slot] = 0;
    m_slotFiles[slot] = nullptr;
    m_freeSlots.append(slot);
    m_slots.erase(found);
    m_librarySlots = {};
    m_shownSlots = {};
}

bool DQLibraryList::prepareSortKeys(const QString& key) { return m_sortIndex.prepare(key, m_slotFiles); }

void DQLibraryList::rescanSortKeys() { m_sortIndex.rescan(); }

void DQLibraryList::adoptSortValues(const FileList& files, const QStringList& columns, DQSortKeyReader::Values values)
{
    // There is one entry per offered file, so the slots stay aligned with the files. A file that
    // has meanwhile left the library keeps NoSlot; it is looked up, never given a slot here.
    std::vector<quint32> slotIds(size_t(files.size()), DQLibrarySortIndex::NoSlot);
    for (qsizetype i = 0; i < files.size(); ++i) {
        const auto found = m_slots.constFind(files[i].get());
        if (found != m_slots.constEnd())
            slotIds[size_t(i)] = *found;
    }
    m_sortIndex.adopt(m_slotFiles, slotIds, columns, std::move(values));
}

void DQLibraryList::sort(const QList<DQSortDescriptor>& descriptors)
{
    FileList& shown = m_filteredIndexset ? m_filteredItems : m_aryItems;
    if (shown.isEmpty() || descriptors.isEmpty())
        return;
    ListSlots& shownSlots = m_filteredIndexset ? m_shownSlots : m_librarySlots;
    // A copy, not a reference: the cached slots are overwritten below while the old ones are still
    // being read.
    const std::vector<quint32> slotIds = slotsOf(shown, shownSlots);
    const std::vector<quint32> order = m_sortIndex.order(m_slotFiles, slotIds, descriptors);
    placeInOrder(shown, order);
    shownSlots.files.resize(order.size());
    shownSlots.slotIds.resize(order.size());
    // The cache is brought into the new order with the list, which spares the next slotsOf its
    // lookups. Slots 5 6 7 with order 2 0 1 become 7 5 6.
    for (size_t row = 0; row < order.size(); ++row) {
        shownSlots.files[row] = shown[qsizetype(row)].get();
        shownSlots.slotIds[row] = slotIds[order[row]];
    }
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
    // Sorted rows keep the moved files in their present order, whatever order they were selected
    // in.
    std::sort(moving.begin(), moving.end());
    if (moving.isEmpty())
        return {};
    const qsizetype target = std::clamp<qsizetype>(dropRow, 0, shown.size());
    // The drop row counts the list before the moved files left it.
    const qsizetype above = std::count_if(moving.cbegin(), moving.cend(), [target](qsizetype row) { return row < target; });
    // Rows 1 and 3 of A B C D E dropped at 4 both lie above the target, so the first goes to 2: A
    // C E becomes A C B D E, and 2 and 3 are returned.
    const qsizetype first = target - above;
    FileList moved;
    for (qsizetype row : std::as_const(moving))
        moved.append(shown[row]);
    // Removing from the bottom up keeps the remaining row numbers valid.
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
    // The totals and the slots do not depend on the order, so nothing else has to follow.
    shown.swapItemsAt(first, second);
    return true;
}

ZORAudioFilePtr DQLibraryList::nextItem(const ZORAudioFile& file) const
{
    const FileList& shown = filteredItems();
    if (shown.isEmpty())
        return nullptr;
    const qsizetype row = indexOfShown(file);
    // A file that is not shown, for instance one the filter hides, leads to the first shown file;
    // the last row has no next and gives null.
    if (row < 0)
        return shown.first();
    return row + 1 < shown.size() ? shown[row + 1] : nullptr;
}

#pragma once

#include "engine/ZORAudioFile.h"
#include "library/DQLibrarySearchIndex.h"
#include "library/DQLibrarySortIndex.h"
#include "library/DQPathSet.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

// The library's files in library order, one per path, and the shown list: the library itself
// with no search filter, else the matching files. Each file has a slot, by which the list, its
// sort index and its search index keep what they know of it. Changed on the main thread only.
class DQLibraryList {
public:
    using FileList = QList<ZORAudioFilePtr>;

    // Where a batch of loaded files went.
    struct Insertion {
        qsizetype first = 0;      // library position of the first new file
        qsizetype count = 0;      // files inserted
        qsizetype duplicates = 0; // files refused because their path was listed
    };

    // What the status line says of the shown list, kept up to date as files come, go, are
    // filtered and change their dirty state, so that reading it costs nothing.
    struct ShownTotals {
        qsizetype dirty = 0;       // shown files with unsaved changes
        qint64 durationMs = 0;     // their total playing time
    };

    DQLibraryList();
    ~DQLibraryList();

    const FileList& aryItems() const { return m_aryItems; }
    // The library itself while no filter is set.
    const FileList& filteredItems() const { return m_filteredIndexset ? m_filteredItems : m_aryItems; }
    bool hasFilter() const { return m_filteredIndexset.has_value(); }
    // Library positions of the matching files; none while no filter is set.
    const std::optional<QList<qsizetype>>& filteredIndexset() const { return m_filteredIndexset; }

    const ShownTotals& shownTotals() const { return m_totals; }
    // Takes the file's present dirty state into the totals; a file not shown changes nothing.
    void fileStatusChanged(const ZORAudioFile& file);

    bool containsPath(const QString& path) const { return m_paths.contains(path); }
    const DQPathSet& paths() const { return m_paths; }
    // Row of the file in the shown list (files are equal by path), -1 when absent.
    qsizetype indexOfShown(const ZORAudioFile& file) const;

    // Inserts at the running position, which then moves past the new files; a position
    // outside 0..count appends and stays. The shown list changes only with no filter set.
    Insertion insertFiles(const FileList& files, qint64& position);
    // Makes room for that many more files at once, so that the tables of a large load do not
    // grow step by step, each step copying all they hold.
    void reserve(qsizetype moreFiles);
    // Where insertFiles() would put the files, changing nothing.
    Insertion planInsertion(const FileList& files, qint64 position) const;

    // A filter pass: an empty text removes the filter; a type outside the table matches nothing.
    // The searched field of each file is kept case-folded until the file's values change.
    void filter(const QString& text, qint32 searchType);
    // Prepares the searched field of up to count files from library position from on, ahead of
    // a search; answers the position to go on from (the library's size once all are done).
    qsizetype prepareSearchTexts(qint32 searchType, qsizetype from, qsizetype count);
    // Removes the files at these rows of the shown list from the library (run a filter
    // pass afterwards when a filter is set).
    void removeRows(const QList<qsizetype>& rows);
    // Removes every file with no filter, the shown ones with a filter (run a filter pass
    // afterwards when a filter is set).
    void clear();
    // Gives a file a new path (it was moved on disk); a listed file stays listed under it.
    void setFilePath(const ZORAudioFilePtr& file, const QString& path);
    // Sorts the shown list, and with it the library when no filter is set.
    void sort(const QList<DQSortDescriptor>& descriptors);
    // Reads, one bounded step at a time, a column's sort keys of the files whose values changed
    // since they were read, and has them ranked (many of them on a worker), so that a sort by
    // it finds them ready; answers whether the column is ready. A sort does whatever is left
    // itself.
    bool prepareSortKeys(const QString& key);
    // The next preparation of each column looks at every file again.
    void rescanSortKeys();
    // Takes the sort values that a load's readers read of these files (one each, in the
    // columns given) before they handed them over; a file not listed is left out.
    void adoptSortValues(const FileList& files, const QStringList& columns, DQSortKeyReader::Values values);
    // Whether a worker is ranking sort keys, and how many this thread read, for tests.
    bool isRankingSortKeys() const { return m_sortIndex.isRankingAside(); }
    qint64 sortKeysRead() const { return m_sortIndex.keysRead(); }
    // Moves the files at these rows of the shown list, in row order, to just above the row
    // dropRow (a row count appends) and answers the rows they now fill. With no filter set the
    // library itself is reordered; with one, only the shown list until the next filter pass.
    QList<qsizetype> moveRows(const QList<qsizetype>& rows, qsizetype dropRow);
    // Exchanges the files at two rows of the shown list; false when either row is outside it.
    bool exchangeRows(qsizetype first, qsizetype second);
    // The file after the given one in the shown list; the first when it is not listed, none
    // after the last or in an empty list.
    ZORAudioFilePtr nextItem(const ZORAudioFile& file) const;

private:
    // The files whose paths are neither listed nor repeated.
    FileList acceptedFiles(const FileList& files) const;
    // Where accepted of offered files would go at position.
    Insertion insertionOf(qsizetype offered, qsizetype accepted, qint64 position) const;
    void removePaths(const QSet<QString>& doomed);
    // Counts the files as shown, or no longer shown.
    void showFile(const ZORAudioFile& file);
    void hideFile(const ZORAudioFile& file);
    // Counts the shown list anew.
    void recountShown();
    // A library file's place in the per-file tables, given to it on its first use.
    quint32 slotOf(const ZORAudioFile& file);
    void releaseSlot(const ZORAudioFile& file);
    // The slot of each file of a list, looked up again only when the list's files changed.
    struct ListSlots {
        std::vector<const ZORAudioFile*> files;
        std::vector<quint32> slotIds;
    };
    const std::vector<quint32>& slotsOf(const FileList& list, ListSlots& cache);
    // Shows the files at these library positions, which lie in these slots.
    void showMatches(QList<qsizetype> positions, std::vector<quint32> slotIds);

    FileList m_aryItems;
    FileList m_filteredItems;
    std::optional<QList<qsizetype>> m_filteredIndexset;
    DQPathSet m_paths;
    // Each library file's slot, and the slots of removed files, given out again first.
    QHash<const ZORAudioFile*, quint32> m_slots;
    QList<quint32> m_freeSlots;
    // The file of each slot, none for a free one.
    std::vector<const ZORAudioFile*> m_slotFiles;
    // The slots of the library and of the filtered list, row by row.
    ListSlots m_librarySlots;
    ListSlots m_shownSlots;
    // By slot: whether the totals count the file as shown, and as dirty.
    std::vector<quint8> m_shownFlags;
    ShownTotals m_totals;
    DQLibrarySortIndex m_sortIndex;
    DQLibrarySearchIndex m_searchIndex;
};

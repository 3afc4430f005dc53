#pragma once

#include "engine/ZORAudioFile.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <span>
#include <vector>

// One sort key of the table: a column identifier and its direction.
struct DQSortDescriptor {
    QString key;
    bool ascending = true;
    bool operator==(const DQSortDescriptor&) const = default;
};

// The library's sort keys and their ranks by column and slot, each read again only once its
// file's values changed, so that a sort compares numbers only. Slots are the list's: the file
// of each slot, none for a free one. Used on the main thread only.
class DQLibrarySortIndex {
public:
    using SlotFiles = std::span<const ZORAudioFile* const>;

    DQLibrarySortIndex();
    ~DQLibrarySortIndex();

    // The new order of rows whose files lie in these slots, sorted by the descriptors: the
    // row that goes first, then the next. Ties keep their order.
    std::vector<quint32> order(SlotFiles files, const std::vector<quint32>& rowSlots,
                               const QList<DQSortDescriptor>& descriptors);
    // One bounded step of reading and ranking a column's keys of the files whose values changed
    // since; answers whether the column is ready. A sort does whatever is left itself.
    bool prepare(const QString& key, SlotFiles files);
    // The next preparation of each column looks at every slot again.
    void rescan();
    // The slot's file left the list: its keys leave the ranks.
    void release(quint32 slot);
    void clear();

private:
    struct Column;
    Column& column(const QString& key, size_t slotCount);
    // Reads the keys of every slot whose file changed since, and ranks them again; answers
    // whether any key was read.
    bool refresh(const std::vector<Column*>& columns, SlotFiles files);
    // The last sort's order, with its first direction turned.
    std::vector<quint32> turnedOrder(const Column& first, const std::vector<quint32>& rowSlots) const;
    // A sort by ranks alone.
    static std::vector<quint32> rankedOrder(const QList<DQSortDescriptor>& descriptors,
                                            const std::vector<Column*>& columns, const std::vector<quint32>& rowSlots);

    QHash<QString, std::shared_ptr<Column>> m_columns;
    // The slots in the order the last sort left, and its keys.
    std::vector<quint32> m_sortedSlots;
    QList<DQSortDescriptor> m_sortedBy;
};

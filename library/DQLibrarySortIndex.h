#pragma once

#include "engine/ZORAudioFile.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <span>
#include <vector>

// One sort key of the table: a column identifier and its direction.
struct DQSortDescriptor {
    QString key;
    bool ascending = true;
    bool operator==(const DQSortDescriptor&) const = default;
};

// What a sort compares of one file's value in one column, mostly without touching its text:
// absent values sort first, then texts by UTF-16 units, then numbers.
struct DQSortKey {
    enum Kind : quint8 { Absent, Text, Number };
    // Order-preserving: a number's bits, or a text's first twelve UTF-16 units.
    quint64 prefix = 0;
    quint64 prefix2 = 0;
    quint64 prefix3 = 0;
    // Into the text kept with the key; a tag's text never nears four billion units.
    const QChar* text = nullptr;
    quint32 length = 0;
    Kind kind = Absent;
};

// A key with the text it points into; copies and moves share that text, so it stays put.
struct DQSortValue {
    DQSortKey key;
    QString text;
};

// Reads the sort values of files in some columns. The thread that holds a file reads it: the
// load's readers before they hand their files over, the main thread after.
class DQSortKeyReader {
public:
    // How a column's value is read from a file.
    enum class Source { Unknown, Duration, FileName, Named };
    static Source sourceOf(const QString& column);
    static DQSortValue read(Source source, const QString& column, const ZORAudioFile& file);

    // A file's values in each column, in the columns' order, as of its values' revision.
    struct FileValues {
        quint64 revision = 0;
        std::vector<DQSortValue> values;
    };
    // The values of several files in one run, file by file.
    struct Values {
        std::vector<quint64> revisions;
        std::vector<DQSortValue> values;
        void append(FileValues&& file);
    };

    explicit DQSortKeyReader(const QStringList& columns = {});
    const QStringList& columns() const { return m_columns; }
    FileValues read(const ZORAudioFile& file) const;

private:
    QStringList m_columns;
    std::vector<Source> m_sources;
};

// The library's sort keys and their ranks by column and slot, each read again only once its
// file's values changed, so that a sort compares numbers only. Slots are the list's: the file
// of each slot, none for a free one. Many keys at once are ranked on a worker thread over a copy
// of the keys, and the ranks come back to the main thread in one step. Used on the main thread
// only.
class DQLibrarySortIndex {
public:
    using SlotFiles = std::span<const ZORAudioFile* const>;

    DQLibrarySortIndex();
    ~DQLibrarySortIndex();

    // The new order of rows whose files lie in these slots, sorted by the descriptors: the
    // row that goes first, then the next. Ties keep their order.
    std::vector<quint32> order(SlotFiles files, const std::vector<quint32>& rowSlots,
                               const QList<DQSortDescriptor>& descriptors);
    // One bounded step of reading a column's keys of the files whose values changed since,
    // then of ranking them (many of them on a worker); answers whether the column is ready. A
    // sort does whatever is left itself.
    bool prepare(const QString& key, SlotFiles files);
    // Takes the values that the files in these slots (NoSlot: left out) gave in the columns
    // while another thread held them; a file whose values moved since is read again when
    // needed. Once many keys of a column wait for their ranks, a worker ranks them.
    static constexpr quint32 NoSlot = ~quint32(0);
    void adopt(SlotFiles files, const std::vector<quint32>& slotIds, const QStringList& columns,
               DQSortKeyReader::Values&& values);
    // The next preparation of each column looks at every slot again.
    void rescan();
    // The slot's file left the list: its keys leave the ranks.
    void release(quint32 slot);
    // A slot was given to a file.
    void slotGiven() { ++m_slotsGiven; }
    // Makes room in every column, also one made later, for keys of that many slots.
    void reserve(size_t slotCount);
    void clear();
    // Whether a worker is ranking some column's keys, and how many keys this thread read from
    // the files, for tests.
    bool isRankingAside() const;
    qint64 keysRead() const { return m_keysRead; }

private:
    struct Column;
    struct RankJob;
    Column& column(const QString& key, size_t slotCount);
    // Reads the keys of every slot whose file changed since, and ranks them again; answers
    // whether any key was read.
    bool refresh(const std::vector<Column*>& columns, SlotFiles files);
    // Hands the column's waiting keys to a worker to rank, unless one already ranks some.
    static void rankAside(const std::shared_ptr<Column>& column);
    // Hands each column's many waiting keys to a worker.
    void rankAside();
    // The last sort's order, with its first direction turned.
    std::vector<quint32> turnedOrder(const Column& first, const std::vector<quint32>& rowSlots) const;
    // A sort by ranks alone.
    static std::vector<quint32> rankedOrder(const QList<DQSortDescriptor>& descriptors,
                                            const std::vector<Column*>& columns, const std::vector<quint32>& rowSlots);

    QHash<QString, std::shared_ptr<Column>> m_columns;
    // The slots in the order the last sort left, and its keys.
    std::vector<quint32> m_sortedSlots;
    QList<DQSortDescriptor> m_sortedBy;
    qint64 m_keysRead = 0;
    // Moves on as slots are given out or released.
    quint64 m_slotsGiven = 0;
    size_t m_reservedSlots = 0;
};

#pragma once

#include "library/DQLibraryList.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QStringList>

class QMimeData;

// Decides the table's drags and drops (the library). A drop between rows is proposed above
// the row it lands before; the row count stands for below the last row.
class DQLibraryTableDragDelegate {
public:
    enum DropOperation { DropOn, DropAbove };

    virtual ~DQLibraryTableDragDelegate() = default;

    // Fills the pasteboard for a drag of these rows; false refuses the drag.
    virtual bool tableViewWriteRowsWithIndexesToPasteboard(const QList<qsizetype>& rows, QMimeData* pasteboard) = 0;
    virtual bool tableViewValidateDropProposedRowProposedDropOperation(const QMimeData* info, qsizetype row,
                                                                       DropOperation operation) = 0;
    virtual bool tableViewAcceptDropRowDropOperation(const QMimeData* info, qsizetype row, DropOperation operation) = 0;
};

// The rows of the library table over the shown list (not a copy of it): the fixed Status and
// Number columns, then the user's columns.
class DQLibraryTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Roles {
        // The name of the Status cell's image.
        StatusImageRole = Qt::UserRole + 1,
        // The column identifier, on the header.
        IdentifierRole,
    };

    explicit DQLibraryTableModel(QObject* parent = nullptr);

    // Not owned; asked for every drag and drop.
    void setDragDelegate(DQLibraryTableDragDelegate* delegate) { m_dragDelegate = delegate; }

    DQLibraryList& list() { return m_list; }
    const DQLibraryList& list() const { return m_list; }

    // The table's columns, the fixed ones first.
    const QStringList& columnIdentifiers() const { return m_columns; }
    void setUserColumns(const QStringList& identifiers);
    int columnOf(const QString& identifier) const { return static_cast<int>(m_columns.indexOf(identifier)); }

    // Inserts loaded files, telling the view of the new rows when they are shown.
    DQLibraryList::Insertion insertFiles(const DQLibraryList::FileList& files, qint64& position);
    // Runs a change of the shown list as one reset of the view.
    void reload(const std::function<void()>& change = {});
    // Tells the view that every cell may have changed.
    void refreshCells();

    ZORAudioFilePtr fileAtRow(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // An in-place edit of a field with a named accessor: stored through setter() when it differs.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column, const QModelIndex& parent) override;

private:
    QString statusImageName(const ZORAudioFile& file) const;
    const QIcon& statusIcon(const QString& name) const;

    // Where a proposed drop lands: onto the parent's row, or above a row.
    std::pair<qsizetype, DQLibraryTableDragDelegate::DropOperation> dropPlace(int row, const QModelIndex& parent) const;

    DQLibraryList m_list;
    QStringList m_columns;
    // Asked for every cell a selection walks, so it is looked up once per column.
    QList<bool> m_editableColumns;
    DQLibraryTableDragDelegate* m_dragDelegate = nullptr;
};

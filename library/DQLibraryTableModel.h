#pragma once

#include "library/DQLibraryList.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QStringList>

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
    // An in-place edit: stored through the field's named setter when it differs.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    QString statusImageName(const ZORAudioFile& file) const;
    const QIcon& statusIcon(const QString& name) const;

    DQLibraryList m_list;
    QStringList m_columns;
};

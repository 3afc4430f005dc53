/*
 * Presents the library's list to Qt views as a table whose rows are read straight from the
 * filtered items, so a row number means something only until that list next changes. Cell reads
 * and edits both turn a row into a file first, then use the column's identifier to reach the
 * value. A change of the shown rows has to run between the model's begin and end calls, which
 * reload and insertFiles supply, or views keep stale row counts. Drags and drops are reduced to
 * row numbers and decided by the delegate; without one they are refused.
 */
#include "library/DQLibraryTableModel.h"

#include "player/RVAudioPlayer.h"
#include "app/core/DQAppNotifications.h"
#include "library/DQLibraryUtils.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/DQLog.h"

#include <QDebug>
#include <QHash>
#include <QMimeData>

#include <algorithm>
#include <memory>
#include <QPainter>
#include <QPixmap>

namespace {

constexpr int kStatusIconSize = 12;

// The playing file gets a triangle, every other file a dot; red marks unsaved changes.
QIcon paintStatusIcon(const QColor& colour, bool playing)
{
    QPixmap pixmap(kStatusIconSize, kStatusIconSize);
    // A new pixmap's contents are undefined until filled, and the corners around the shape must
    // stay clear.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(colour.darker(130));
    painter.setBrush(colour);
    if (playing) {
        const QPointF triangle[] = {{2, 1}, {11, 6}, {2, 11}};
        painter.drawPolygon(triangle, 3);
    } else {
        painter.drawEllipse(QRectF(1.5, 1.5, 9, 9));
    }
    return QIcon(pixmap);
}

} // namespace

DQLibraryTableModel::DQLibraryTableModel(QObject* parent) : QAbstractTableModel(parent)
{
    setUserColumns({});
}

void DQLibraryTableModel::setUserColumns(const QStringList& identifiers)
{
    beginResetModel();
    // User columns start at index 2: with {"a", "b"}, "b" is column 3.
    m_columns = QStringList{DQLibraryStatusColumn, DQLibraryNumberColumn} + identifiers;
    // Runs parallel to m_columns, index by index, so both are rebuilt within the same reset.
    m_editableColumns.clear();
    for (const QString& identifier : std::as_const(m_columns))
        m_editableColumns.append(DQLibraryUtils::isEditableColumn(identifier));
    endResetModel();
}

DQLibraryList::Insertion DQLibraryTableModel::insertFiles(const DQLibraryList::FileList& files, qint64& position)
{
    const DQLibraryList::Insertion planned = m_list.planInsertion(files, position);
    // A count of 0 must not reach beginInsertRows, as its last row would lie before its first.
    if (m_list.hasFilter() || planned.count == 0)
        return m_list.insertFiles(files, position);
    // Qt wants the rows announced before the list changes, hence the plan made beforehand. The
    // last row is inclusive: first 5 and count 3 announce rows 5 to 7.
    beginInsertRows({}, static_cast<int>(planned.first), static_cast<int>(planned.first + planned.count - 1));
    const DQLibraryList::Insertion insertion = m_list.insertFiles(files, position);
    endInsertRows();
    return insertion;
}

void DQLibraryTableModel::reload(const std::function<void()>& change)
{
    beginResetModel();
    // Calling an empty std::function would throw; without a change the reset just makes views read
    // everything again.
    if (change)
        change();
    endResetModel();
}

void DQLibraryTableModel::refreshCells()
{
    // An empty table has no valid corner indexes to report. Unlike a reset, this signal leaves
    // selection and scroll position alone.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

ZORAudioFilePtr DQLibraryTableModel::fileAtRow(int row) const
{
    const auto& shown = m_list.filteredItems();
    // An invalid index has row -1 and so yields null, which data and setData rely on.
    return row >= 0 && row < shown.size() ? shown[row] : nullptr;
}

int DQLibraryTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_list.filteredItems().size());
}

int DQLibraryTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QString DQLibraryTableModel::statusImageName(const ZORAudioFile& file) const
{
    // Compares object identity, so another object for the same file on disk does not count as
    // playing.
    const bool playing = RVAudioPlayer::shareAudioPlayer().playingMusic().get() == &file;
    if (playing)
        return file.isDirty() ? QStringLiteral("redCurrentState") : QStringLiteral("greenCurrentState");
    return file.isDirty() ? QStringLiteral("NSStatusUnavailable") : QStringLiteral("NSStatusAvailable");
}

const QIcon& DQLibraryTableModel::statusIcon(const QString& name) const
{
    // Painted once, on the first call, and shared by all models; the table never changes, so
    // returned references stay valid.
    static const QHash<QString, QIcon> icons{
        {QStringLiteral("redCurrentState"), paintStatusIcon(QColor(220, 50, 47), true)},
        {QStringLiteral("greenCurrentState"), paintStatusIcon(QColor(30, 169, 86), true)},
        {QStringLiteral("NSStatusUnavailable"), paintStatusIcon(QColor(220, 50, 47), false)},
        {QStringLiteral("NSStatusAvailable"), paintStatusIcon(QColor(30, 169, 86), false)},
    };
    // The lookup is not checked: a name added to statusImageName needs an entry above as well.
    return *icons.constFind(name);
}

QVariant DQLibraryTableModel::data(const QModelIndex& index, int role) const
{
    const ZORAudioFilePtr file = fileAtRow(index.row());
    if (!file || index.column() < 0 || index.column() >= m_columns.size())
        return {};
    const QString& identifier = m_columns[index.column()];
    if (identifier == DQLibraryStatusColumn) {
        if (role == StatusImageRole)
            return statusImageName(*file);
        if (role == Qt::DecorationRole)
            return statusIcon(statusImageName(*file));
        return {};
    }
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return DQLibraryUtils::getObjectValue(*file, identifier, index.row());
    return {};
}

QVariant DQLibraryTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return {};
    const QString& identifier = m_columns[section];
    if (role == IdentifierRole)
        return identifier;
    if (role != Qt::DisplayRole)
        return {};
    if (identifier == DQLibraryStatusColumn || identifier == DQLibraryNumberColumn)
        return identifier == DQLibraryNumberColumn ? QStringLiteral("#") : QString();
    return DQLibraryUtils::getColumnMap().value(identifier).title;
}

Qt::ItemFlags DQLibraryTableModel::flags(const QModelIndex& index) const
{
    // Rows take drops so that a drop onto one is proposed as such, and refused.
    Qt::ItemFlags flags = QAbstractTableModel::flags(index) | Qt::ItemIsDropEnabled;
    if (index.isValid())
        flags |= Qt::ItemIsDragEnabled;
    // An out-of-range column yields false from value().
    if (index.isValid() && m_editableColumns.value(index.column()))
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool DQLibraryTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole)
        return false;
    qCDebug(DQLog) << "change value :" << value;
    const ZORAudioFilePtr file = fileAtRow(index.row());
    if (!file || value.typeId() != QMetaType::QString)
        return false;
    const QString key = m_columns.value(index.column());
    if (!DQLibraryUtils::isEditableColumn(key))
        return false;
    const QString text = value.toString();
    // A field without a value is an empty optional, which differs even from empty text, so such an
    // edit goes on to the setter.
    const std::optional<QString> current = DQLibraryUtils::namedValue(*file, key);
    if (current == text)
        return false;
    if (!DQLibraryUtils::setNamedValue(*file, key, text))
        return false;
    platform::NotificationCenter::defaultCenter().post(DQTagsEditorViewCtlRefreshViewNotification);
    // Reports the whole row, because the Status icon depends on whether the file has unsaved
    // changes.
    emit dataChanged(index.siblingAtColumn(0), index.siblingAtColumn(columnCount() - 1));
    return true;
}

QStringList DQLibraryTableModel::mimeTypes() const
{
    return {DQLibraryTableSortDragType, QStringLiteral("text/uri-list")};
}

QMimeData* DQLibraryTableModel::mimeData(const QModelIndexList& indexes) const
{
    QList<qsizetype> rows;
    for (const QModelIndex& index : indexes) {
        // A view passes one index per selected cell, so rows repeat: cells in rows 4, 4 and 2
        // become 2 and 4 once sorted.
        if (index.isValid() && !rows.contains(index.row()))
            rows.append(index.row());
    }
    std::sort(rows.begin(), rows.end());
    auto pasteboard = std::make_unique<QMimeData>();
    // The delegate is asked last, and only with at least one row. If it refuses, the unique_ptr
    // frees the data, and null starts no drag.
    if (rows.isEmpty() || !m_dragDelegate || !m_dragDelegate->tableViewWriteRowsWithIndexesToPasteboard(rows, pasteboard.get()))
        return nullptr;
    return pasteboard.release();
}

// Qt gives a valid parent for a drop onto a cell, and otherwise a row to insert before, or -1. In
// a table of 10 rows, parent row 3 gives 3 with DropOn, row 5 gives 5 with DropAbove, and -1 gives
// 10 with DropAbove.
std::pair<qsizetype, DQLibraryTableDragDelegate::DropOperation> DQLibraryTableModel::dropPlace(int row,
                                                                                           const QModelIndex& parent) const
{
    if (parent.isValid())
        return {parent.row(), DQLibraryTableDragDelegate::DropOn};
    // Below the last row, or on an empty table.
    return {row < 0 ? rowCount() : row, DQLibraryTableDragDelegate::DropAbove};
}

bool DQLibraryTableModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int row, int, const QModelIndex& parent) const
{
    if (!m_dragDelegate || !data)
        return false;
    const auto [at, operation] = dropPlace(row, parent);
    return m_dragDelegate->tableViewValidateDropProposedRowProposedDropOperation(data, at, operation);
}

bool DQLibraryTableModel::dropMimeData(const QMimeData* data, Qt::DropAction, int row, int, const QModelIndex& parent)
{
    if (!m_dragDelegate || !data)
        return false;
    // Uses the same mapping as canDropMimeData, so the delegate accepts the place it was asked to
    // validate.
    const auto [at, operation] = dropPlace(row, parent);
    return m_dragDelegate->tableViewAcceptDropRowDropOperation(data, at, operation);
}

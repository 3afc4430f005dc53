/*
 * Presents artwork objects as a flat list and serves titles, thumbnails and flags by role.
 * setObjects replaces the whole list; thumbnails are then decoded on first request and kept until
 * the next replacement. Drag and drop decisions pass to the drop target: it learns which rows a
 * drag took, judges whether a drop is welcome and carries it out.
 */
#include "Editor/DQArtworkGridModel.h"

#include "platform/core/DQLocalizedString.h"
#include "platform/core/Dispatch.h"

#include <QMimeData>

const QString DQArtworkGridModel::DragType = QStringLiteral("application/x-orrelby-artwork-item");

DQArtworkGridModel::DQArtworkGridModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

void DQArtworkGridModel::setObjects(const QList<DQArtworkObject>& objects, const QString& placeholderTitle)
{
    // The list and the thumbnail cache have no lock, so they rely on staying on one thread.
    Q_ASSERT(platform::Dispatch::isMainThread());
    beginResetModel();
    m_objects = objects;
    m_placeholderTitle = placeholderTitle;
    // The cache is keyed by raw address. Once old items are freed, a new one may get the same
    // address and would show the old picture if entries were kept.
    m_thumbnails.clear();
    endResetModel();
}

int DQArtworkGridModel::rowCount(const QModelIndex& parent) const
{
    // Rows exist just under the root; a cell has no children, as a list model must report.
    return parent.isValid() ? 0 : int(m_objects.size());
}

QImage DQArtworkGridModel::thumbnail(const ZORAudioAlbumImgItemPtr& item) const
{
    if (!item)
        return {};
    auto it = m_thumbnails.find(item.get());
    if (it == m_thumbnails.end()) {
        // A failed decode is stored as a null image too, so an unreadable picture is not tried
        // again on each repaint.
        QImage image = item->albumImg();
        if (!image.isNull())
            image = image.scaled(ThumbnailSide, ThumbnailSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // Scaling fits the longer side to 280: 1400 by 700 is kept as 280 by 140, and a smaller
        // picture is enlarged.
        it = m_thumbnails.insert(item.get(), image);
    }
    return *it;
}

QVariant DQArtworkGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_objects.size())
        return {};
    const DQArtworkObject& object = m_objects.at(index.row());
    // The placeholder is answered completely in this branch, so the std::get below can count on a
    // picture.
    if (const auto* multiple = std::get_if<DQArtworkMultipleItemPtr>(&object)) {
        const QList<ZORAudioAlbumImgItemPtr>& stack = (*multiple)->imgItems;
        switch (role) {
        case Qt::DisplayRole:
            return m_placeholderTitle;
        case Qt::DecorationRole:
            // The stack may hold fewer than two pictures; a null image then makes the delegate
            // draw nothing in that place.
            return stack.isEmpty() ? QImage() : thumbnail(stack.first());
        case SecondImageRole:
            return stack.size() < 2 ? QImage() : thumbnail(stack.at(1));
        case CountRole:
            return (*multiple)->totalImgCount;
        case PlaceholderRole:
            return true;
        default:
            return {};
        }
    }
    const ZORAudioAlbumImgItemPtr& item = std::get<ZORAudioAlbumImgItemPtr>(object);
    switch (role) {
    case Qt::DisplayRole:
        return item->coverTypeName();
    case Qt::DecorationRole:
        return thumbnail(item);
    case UnreadableRole:
        // This may trigger the decode, but it shares the cache with the decoration role, so asking
        // for both costs one read.
        return thumbnail(item).isNull();
    case Qt::ToolTipRole:
        return thumbnail(item).isNull() ? DQLocalizedString(QStringLiteral("The picture can no longer be read from its file."))
                                        : QVariant();
    case PlaceholderRole:
        return false;
    default:
        return {};
    }
}

Qt::ItemFlags DQArtworkGridModel::flags(const QModelIndex& index) const
{
    // The invalid index stands for the empty area around the cells, which has to accept drops for
    // adding at the end.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    const Qt::ItemFlags base = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled;
    return data(index, PlaceholderRole).toBool() ? base : base | Qt::ItemIsDragEnabled;
}

Qt::DropActions DQArtworkGridModel::supportedDropActions() const
{
    return Qt::CopyAction | Qt::MoveAction;
}

Qt::DropActions DQArtworkGridModel::supportedDragActions() const
{
    // Drags that start here offer a move and no copy, while drops may be either.
    return Qt::MoveAction;
}

QStringList DQArtworkGridModel::mimeTypes() const
{
    return {DragType, QStringLiteral("text/uri-list")};
}

QMimeData* DQArtworkGridModel::mimeData(const QModelIndexList& indexes) const
{
    QList<qsizetype> rows;
    for (const QModelIndex& index : indexes)
        rows.append(index.row());
    // The dragged rows reach the target directly, because the data built below does not contain
    // them.
    if (m_dropTarget)
        m_dropTarget->gridDragStarted(rows);
    auto* data = new QMimeData;
    // The payload is empty: the presence of this type alone marks a drag as coming from the grid.
    data->setData(DragType, QByteArray());
    return data;
}

bool DQArtworkGridModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int, int, const QModelIndex&) const
{
    // The target judges by the data alone; the proposed action and position do not count. Without
    // a target every drop is refused.
    return m_dropTarget && data && m_dropTarget->gridValidateDrop(data) != Qt::IgnoreAction;
}

bool DQArtworkGridModel::dropMimeData(const QMimeData* data, Qt::DropAction, int row, int, const QModelIndex& parent)
{
    if (!m_dropTarget || !data)
        return false;
    // A drop on a cell lands before it.
    const qsizetype index = parent.isValid() ? parent.row() : (row < 0 ? m_objects.size() : row);
    // With three objects, a drop on cell 1 gives index 1, a drop in the gap before row 2 gives 2,
    // and a drop in the empty area, where row is -1, gives 3.
    return m_dropTarget->gridAcceptDrop(data, index);
}

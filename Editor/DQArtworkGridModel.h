#pragma once

#include "Editor/DQArtworksTransformer.h"

#include <QAbstractListModel>
#include <QHash>
#include <QImage>

// What the artwork grid hands its panel: the drags it starts and the drops it receives.
class DQArtworkGridDropTarget {
public:
    virtual ~DQArtworkGridDropTarget() = default;
    virtual void gridDragStarted(const QList<qsizetype>& indexes) = 0;
    virtual Qt::DropAction gridValidateDrop(const QMimeData* data) const = 0;
    // Index is where the drop lands: before the cell there, or the count for the end.
    virtual bool gridAcceptDrop(const QMimeData* data, qsizetype index) = 0;
};

// The objects of the artwork grid, one row each, with their thumbnails. Pictures can be
// dragged, the placeholder of differing lists cannot. Main thread only.
class DQArtworkGridModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        PlaceholderRole = Qt::UserRole + 1, // bool
        SecondImageRole,                    // QImage, the placeholder's lower picture
        CountRole,                          // qint64, the placeholder's picture count
        UnreadableRole,                     // bool: a picture whose bytes can no longer be read
    };
    // The private type of a drag inside the grid.
    static const QString DragType;
    static constexpr int ThumbnailSide = 280;

    explicit DQArtworkGridModel(QObject* parent = nullptr);

    void setObjects(const QList<DQArtworkObject>& objects, const QString& placeholderTitle);
    void setDropTarget(DQArtworkGridDropTarget* target) { m_dropTarget = target; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    Qt::DropActions supportedDropActions() const override;
    Qt::DropActions supportedDragActions() const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

private:
    // The thumbnail of a picture, decoded once per item; null when it cannot be read.
    QImage thumbnail(const ZORAudioAlbumImgItemPtr& item) const;

    QList<DQArtworkObject> m_objects;
    QString m_placeholderTitle;
    mutable QHash<const ZORAudioAlbumImgItem*, QImage> m_thumbnails;
    DQArtworkGridDropTarget* m_dropTarget = nullptr;
};

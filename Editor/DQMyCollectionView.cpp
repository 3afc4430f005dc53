/*
 * Sets up a wrapping icon grid and tells the action delegate of delete keys and finished drags, so
 * that the owner changes the data and not the view.
 */
#include "Editor/DQMyCollectionView.h"

#include <QKeyEvent>

DQMyCollectionView::DQMyCollectionView(QWidget* parent)
    : QListView(parent)
{
    setViewMode(QListView::IconMode);
    // Static movement hands every drop to the model, so reordering goes through the panel.
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The drag settings must follow setMovement(), which turns dragging off for static movement;
    // above it they would be undone.
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setContextMenuPolicy(Qt::CustomContextMenu);
}

void DQMyCollectionView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) {
        if (m_actionDelegate)
            m_actionDelegate->deleteKeyDown(event);
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

void DQMyCollectionView::startDrag(Qt::DropActions supportedActions)
{
    // The base call runs the drag and returns once it has ended, so the delegate is told after any
    // drop.
    QListView::startDrag(supportedActions);
    if (m_actionDelegate)
        m_actionDelegate->collectionViewDragEnded();
}

#include "DQUIKit/MyTableHeaderView.h"

#include "DQUIKit/MyTableHeaderViewDelegate.h"

#include <QContextMenuEvent>
#include <QMenu>

MyTableHeaderView::MyTableHeaderView(QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
}

void MyTableHeaderView::setSelectionModel(QItemSelectionModel* selectionModel)
{
    // Painting a section asks whether the table's selection holds its whole column, and Qt
    // answers that by visiting every row: with thousands of rows selected each repaint of the
    // header took tens of milliseconds. The header highlights no section, so it is given a
    // selection that stays empty; the table keeps selecting through its own.
    if (!m_ownSelection || m_ownSelection->model() != selectionModel->model()) {
        delete m_ownSelection;
        m_ownSelection = new QItemSelectionModel(selectionModel->model(), this);
    }
    QHeaderView::setSelectionModel(m_ownSelection);
}

void MyTableHeaderView::contextMenuEvent(QContextMenuEvent* event)
{
    if (!m_actionDelegate) {
        QHeaderView::contextMenuEvent(event);
        return;
    }
    if (QMenu* menu = m_actionDelegate->menuForTableHeaderViewColumnIndex(this, logicalIndexAt(event->pos())))
        menu->popup(event->globalPos());
    event->accept();
}

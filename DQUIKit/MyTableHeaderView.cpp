#include "DQUIKit/MyTableHeaderView.h"

#include "DQUIKit/MyTableHeaderViewDelegate.h"

#include <QContextMenuEvent>
#include <QMenu>

MyTableHeaderView::MyTableHeaderView(QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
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

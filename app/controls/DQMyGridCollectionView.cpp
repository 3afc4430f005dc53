/*
 * Lays out item views as rows, with the items and their sizes coming from a data source.
 * reloadData() asks the source for each index; the source calls back into
 * makeItemWithIdentifier(), which fills m_dicItems. invalidateLayout() then makes two passes over
 * the same sizes: the first adds up the height and resizes the grid, the second places the views.
 * Without a data source both do nothing.
 */
#include "app/controls/DQMyGridCollectionView.h"

#include <QAbstractScrollArea>

#include <algorithm>
#include <cmath>

DQMyGridCollectionView::DQMyGridCollectionView(QWidget* parent)
    : QWidget(parent)
{
}

void DQMyGridCollectionView::registerClass(ItemFactory factory, const QString& identifier)
{
    m_dicClasses.insert(identifier, std::move(factory));
}

DQMyGridCollectionViewItem* DQMyGridCollectionView::makeItemWithIdentifier(const QString& identifier, qsizetype index)
{
    // The cache is asked before the factories, so a reload reuses the item and its view instead of
    // making a second one for the index.
    if (DQMyGridCollectionViewItem* cached = itemAtIndex(index))
        return cached;
    const auto factory = m_dicClasses.constFind(identifier);
    if (factory == m_dicClasses.constEnd())
        return nullptr;
    DQMyGridCollectionViewItem* item = (*factory)();
    // As a child of the grid, the item is deleted along with it.
    item->setParent(this);
    m_dicItems.insert(index, item);
    return item;
}

DQMyGridCollectionViewItem* DQMyGridCollectionView::itemAtIndex(qsizetype index) const
{
    return m_dicItems.value(index, nullptr);
}

QList<DQMyGridCollectionViewItem*> DQMyGridCollectionView::visibleItems() const
{
    return m_dicItems.values();
}

void DQMyGridCollectionView::reloadData()
{
    if (!m_dataSource)
        return;
    const qsizetype count = m_dataSource->numberOfItemsInCollectionView(this);
    // The returned item is dropped, as the call is made for its side effect of caching the item in
    // m_dicItems.
    for (qsizetype i = 0; i < count; ++i)
        m_dataSource->collectionViewItemForObjectAtIndex(this, i);
    invalidateLayout();
}

double DQMyGridCollectionView::layoutWidth() const
{
    QWidget* parent = parentWidget();
    if (auto* area = qobject_cast<QAbstractScrollArea*>(parent))
        return area->viewport()->width();
    // QScrollArea::setWidget() puts the grid into the viewport, so the scroll area is then the
    // grandparent and the parent's width is the viewport's.
    if (parent && qobject_cast<QAbstractScrollArea*>(parent->parentWidget()))
        return parent->width();
    return width();
}

QSizeF DQMyGridCollectionView::sizeAt(qsizetype index) const
{
    // Requires a data source; invalidateLayout() checks for one before it asks for sizes.
    return m_dataSource->collectionViewSizeForItemAtIndex(const_cast<DQMyGridCollectionView*>(this), index);
}

bool DQMyGridCollectionView::wraps(double x, qsizetype next, double boundsWidth) const
{
    // x already includes the column spacing. With a left inset of 20, a spacing of 10, items 80
    // wide and a width of 300, x is 200 after two items and 280 still fits; after three it is 290
    // and 370 wraps. An exact fit wraps too.
    return x + sizeAt(next).width() >= boundsWidth;
}

void DQMyGridCollectionView::invalidateLayout()
{
    if (!m_dataSource)
        return;
    const qsizetype count = m_dataSource->numberOfItemsInCollectionView(this);

    // The rows are counted at the width the grid had before this pass.
    const double oldWidth = width();
    double x = m_edgeInset.left();
    double total = m_edgeInset.top();
    double rowHeight = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const QSizeF size = sizeAt(i);
        x += size.width() + m_columnSpacing;
        rowHeight = std::max(rowHeight, size.height());
        // The last index closes its row without asking for a next size. Two rows 50 high with top
        // inset 8 and line spacing 10 give 8 + 60 + 60 = 128.
        if (i == count - 1 || wraps(x, i + 1, oldWidth)) {
            total += m_lineSpacing + rowHeight;
            x = m_edgeInset.left();
            rowHeight = 0;
        }
    }
    // Rounding the height up keeps a fractional last row from being cut.
    resize(int(std::lround(layoutWidth())), int(std::ceil(total)));

    const double boundsWidth = width();
    x = m_edgeInset.left();
    double y = m_edgeInset.top();
    rowHeight = 0;
    for (qsizetype i = 0; i < count; ++i) {
        DQMyGridCollectionViewItem* item = itemAtIndex(i);
        if (!item)
            continue;
        const QSizeF size = sizeAt(i);
        QWidget* view = item->view();
        if (view->parentWidget() != this)
            view->setParent(this);
        view->setGeometry(QRectF(x, y, size.width(), size.height()).toRect());
        // setParent() hides a widget, so a view just moved into the grid has to be shown again.
        view->show();
        x += size.width() + m_columnSpacing;
        rowHeight = std::max(rowHeight, size.height());
        if (i != count - 1 && wraps(x, i + 1, boundsWidth)) {
            x = m_edgeInset.left();
            y += m_lineSpacing + rowHeight;
            rowHeight = 0;
        }
    }
}

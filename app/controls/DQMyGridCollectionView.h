#pragma once

#include "app/controls/DQMyGridCollectionViewDataSource.h"
#include "app/controls/DQMyGridCollectionViewItem.h"

#include <QHash>
#include <QMap>
#include <QMarginsF>
#include <QWidget>

#include <functional>

// A flow of item views in rows that wrap at the grid's width, the grid sized to its rows and
// as wide as the scroll area around it. Each index gets its item once, from the factory
// registered under an identifier, and keeps it for the grid's life; the grid owns its items.
class DQMyGridCollectionView : public QWidget {
    Q_OBJECT
public:
    using ItemFactory = std::function<DQMyGridCollectionViewItem*()>;

    explicit DQMyGridCollectionView(QWidget* parent = nullptr);

    // A later registration of the same identifier replaces the factory.
    void registerClass(ItemFactory factory, const QString& identifier);
    // The cached item of the index whatever the identifier, else a new one of the identifier's
    // factory; null for an identifier without a factory.
    DQMyGridCollectionViewItem* makeItemWithIdentifier(const QString& identifier, qsizetype index);
    DQMyGridCollectionViewItem* itemAtIndex(qsizetype index) const;
    // Every item made so far, in no particular order.
    QList<DQMyGridCollectionViewItem*> visibleItems() const;

    // Asks for every item from index 0 up, then lays them out.
    void reloadData();
    // Sizes the grid to its rows and places the items.
    void invalidateLayout();

    DQMyGridCollectionViewDataSource* dataSource() const { return m_dataSource; }
    void setDataSource(DQMyGridCollectionViewDataSource* dataSource) { m_dataSource = dataSource; }
    // Only the top and left insets take part in the layout.
    const QMarginsF& edgeInset() const { return m_edgeInset; }
    void setEdgeInset(const QMarginsF& value) { m_edgeInset = value; }
    double lineSpacing() const { return m_lineSpacing; }
    void setLineSpacing(double value) { m_lineSpacing = value; }
    double columnSpacing() const { return m_columnSpacing; }
    void setColumnSpacing(double value) { m_columnSpacing = value; }

private:
    // The width the rows fill: the scroll area's viewport around the grid, else its own.
    double layoutWidth() const;
    // Whether the item after x starts a new row in a grid of that width.
    bool wraps(double x, qsizetype next, double boundsWidth) const;
    QSizeF sizeAt(qsizetype index) const;

    DQMyGridCollectionViewDataSource* m_dataSource = nullptr;
    QMarginsF m_edgeInset{20, 8, 20, 8};
    double m_lineSpacing = 10;
    double m_columnSpacing = 10;
    QHash<QString, ItemFactory> m_dicClasses;
    QMap<qsizetype, DQMyGridCollectionViewItem*> m_dicItems;
};

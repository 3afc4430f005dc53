#pragma once

#include <QSizeF>

class DQMyGridCollectionView;
class DQMyGridCollectionViewItem;

// What the grid asks its owner: how many items, each item, and each item's size.
class DQMyGridCollectionViewDataSource {
public:
    virtual ~DQMyGridCollectionViewDataSource() = default;
    virtual qsizetype numberOfItemsInCollectionView(DQMyGridCollectionView* grid) = 0;
    // The item of that index, made through makeItemWithIdentifier().
    virtual DQMyGridCollectionViewItem* collectionViewItemForObjectAtIndex(DQMyGridCollectionView* grid,
                                                                          qsizetype index) = 0;
    virtual QSizeF collectionViewSizeForItemAtIndex(DQMyGridCollectionView* grid, qsizetype index) = 0;
};

/*
 * Checks where the grid places items of given sizes and which item object it keeps for an index.
 * SizedSource supplies the sizes and has the grid make each item, and the tests then read the
 * geometry of the item views.
 */
#include "app/DQMyGridCollectionView.h"

#include <gtest/gtest.h>

#include <QScrollArea>

namespace {

class PlainItem : public DQMyGridCollectionViewItem {
public:
    QWidget* view() override
    {
        // Made once and then reused, so frameOf reads the same widget that the grid has placed.
        if (!m_view)
            m_view = new QWidget;
        return m_view;
    }

private:
    QWidget* m_view = nullptr;
};

// Items of fixed sizes, made through the grid.
class SizedSource : public DQMyGridCollectionViewDataSource {
public:
    explicit SizedSource(QList<QSizeF> sizes)
        : sizes(std::move(sizes))
    {
    }
    qsizetype numberOfItemsInCollectionView(DQMyGridCollectionView*) override { return sizes.size(); }
    DQMyGridCollectionViewItem* collectionViewItemForObjectAtIndex(DQMyGridCollectionView* grid, qsizetype index) override
    {
        return grid->makeItemWithIdentifier(QStringLiteral("plain"), index);
    }
    QSizeF collectionViewSizeForItemAtIndex(DQMyGridCollectionView*, qsizetype index) override { return sizes.at(index); }
    QList<QSizeF> sizes;
};

class GridTest : public ::testing::Test {
protected:
    GridTest()
    {
        area.resize(540, 400);
        area.show();
        area.setFrameShape(QFrame::NoFrame);
        area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        grid = new DQMyGridCollectionView;
        area.setWidget(grid);
        grid->registerClass([] { return new PlainItem; }, QStringLiteral("plain"));
    }
    void layOut(SizedSource& source)
    {
        // The width is fixed at 540 before the reload, since the expected positions are worked out
        // from it.
        grid->resize(540, grid->height());
        grid->setDataSource(&source);
        grid->reloadData();
    }
    QRect frameOf(qsizetype index) const { return grid->itemAtIndex(index)->view()->geometry(); }

    QScrollArea area;
    DQMyGridCollectionView* grid;
};

TEST_F(GridTest, NoItemsLeavesTheTopInset)
{
    SizedSource source({});
    layOut(source);
    EXPECT_EQ(grid->height(), 8);
    EXPECT_EQ(grid->width(), area.viewport()->width());
    EXPECT_TRUE(grid->visibleItems().isEmpty());
}

TEST_F(GridTest, HalfWidthItemsPairUpAndFullWidthItemsStandAlone)
{
    SizedSource source({{500, 40}, {245, 60}, {245, 40}, {245, 40}, {500, 20}});
    layOut(source);
    EXPECT_EQ(frameOf(0), QRect(20, 8, 500, 40));
    EXPECT_EQ(frameOf(1), QRect(20, 58, 245, 60));
    EXPECT_EQ(frameOf(2), QRect(275, 58, 245, 40));
    // Row tops follow from the tallest item plus a gap of 10: 8 + 40 + 10 = 58, then 58 + 60 + 10
    // = 128. This item stays alone because the next one is 500 wide.
    EXPECT_EQ(frameOf(3), QRect(20, 128, 245, 40));
    EXPECT_EQ(frameOf(4), QRect(20, 178, 500, 20));
    EXPECT_EQ(grid->height(), 8 + 50 + 70 + 50 + 30);
}

TEST_F(GridTest, AnItemExactlyAsWideAsTheSpaceLeftWraps)
{
    // After the first item and its gap the next x is 20 + 255 + 10 = 285, which leaves 540 - 285 =
    // 255. An equal width wraps, whereas 245 fits.
    SizedSource source({{255, 40}, {255, 40}});
    layOut(source);
    EXPECT_EQ(frameOf(1).topLeft(), QPoint(20, 58));
}

TEST_F(GridTest, AnIndexKeepsItsFirstItem)
{
    SizedSource source({{100, 40}});
    layOut(source);
    DQMyGridCollectionViewItem* first = grid->itemAtIndex(0);
    grid->registerClass([] { return new PlainItem; }, QStringLiteral("other"));
    // Index 0 already has an item, so the other identifier is not used to make a new one.
    EXPECT_EQ(grid->makeItemWithIdentifier(QStringLiteral("other"), 0), first);
    EXPECT_EQ(grid->makeItemWithIdentifier(QStringLiteral("unknown"), 5), nullptr);
    grid->reloadData();
    EXPECT_EQ(grid->visibleItems().size(), 1);
}

} // namespace

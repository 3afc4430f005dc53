/*
 * Checks how the grid places its items: from the left inset rightwards, onto a new row where one
 * does not fit, with the grid's height following from the rows. The source supplies sizes and asks
 * the grid for an item of a kind, and the grid makes it with the factory registered under that
 * kind. The fixture puts the grid into a scroll area 500 wide, which makes the expected rectangles
 * exact numbers. The last test covers a grid that stands alone.
 */
#include "app/controls/DQMyGridCollectionView.h"

#include <gtest/gtest.h>

#include <QScrollArea>
#include <QWidget>

#include <memory>

namespace {

class Cell : public DQMyGridCollectionViewItem {
public:
    explicit Cell(QString kind)
        : kind(std::move(kind))
    {
    }
    // Makes the widget on first use and returns the same one afterwards, so frameOf can read back
    // the geometry the grid gave it.
    QWidget* view() override
    {
        if (!m_view)
            m_view = std::make_unique<QWidget>();
        return m_view.get();
    }
    // Tells which factory made the cell.
    QString kind;

private:
    std::unique_ptr<QWidget> m_view;
};

// Items of the given sizes, all of the "cell" kind.
class Source : public DQMyGridCollectionViewDataSource {
public:
    qsizetype numberOfItemsInCollectionView(DQMyGridCollectionView*) override { return sizes.size(); }
    DQMyGridCollectionViewItem* collectionViewItemForObjectAtIndex(DQMyGridCollectionView* grid, qsizetype index) override
    {
        return grid->makeItemWithIdentifier(QStringLiteral("cell"), index);
    }
    QSizeF collectionViewSizeForItemAtIndex(DQMyGridCollectionView*, qsizetype index) override { return sizes.at(index); }
    QList<QSizeF> sizes;
};

// A grid in a scroll area whose viewport is W wide, as the tag panels place it.
class GridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without a frame and scroll bars the viewport keeps the full 500; anything taken from it
        // would shift the expected widths.
        area.setFrameShape(QFrame::NoFrame);
        area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area.resize(500, 400);
        grid = new DQMyGridCollectionView;
        // The scroll area takes ownership of the grid, so the fixture never deletes it.
        area.setWidget(grid);
        grid->setDataSource(&source);
        grid->registerClass([] { return new Cell(QStringLiteral("cell")); }, QStringLiteral("cell"));
        grid->registerClass([] { return new Cell(QStringLiteral("other")); }, QStringLiteral("other"));
        area.show();
    }

    // Lays out twice, so the row count uses the width the grid took in the first pass.
    void layout(const QList<QSizeF>& sizes)
    {
        source.sizes = sizes;
        grid->reloadData();
        grid->invalidateLayout();
    }

    // Works just for an index that has an item, since itemAtIndex gives null for the others.
    QRect frameOf(qsizetype index) const { return grid->itemAtIndex(index)->view()->geometry(); }

    QScrollArea area;
    DQMyGridCollectionView* grid = nullptr;
    Source source;
};

TEST_F(GridTest, StartsWithTheDocumentedInsetsAndSpacings)
{
    EXPECT_EQ(grid->edgeInset().top(), 8);
    EXPECT_EQ(grid->edgeInset().left(), 20);
    EXPECT_EQ(grid->edgeInset().bottom(), 8);
    EXPECT_EQ(grid->edgeInset().right(), 20);
    EXPECT_EQ(grid->lineSpacing(), 10);
    EXPECT_EQ(grid->columnSpacing(), 10);
}

TEST_F(GridTest, NoItemsLeaveTheTopInset)
{
    layout({});
    // The height is the top inset of 8 alone; the bottom inset is not added.
    EXPECT_EQ(grid->size(), QSize(500, 8));
    EXPECT_TRUE(grid->visibleItems().isEmpty());
}

TEST_F(GridTest, TwoHalfItemsShareARowAndTheThirdWraps)
{
    // The insets of 20 + 20 and one gap of 10 leave 450, so half is 225. The second item starts at
    // 20 + 225 + 10 = 255.
    const double half = (500 - 50) / 2.0;
    layout({{half, 30}, {half, 30}, {half, 30}, {460, 40}, {half, 30}});
    EXPECT_EQ(frameOf(0), QRect(20, 8, 225, 30));
    EXPECT_EQ(frameOf(1), QRect(255, 8, 225, 30));
    EXPECT_EQ(frameOf(2), QRect(20, 48, 225, 30));
    EXPECT_EQ(frameOf(3), QRect(20, 88, 460, 40)) << "a full-width item stands alone, also after a half item";
    EXPECT_EQ(frameOf(4), QRect(20, 138, 225, 30));
    // The top inset, then each row's height plus a gap of 10, the last row included: 178.
    EXPECT_EQ(grid->height(), 8 + 40 + 40 + 50 + 40);
}

TEST_F(GridTest, RowHeightIsItsTallestItem)
{
    // Two items of 200 fit a row and the third wraps, as 440 + 200 passes 500. The first row is 60
    // tall whichever item comes first.
    layout({{200, 60}, {200, 40}, {200, 40}});
    EXPECT_EQ(grid->height(), 8 + 10 + 60 + 10 + 40);
    layout({{200, 40}, {200, 60}, {200, 40}});
    EXPECT_EQ(grid->height(), 8 + 10 + 60 + 10 + 40);
}

TEST_F(GridTest, ItemExactlyAsWideAsTheSpaceLeftWraps)
{
    // After the first item x is 20 + 230 + 10 = 260; 260 + 240 reaches 500.
    layout({{230, 20}, {240, 20}});
    EXPECT_EQ(frameOf(1).topLeft(), QPoint(20, 38));
    // 260 + 239 = 499 stays below 500, so the item keeps its row.
    layout({{230, 20}, {239, 20}});
    EXPECT_EQ(frameOf(1).topLeft(), QPoint(260, 8));
}

TEST_F(GridTest, ItemsAreMadeOncePerIndex)
{
    layout({{100, 20}, {100, 20}});
    DQMyGridCollectionViewItem* first = grid->itemAtIndex(0);
    // Index 0 already has its item, so the kind asked for is ignored. An unregistered kind makes
    // nothing, which leaves the items at 0, 1 and 5.
    EXPECT_EQ(grid->makeItemWithIdentifier(QStringLiteral("other"), 0), first);
    EXPECT_EQ(static_cast<Cell*>(first)->kind, QStringLiteral("cell"));
    EXPECT_EQ(static_cast<Cell*>(grid->makeItemWithIdentifier(QStringLiteral("other"), 5))->kind, QStringLiteral("other"));
    EXPECT_EQ(grid->makeItemWithIdentifier(QStringLiteral("unknown"), 6), nullptr);
    EXPECT_EQ(grid->itemAtIndex(7), nullptr);
    EXPECT_EQ(grid->visibleItems().size(), 3);
}

TEST_F(GridTest, SmallerReloadLeavesHigherItemsInPlace)
{
    // Item 2 wraps to the second row here. The reload with one size neither moves nor removes it,
    // and the height counts the one current row: 8 + 20 + 10 = 38.
    layout({{100, 20}, {100, 20}, {400, 20}});
    const QRect third = frameOf(2);
    layout({{400, 20}});
    EXPECT_EQ(frameOf(2), third);
    EXPECT_EQ(frameOf(0), QRect(20, 8, 400, 20));
    EXPECT_EQ(grid->height(), 38);
}

TEST_F(GridTest, LaterRegistrationReplacesTheClass)
{
    // Replaced before the first layout, because an index that has its item would keep it.
    grid->registerClass([] { return new Cell(QStringLiteral("replaced")); }, QStringLiteral("cell"));
    layout({{100, 20}});
    EXPECT_EQ(static_cast<Cell*>(grid->itemAtIndex(0))->kind, QStringLiteral("replaced"));
}

TEST(GridWithoutScrollAreaTest, TakesItsOwnWidth)
{
    Source source;
    source.sizes = {{100, 20}};
    DQMyGridCollectionView grid;
    // The width of 300 stays, while the height of 10 becomes 8 + 20 + 10 = 38.
    grid.resize(300, 10);
    grid.registerClass([] { return new Cell(QStringLiteral("cell")); }, QStringLiteral("cell"));
    grid.setDataSource(&source);
    grid.reloadData();
    EXPECT_EQ(grid.size(), QSize(300, 38));
}

} // namespace

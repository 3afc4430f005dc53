/*
 * Checks the painting of a styled view by rendering it into an image filled with a known backdrop
 * and reading single pixels. A pixel that still has the backdrop's colour was not drawn on, which
 * is how the tests tell where lines, strips and fills end. The view is 100 by 40, and its inner
 * area is given with y growing upwards, so some tests convert it to Qt's coordinates first. Window
 * activation and the raster cache carry over from one paint to the next, which makes the order of
 * steps matter in those tests.
 */
#include "DQUIKit/DQYUpGeometry.h"
#include "DQUIKit/MyStyledView.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTest>

namespace {

// None of the tests draws with this colour, so finding it means the pixel was left alone.
const QColor kBackdrop(1, 2, 3);

class MyStyledViewTest : public ::testing::Test {
protected:
    QWidget window;
    // Owned by the window, which deletes it as its child.
    MyStyledView* view = new MyStyledView(&window);

    void SetUp() override
    {
        window.resize(100, 40);
        view->setGeometry(0, 0, 100, 40);
    }

    // Shows the window, active or not, and paints the view over a known backdrop.
    QImage paint(bool active = true)
    {
        window.show();
        if (active) {
            window.activateWindow();
            // The fill depends on whether the window is active, so painting before the activation
            // arrives could pick the wrong one.
            EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        }
        QImage image(view->size(), QImage::Format_ARGB32);
        image.fill(kBackdrop);
        // DrawChildren without DrawWindowBackground keeps Qt from filling the view's background,
        // which would cover the backdrop.
        view->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }
};

bool untouched(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != kBackdrop)
                return false;
    return true;
}

TEST_F(MyStyledViewTest, WithNoStyleNothingIsDrawn)
{
    EXPECT_TRUE(untouched(paint()));
}

TEST_F(MyStyledViewTest, AHiddenViewDrawsNothing)
{
    view->setBackgroundColor(Qt::red);
    window.show();
    view->hide();
    QImage image(view->size(), QImage::Format_ARGB32);
    image.fill(kBackdrop);
    view->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_TRUE(untouched(image));
}

TEST_F(MyStyledViewTest, EdgeLinesLieOnTheirRowsAndMoveTheInnerArea)
{
    view->setTopEdgeColor(Qt::red);
    QImage image = paint();
    EXPECT_EQ(image.pixelColor(50, 0), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(50, 1), kBackdrop);
    // With y growing upwards the origin is at the bottom, so losing the top row leaves y at 0 and
    // takes the height from 40 to 39.
    EXPECT_EQ(view->innerArea(), QRectF(0, 0, 100, 39));

    view->setTopHighlightColor(Qt::green);
    image = paint();
    EXPECT_EQ(image.pixelColor(50, 1), QColor(Qt::green));
    // Two rows are gone at the top, so the area ends at y-up 38, which is Qt row 40 - 38 = 2.
    EXPECT_EQ(DQYUpGeometry::toQt(view->innerArea(), 40).top(), 2);

    view->setBottomHighlightColor(Qt::blue);
    view->setBottomEdgeColor(Qt::yellow);
    image = paint();
    // The edge line takes the outermost row, 39, and the highlight lies just inside it on 38.
    EXPECT_EQ(image.pixelColor(50, 39), QColor(Qt::yellow));
    EXPECT_EQ(image.pixelColor(50, 38), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(50, 20), kBackdrop);
}

TEST_F(MyStyledViewTest, LinesAndStripsInsetTheInnerArea)
{
    const QGradientStops grey{{0, Qt::gray}, {1, Qt::darkGray}};
    view->setTopEdgeColor(Qt::red);
    view->setTopHighlightColor(Qt::green);
    view->setBottomHighlightColor(Qt::blue);
    view->setBottomEdgeColor(Qt::yellow);
    view->setLeftEdgeGradient(grey);
    view->setRightEdgeGradient(grey);
    // One column goes on each side, 100 - 2 = 98, and two rows at top and bottom, 40 - 4 = 36.
    EXPECT_EQ(DQYUpGeometry::toQt(view->innerArea(), 40), QRectF(1, 2, 98, 36));
    const QImage image = paint();
    EXPECT_NE(image.pixelColor(0, 20), kBackdrop);
    EXPECT_NE(image.pixelColor(99, 20), kBackdrop);
    // Column 1 still shows the backdrop, so the strip is one column wide.
    EXPECT_EQ(image.pixelColor(1, 20), kBackdrop);
}

TEST_F(MyStyledViewTest, AGradientAtAngleZeroRunsFromTopToBottom)
{
    view->setGradient({{0, QColor(255, 0, 0)}, {1, QColor(0, 0, 255)}});
    const QImage image = paint();
    const QColor top = image.pixelColor(50, 0);
    const QColor bottom = image.pixelColor(50, 39);
    // The limits leave room because a row's centre lies just inside the gradient's end: row 0 is
    // at 0.5 / 40 = 0.0125, which gives a red of about 252 and a blue of about 3.
    EXPECT_GT(top.red(), 240);
    EXPECT_LT(top.blue(), 15);
    EXPECT_GT(bottom.blue(), 240);
    EXPECT_LT(bottom.red(), 15);
}

TEST_F(MyStyledViewTest, AnInactiveWindowUsesTheInactiveFillOnlyWhenSet)
{
    view->setBackgroundColor(Qt::red);
    // Both inactive paints have to come before paint(true), because the helper can activate the
    // window but does not deactivate it again.
    EXPECT_EQ(paint(false).pixelColor(50, 20), QColor(Qt::red));
    view->setInactiveBackgroundColor(Qt::gray);
    EXPECT_EQ(paint(false).pixelColor(50, 20), QColor(Qt::gray));
    EXPECT_EQ(paint(true).pixelColor(50, 20), QColor(Qt::red));
}

TEST_F(MyStyledViewTest, ARasterizedViewRedrawsFromItsCacheUntilInvalidated)
{
    view->setBackgroundColor(Qt::red);
    view->setShouldRasterize(true);
    EXPECT_EQ(paint().pixelColor(50, 20), QColor(Qt::red));
    view->setBackgroundColor(Qt::green);
    // Still red: a new colour alone does not drop the cached picture.
    EXPECT_EQ(paint().pixelColor(50, 20), QColor(Qt::red));
    view->invalidateRasterization();
    EXPECT_EQ(paint().pixelColor(50, 20), QColor(Qt::green));

    view->setBackgroundColor(Qt::blue);
    // One more row of height is enough to rebuild the cache, without a call to
    // invalidateRasterization().
    view->resize(100, 41);
    EXPECT_EQ(paint().pixelColor(50, 20), QColor(Qt::blue)) << "a new size rebuilds the cache";
}

TEST_F(MyStyledViewTest, TheImageIsStretchedKeepingItsCapsUnlessBothCapsAreTheMarker)
{
    QImage image(5, 5, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    // The first of the five columns is red and the other four are blue, so the colour at x = 5
    // tells how far the first column was stretched.
    for (int y = 0; y < 5; ++y)
        image.setPixelColor(0, y, Qt::red);
    view->setBackgroundImage(image);
    view->setLeftCapWidth(1);
    view->setTopCapHeight(0);
    QImage painted = paint();
    EXPECT_EQ(painted.pixelColor(0, 20), QColor(Qt::red));
    EXPECT_EQ(painted.pixelColor(5, 20), QColor(Qt::blue)) << "the cap keeps its one column";

    view->setLeftCapWidth(MyStyledViewNoCapsMarker);
    view->setTopCapHeight(MyStyledViewNoCapsMarker);
    // Without caps each source column covers 100 / 5 = 20 pixels, so x = 5 falls into the red one.
    painted = paint();
    EXPECT_EQ(painted.pixelColor(5, 20), QColor(Qt::red)) << "drawn whole, the first column covers a fifth";
}

TEST_F(MyStyledViewTest, TheInnerShadowDarkensTheEdgesOfTheInnerArea)
{
    view->setBackgroundColor(Qt::white);
    view->setInnerShadow(MyStyledShadow{QColor(0, 0, 0, 200), QPointF(0, 0), 4});
    const QImage image = paint();
    EXPECT_LT(image.pixelColor(50, 0).lightness(), 200);
    // Row 20 is the middle of the view, far enough from the edges to stay pure white.
    EXPECT_EQ(image.pixelColor(50, 20), QColor(Qt::white));
}

TEST_F(MyStyledViewTest, TheStyleBlockDrawsLastWithTheBounds)
{
    QRectF seen;
    view->setBackgroundColor(Qt::red);
    // Green in the corner over the red fill shows that the block runs after the background; the
    // rest keeps the fill.
    view->setStyleBlock([&](QPainter& painter, const QRectF& bounds) {
        seen = bounds;
        painter.fillRect(QRectF(0, 0, 10, 10), Qt::green);
    });
    const QImage image = paint();
    EXPECT_EQ(seen, QRectF(0, 0, 100, 40));
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::green));
    EXPECT_EQ(image.pixelColor(50, 20), QColor(Qt::red));
}

} // namespace

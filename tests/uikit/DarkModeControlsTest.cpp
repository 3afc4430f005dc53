/*
 * Checks that controls which recolour their images keep in step with the application palette. The
 * fixture installs a light palette before each test and can switch to a dark one. The tests give a
 * control a plain black icon and read back one pixel of the icon it holds, whose colour tells
 * whether the image has been recoloured and with which palette's button text colour. Images that
 * are missing have to stay null.
 */
#include "DQUIKit/DQDMSegmentedControl.h"
#include "DQUIKit/DQDarkModeAdaptingButton.h"
#include "DQUIKit/DQDrakModeAdaptingPopUpButton.h"
#include "DQBaseCore/Classes/GlobalFun.h"
#include "tests/common/TestSupport.h"
#include "UIKitTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPixmap>
#include <QToolButton>

namespace {

const QColor kLightText(20, 20, 20);
const QColor kDarkText(235, 235, 235);

QPalette paletteWith(const QColor& window, const QColor& buttonText)
{
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::ButtonText, buttonText);
    return palette;
}

QIcon blackIcon()
{
    // Black differs from both kLightText and kDarkText, so one pixel tells an untouched icon from
    // a light or a dark one.
    return QIcon(QPixmap::fromImage(uikittest::solidImage(QSize(16, 16), Qt::black)));
}

QColor centreOf(const QIcon& icon)
{
    return icon.pixmap(QSize(16, 16)).toImage().pixelColor(8, 8);
}

// Switches the application between a light and a dark palette, and back at the end.
class DarkModeControlsTest : public ::testing::Test {
protected:
    // Read when the fixture is constructed, before SetUp installs the light palette, so TearDown
    // can put back what the application had.
    QPalette original = QApplication::palette();
    // The application hands a new palette to its widgets through the event loop.
    static void switchTo(const QPalette& palette)
    {
        QApplication::setPalette(palette);
        testsupport::spinFor(10);
    }
    void SetUp() override { switchTo(paletteWith(Qt::white, kLightText)); }
    void TearDown() override { switchTo(original); }
    static void goDark() { switchTo(paletteWith(QColor(30, 30, 30), kDarkText)); }
};

template <class Button>
class DarkModeButtonTest : public DarkModeControlsTest {};
using ButtonTypes = ::testing::Types<DQDarkModeAdaptingButton, DQDrakModeAdaptingPopUpButton>;
TYPED_TEST_SUITE(DarkModeButtonTest, ButtonTypes);

TYPED_TEST(DarkModeButtonTest, TheImageIsMarkedAtTheNextLayoutAndFollowsTheAppearance)
{
    TypeParam button;
    button.resize(40, 30);
    button.setIcon(blackIcon());
    EXPECT_EQ(centreOf(button.icon()), QColor(Qt::black)) << "not marked at once";

    // No events are spun before the next check, so show() itself has to run the layout that marks
    // the image.
    button.show();
    EXPECT_EQ(centreOf(button.icon()), kLightText);

    this->goDark();
    EXPECT_TRUE(GlobalFun::isInDarkMode(&button));
    EXPECT_EQ(centreOf(button.icon()), kDarkText);
}

TEST_F(DarkModeControlsTest, AButtonWithoutAnImageLaysOutNormally)
{
    DQDarkModeAdaptingButton button;
    button.show();
    button.layout();
    EXPECT_TRUE(button.icon().isNull());
}

TEST_F(DarkModeControlsTest, EverySegmentImageIsMarkedAndMissingOnesAreSkipped)
{
    DQDMSegmentedControl empty;
    empty.show();
    empty.layout();
    EXPECT_EQ(empty.segmentCount(), 0);

    // Segment 1 stays without an image between two that have one: a pass that stopped at the gap
    // would leave segment 2 black.
    DQDMSegmentedControl control;
    control.setSegmentCount(3);
    control.setImage(blackIcon(), 0);
    control.setImage(blackIcon(), 2);
    control.show();
    testsupport::spinFor(10);
    EXPECT_EQ(centreOf(control.imageForSegment(0)), kLightText);
    EXPECT_TRUE(control.imageForSegment(1).isNull());
    EXPECT_EQ(centreOf(control.imageForSegment(2)), kLightText);

    goDark();
    EXPECT_EQ(centreOf(control.imageForSegment(0)), kDarkText);
    EXPECT_EQ(centreOf(control.imageForSegment(2)), kDarkText);
}

TEST_F(DarkModeControlsTest, TheSegmentedControlSelectsOneSegment)
{
    DQDMSegmentedControl control;
    control.setSegmentCount(3);
    // Adding segments selects none of them; -1 means no selection.
    EXPECT_EQ(control.selectedSegment(), -1);
    control.setSelectedSegment(2);
    control.setSelectedSegment(1);
    EXPECT_EQ(control.selectedSegment(), 1);
    control.setSegmentCount(1);
    EXPECT_EQ(control.segmentCount(), 1);
}

} // namespace

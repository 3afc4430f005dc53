/*
 * Checks where popovers and windows are put so that they stay on the screen. The first half feeds
 * plain rectangles to the pure placement functions, so any screen size or scale can be tried
 * without a display. The second half installs the placement and shows real widgets on the primary
 * screen, where show, move and hide alone have to bring the rules into play. These widget tests
 * and the remembered places belong to the main thread, which the last test enforces.
 */
#include "platform/WindowPlacement/WindowPlacement.h"
#include "tests/common/TestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace {

using platform::WindowPlacement::Side;

// Rectangles in device-independent pixels: a 1600 x 1000 screen is 800 x 500 of them at a
// scale factor of 2, 1067 x 667 at 1.5.
const QRect kScale1(0, 0, 1600, 1000);
const QRect kScale15(0, 0, 1067, 667);
const QRect kScale2(0, 0, 800, 500);

// One row for popoverFrame: `available` is the usable part of the screen, and `side` is the side
// tried first, not a promise of where the popover ends up.
struct PopoverCase {
    const char* what;
    QRect available;
    QRect anchor;
    QSize size;
    Side side;
    QRect expected;
};

// GoogleTest finds this by argument type and prints the row's description on a failure, in place
// of raw bytes.
void PrintTo(const PopoverCase& c, std::ostream* os)
{
    *os << c.what;
}

class PopoverPlacement : public ::testing::TestWithParam<PopoverCase> {};

// Below: the top is the anchor's bottom, 10 + 24 = 34. If that overruns the screen, it goes above:
// 900 - 198 = 702. Left edges line up, or right edges where the popover would stick out: 1560 + 24
// - 320 = 1264. An anchor that is itself half off gives 1590 + 40 - 320 = 1310, which is pulled in
// to 1600 - 320 = 1280. With room on neither side the popover covers the anchor, its top at 1000 -
// 700 = 300.
TEST_P(PopoverPlacement, StaysOnTheScreenBesideItsAnchor)
{
    const PopoverCase& c = GetParam();
    const QRect frame = platform::WindowPlacement::popoverFrame(c.anchor, c.size, c.available, c.side);
    EXPECT_EQ(frame, c.expected);
    // Also guards the table itself: a row whose expected frame lay off the screen would fail here.
    EXPECT_TRUE(c.available.contains(frame)) << "off the screen";
}

// Beside a row, the left edge is the row's right edge, 200 + 366 = 566, or the popover flips to
// the left, 1200 - 344 = 856. Near the bottom the bottom edges line up: 950 + 22 - 198 = 774. The
// last two rows have screens that do not start at 0, so the limits have to come from the
// rectangle's own edges: -30 + 24 - 320 = -326.
INSTANTIATE_TEST_SUITE_P(
    Edges, PopoverPlacement,
    ::testing::Values(
        PopoverCase{"top left: below", kScale1, {10, 10, 24, 24}, {320, 198}, Side::Below, {10, 34, 320, 198}},
        PopoverCase{"top right: below, right edges aligned", kScale1, {1560, 10, 24, 24}, {320, 198}, Side::Below,
                    {1264, 34, 320, 198}},
        PopoverCase{"bottom left: above", kScale1, {10, 900, 24, 24}, {320, 198}, Side::Below, {10, 702, 320, 198}},
        PopoverCase{"bottom right: above, right edges aligned", kScale1, {1560, 960, 24, 24}, {320, 198}, Side::Below,
                    {1264, 762, 320, 198}},
        PopoverCase{"anchor half off the right edge", kScale1, {1590, 100, 40, 20}, {320, 198}, Side::Below,
                    {1280, 120, 320, 198}},
        PopoverCase{"no room on either side: covers the anchor", kScale1, {10, 400, 24, 200}, {320, 700}, Side::Below,
                    {10, 300, 320, 700}},
        PopoverCase{"scale 2, bottom right corner", kScale2, {780, 480, 12, 12}, {320, 198}, Side::Below,
                    {472, 282, 320, 198}},
        PopoverCase{"scale 2, larger than the screen", kScale2, {10, 10, 12, 12}, {900, 600}, Side::Below,
                    {0, 0, 800, 500}},
        PopoverCase{"scale 1.5, top edge", kScale15, {500, 0, 20, 20}, {320, 198}, Side::Below, {500, 20, 320, 198}},
        PopoverCase{"right of a row: beside it", kScale1, {200, 400, 366, 22}, {344, 198}, Side::Right,
                    {566, 400, 344, 198}},
        PopoverCase{"right of a row at the right edge: left of it", kScale1, {1200, 400, 366, 22}, {344, 198},
                    Side::Right, {856, 400, 344, 198}},
        PopoverCase{"right of a row at the bottom: bottom edges aligned", kScale1, {100, 950, 100, 22}, {344, 198},
                    Side::Right, {200, 774, 344, 198}},
        PopoverCase{"scale 1.5, right of a row at the right edge", kScale15, {1040, 300, 20, 20}, {344, 198},
                    Side::Right, {696, 300, 344, 198}},
        PopoverCase{"second screen to the right", {1600, 0, 1280, 1024}, {1610, 5, 24, 24}, {320, 198}, Side::Below,
                    {1610, 29, 320, 198}},
        PopoverCase{"screen left of the primary, at its right edge", {-1280, 0, 1280, 1024}, {-30, 500, 24, 24},
                    {320, 198}, Side::Below, {-326, 524, 320, 198}}));

struct WindowCase {
    const char* what;
    QRect available;
    QRect wanted;
    QRect expected;
};

void PrintTo(const WindowCase& c, std::ostream* os)
{
    *os << c.what;
}

class WindowPlacementRule : public ::testing::TestWithParam<WindowCase> {};

// Size is cut to the screen first and the position is then moved in, so a window that fits keeps
// its size.
TEST_P(WindowPlacementRule, NeverExceedsTheScreen)
{
    EXPECT_EQ(platform::WindowPlacement::windowFrame(GetParam().wanted, GetParam().available), GetParam().expected);
}

// Past the bottom right, x becomes 1600 - 400 = 1200 and y 1000 - 300 = 700. The wide sheet is cut
// to 1067, which leaves no room for its x of 80, so it moves to 0. In the last row the usable area
// starts at y 30, so the top moves from 0 to 30.
INSTANTIATE_TEST_SUITE_P(
    Windows, WindowPlacementRule,
    ::testing::Values(WindowCase{"fits: unchanged", kScale1, {100, 80, 900, 560}, {100, 80, 900, 560}},
                      WindowCase{"past the bottom right: moved in", kScale1, {1500, 900, 400, 300}, {1200, 700, 400, 300}},
                      WindowCase{"past the top left: moved in", kScale1, {-50, -20, 400, 300}, {0, 0, 400, 300}},
                      WindowCase{"scale 2: the main window shrinks to the screen", kScale2, {0, 0, 1200, 800},
                                 {0, 0, 800, 500}},
                      WindowCase{"scale 1.5: a sheet wider than the screen", kScale15, {80, 40, 1200, 560},
                                 {0, 40, 1067, 560}},
                      WindowCase{"a panel's top bar above the screen", {0, 30, 1600, 970}, {200, 0, 400, 300},
                                 {200, 30, 400, 300}}));

// The glue on the real (offscreen) screen.
class WindowPlacementOnScreen : public ::testing::Test {
protected:
    // Runs before every test of this fixture, so repeated calls have to be harmless.
    void SetUp() override { platform::WindowPlacement::install(); }
    QRect available() const { return QGuiApplication::primaryScreen()->availableGeometry(); }
};

TEST_F(WindowPlacementOnScreen, APopoverAtTheBottomRightCornerOpensAboveAndLeftOfItsAnchor)
{
    QWidget anchor;
    // Leaves about 10 pixels below and to the right of the anchor, far too few for a popover 198
    // high, so it has to open above.
    anchor.setGeometry(QRect(available().bottomRight() - QPoint(60, 40), QSize(50, 30)));
    anchor.show();
    QWidget popover(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    popover.setFixedSize(320, 198);
    platform::WindowPlacement::popUp(&popover, &anchor, anchor.rect(), Side::Below);
    EXPECT_TRUE(available().contains(popover.frameGeometry())) << "popover at " << popover.x() << "," << popover.y();
    // QRect::bottom() is the last row inside the rectangle, so a popover sitting flush on the
    // anchor ends one pixel above the anchor's top.
    EXPECT_LE(popover.geometry().bottom(), anchor.geometry().top());
}

TEST_F(WindowPlacementOnScreen, AWindowLargerThanTheScreenEvenAtItsMinimumIsShownWithinIt)
{
    QWidget window;
    // Qt holds a widget to its minimum size, so shrinking the window to the screen means that the
    // minimum has to give way as well.
    window.setMinimumSize(available().size() + QSize(200, 100));
    window.resize(available().size() + QSize(400, 300));
    window.show();
    EXPECT_TRUE(available().contains(window.frameGeometry()));
}

TEST_F(WindowPlacementOnScreen, AWindowReopensWhereItWasClosedAndASheetOverItsParent)
{
    const QPoint where = available().topLeft() + QPoint(130, 90);
    {
        QWidget window;
        // The two windows are separate objects and share only this name and their size, so the
        // name is what ties the second to the remembered place.
        window.setObjectName(QStringLiteral("placedTool"));
        window.resize(300, 200);
        window.show();
        // Moved after the show, as a user would do it, so that the place set by showing does not
        // overwrite it; hiding then counts as the close.
        window.move(where);
        window.hide();
    }
    QWidget again;
    again.setObjectName(QStringLiteral("placedTool"));
    again.resize(300, 200);
    again.show();
    EXPECT_EQ(again.pos(), where);

    QWidget sheet(&again, Qt::Dialog);
    sheet.setWindowModality(Qt::WindowModal);
    sheet.resize(100, 60);
    sheet.show();
    // A sheet goes by its parent and not by a remembered place: the centres have to match.
    EXPECT_EQ(sheet.frameGeometry().center(), again.frameGeometry().center());
}

// The window system may hand the focus to a sheet after it was hidden again (opened and closed
// before it was mapped); the keys then go back to the window under it.
TEST_F(WindowPlacementOnScreen, ASheetHiddenBeforeItTookTheFocusLeavesTheKeysToItsParent)
{
    QWidget window;
    window.resize(300, 200);
    window.show();
    window.activateWindow();
    // The parent has to be truly active first, or the final check could not tell focus handed back
    // from focus that never arrived.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    QDialog sheet(&window, Qt::Sheet);
    sheet.setWindowModality(Qt::WindowModal);
    sheet.open();
    // Hidden with no turn of the event loop after open(), so the window system has had no chance
    // to activate it.
    sheet.hide();
    // Plays the late focus event by making the hidden sheet the active window.
    QApplication::setActiveWindow(&sheet);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }))
        << "active: " << (QApplication::activeWindow() ? "a hidden window" : "none");
}

// The remembered places and the screens belong to the main thread.
TEST(WindowPlacementDeathTest, RefusesACallFromAnotherThread)
{
#ifdef QT_NO_DEBUG
    // The refusal is an assertion, which QT_NO_DEBUG compiles out, so there would be no death to
    // observe.
    GTEST_SKIP() << "a build without assertions";
#endif
    // This style starts the test program afresh for the child process instead of only forking,
    // which matters when threads are about.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QWidget window;
    // The thread is started inside the child. The text is matched against what the child prints as
    // it dies, so a crash for some other reason does not pass.
    EXPECT_DEATH(std::thread([&window] { platform::WindowPlacement::availableGeometry(&window); }).join(),
                 "isMainThread");
    EXPECT_DEATH(std::thread([] { platform::WindowPlacement::install(); }).join(), "isMainThread");
}

} // namespace

/*
 * Tests the slider views' mapping between values and positions, what they decide to draw, and
 * their mouse handling. Most tests share one geometry: a 220 point wide slider with insets of 10
 * leaves a 200 point track, so over the default range of 1000 one point is worth 5 units. QTest
 * clicks and mouse events use Qt's downward y, while the handle rectangles and the points given to
 * pressAt count y upwards. Delegate calls are recorded as text, so a test compares their order and
 * values in one list.
 */
#include "DQUIKit/BaseSliderView.h"
#include "DQUIKit/ProgressSliderView.h"
#include "DQUIKit/SliderViewDelegate.h"
#include "DQUIKit/SplitSliderView.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>

#include <cmath>

namespace {

class RecordingSliderDelegate : public SliderViewDelegate {
public:
    void sliderViewBeginDragAt(BaseSliderView*, double value) override { events << QStringLiteral("begin %1").arg(value); }
    void sliderViewDidChangeValue(BaseSliderView*, double value) override { events << QStringLiteral("change %1").arg(value); }
    void sliderViewEndDragAt(BaseSliderView*, double value) override { events << QStringLiteral("end %1").arg(value); }
    // A bool is formatted as a number, so "clip begin 1" means the left handle and "clip begin 0"
    // the right one.
    void splitSliderViewBeginDragClipBLeftClip(SplitSliderView*, bool left) override { events << QStringLiteral("clip begin %1").arg(left); }
    void splitSliderViewDragClipToBLeftClip(SplitSliderView*, bool left) override { events << QStringLiteral("clip drag %1").arg(left); }
    void splitSliderViewEndDragClipBLeftClip(SplitSliderView*, bool left) override { events << QStringLiteral("clip end %1").arg(left); }
    QStringList events;
};

// A 220 x 30 slider: the track runs from x 10 to 210 and from y 13.5 to 16.5.
template <class Slider>
struct SliderFixture {
    Slider slider;
    RecordingSliderDelegate delegate;
    SliderFixture()
    {
        slider.resize(220, 30);
        slider.setDelegate(&delegate);
    }
};

TEST(BaseSliderViewTest, StartsWithTheDocumentedValues)
{
    BaseSliderView slider;
    EXPECT_EQ(slider.dMinValue(), 0);
    EXPECT_EQ(slider.dLength(), 1000);
    EXPECT_EQ(slider.dCurValue(), 0);
    EXPECT_EQ(slider.itemSelection().dStart, 0);
    // Before a selection is set its length is -1, which keeps that state apart from a selection of
    // length 0.
    EXPECT_EQ(slider.itemSelection().dLength, -1);
    EXPECT_EQ(slider.sliderXOffset(), 10);
    EXPECT_EQ(slider.knobYOffset(), 7);
    EXPECT_EQ(slider.curRecSliderState(), 0);
    EXPECT_EQ(slider.delegate(), nullptr);
}

struct MappingCase {
    double input;
    double expected;
};

class SliderXToValueTest : public ::testing::TestWithParam<MappingCase> {};
TEST_P(SliderXToValueTest, ClampsToTheTrack)
{
    SliderFixture<BaseSliderView> f;
    EXPECT_DOUBLE_EQ(f.slider.curProgressWithXValue(GetParam().input), GetParam().expected);
}
// x 60 is 50 points into the 200 point track, a quarter, so it gives 250. x 0 and x 300 lie
// outside the track from 10 to 210 and give the ends of the range.
INSTANTIATE_TEST_SUITE_P(Mapping, SliderXToValueTest,
                         ::testing::Values(MappingCase{110, 500}, MappingCase{0, 0}, MappingCase{300, 1000},
                                           MappingCase{10, 0}, MappingCase{60, 250}));

class SliderValueToXTest : public ::testing::TestWithParam<MappingCase> {};
TEST_P(SliderValueToXTest, ClampsToTheRange)
{
    SliderFixture<BaseSliderView> f;
    EXPECT_DOUBLE_EQ(f.slider.curXValueWithProgress(GetParam().input), GetParam().expected);
}
// The inverse mapping: 500 is half the range, so x is 10 + 100. Values outside the range stop at
// the track's ends, 10 and 210.
INSTANTIATE_TEST_SUITE_P(Mapping, SliderValueToXTest,
                         ::testing::Values(MappingCase{-5, 10}, MappingCase{2000, 210}, MappingCase{500, 110}));

TEST(BaseSliderViewTest, ARangeOrTrackOfNoWidthMapsToTheMinimum)
{
    BaseSliderView slider;
    // A minimum other than 0 lets the checks below tell "falls back to the minimum" from "happens
    // to be zero".
    slider.setDMinValue(7);
    slider.resize(220, 30);
    // With no length there is nothing to divide by, so any value maps to the left inset and any x
    // to the minimum.
    slider.setDLength(0);
    EXPECT_EQ(slider.curXValueWithProgress(50), 10);
    EXPECT_EQ(slider.curProgressWithXValue(150), 7);

    slider.setDLength(100);
    slider.resize(15, 30); // narrower than both insets
    // The track would be 15 - 20 = -5 points wide. The result must still be a finite number, here
    // the minimum.
    const double value = slider.curProgressWithXValue(12);
    EXPECT_TRUE(std::isfinite(value));
    EXPECT_EQ(value, 7);
}

TEST(BaseSliderViewTest, NothingButTheTrackIsDrawnWithAZeroRange)
{
    SliderFixture<BaseSliderView> f;
    f.slider.setDLength(0);
    // A selection is set on purpose, so that the zero range is the one thing that keeps it from
    // being drawn.
    f.slider.setSelection(0, 10);
    EXPECT_TRUE(f.slider.rcKnob().isEmpty());
    EXPECT_FALSE(f.slider.selectionRect().has_value());
    QImage image(f.slider.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    f.slider.render(&image);
    const QColor green = QColor::fromRgbF(0.118f, 0.663f, 0.337f);
    // Row 15 runs through the middle of the track, which spans 13.5 to 16.5, so green anywhere
    // along it would be caught.
    for (int x = 0; x < image.width(); ++x)
        EXPECT_NE(image.pixelColor(x, 15).rgb(), green.rgb()) << x;
}

TEST(BaseSliderViewTest, ASelectionOfExactlyAThousandthIsNotDrawn)
{
    SliderFixture<BaseSliderView> f;
    // The limit is exclusive: a length of 0.001 gives no rectangle, while 0.0011 does.
    f.slider.setSelection(0, 0.001);
    EXPECT_FALSE(f.slider.selectionRect().has_value());
    f.slider.setSelection(0, 0.0011);
    EXPECT_TRUE(f.slider.selectionRect().has_value());
}

struct PressCase {
    const char* name;
    double qtY; // where the press lands, in Qt coordinates
    bool drags;
};

class SliderPressTest : public ::testing::TestWithParam<PressCase> {};
TEST_P(SliderPressTest, OnlyPressesNearTheTrackStartADrag)
{
    SliderFixture<ProgressSliderView> f;
    f.slider.show();
    // The cast drops the half: 9.5 becomes 9 and 20.5 becomes 20, both inside the zone from 8.5 to
    // 21.5, while 7.5 and 22.5 become 7 and 22, both outside. x 110 is the middle of the track,
    // hence the value 500.
    const QPoint at(110, int(GetParam().qtY));
    QTest::mousePress(&f.slider, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(&f.slider, Qt::LeftButton, Qt::NoModifier, at);
    // The press moves the value from 0 to 500, yet it is announced by "begin" alone; a press and
    // release without a move sends no "change".
    if (GetParam().drags)
        EXPECT_EQ(f.delegate.events, (QStringList{QStringLiteral("begin 500"), QStringLiteral("end 500")}));
    else
        EXPECT_TRUE(f.delegate.events.isEmpty());
    EXPECT_EQ(f.slider.dCurValue(), GetParam().drags ? 500 : 0);
}
// The track's top edge is at Qt y 13.5; 5 points of slack above it end at 8.5.
INSTANTIATE_TEST_SUITE_P(Zone, SliderPressTest,
                         ::testing::Values(PressCase{"OnTheTrack", 15, true}, PressCase{"FourPointsAbove", 9.5, true},
                                           PressCase{"SixPointsAbove", 7.5, false}, PressCase{"FourPointsBelow", 20.5, true},
                                           PressCase{"SixPointsBelow", 22.5, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProgressSliderViewTest, DraggingPastTheEndsClampsTheValue)
{
    SliderFixture<ProgressSliderView> f;
    f.slider.show();
    QTest::mousePress(&f.slider, Qt::LeftButton, Qt::NoModifier, QPoint(110, 15));
    // Built by hand to reach x 400, outside the widget, with the left button held. A move has no
    // button of its own, so NoButton goes in the first button argument and LeftButton in the set
    // of pressed ones.
    QMouseEvent right(QEvent::MouseMove, QPointF(400, 15), f.slider.mapToGlobal(QPointF(400, 15)), Qt::NoButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&f.slider, &right);
    EXPECT_EQ(f.slider.dCurValue(), 1000);
    // In this slider the selection is the played part, so its length follows the value.
    EXPECT_EQ(f.slider.itemSelection().dLength, 1000);
    QMouseEvent left(QEvent::MouseMove, QPointF(-50, 15), f.slider.mapToGlobal(QPointF(-50, 15)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&f.slider, &left);
    QTest::mouseRelease(&f.slider, Qt::LeftButton, Qt::NoModifier, QPoint(-50, 15));
    // The release adds no further "change"; "end" carries the value the last move left, clamped to
    // 0.
    EXPECT_EQ(f.delegate.events, (QStringList{QStringLiteral("begin 500"), QStringLiteral("change 1000"),
                                              QStringLiteral("change 0"), QStringLiteral("end 0")}));
}

TEST(ProgressSliderViewTest, ThePlayedPartFollowsTheValueAndSetsNoDelegateMessage)
{
    SliderFixture<ProgressSliderView> f;
    f.slider.setDLength(120);
    f.slider.setDCurValue(30);
    ASSERT_TRUE(f.slider.selectionRect().has_value());
    // 30 of 120 is a quarter of the 200 point track, so the played part is 50 wide and ends at x
    // 60.
    EXPECT_EQ(*f.slider.selectionRect(), QRectF(10, 13.5, 50, 3));
    // The knob starts 3 points before the value's x of 60 and is 12 wide, so it is not centred on
    // the value across; down the slider it is centred on 15.
    EXPECT_EQ(f.slider.rcKnob(), QRectF(57, 9, 12, 12));
    EXPECT_TRUE(f.delegate.events.isEmpty());
    // Setting the value directly is silent, whereas seekToValue reports the change to the
    // delegate.
    f.slider.seekToValue(60);
    EXPECT_EQ(f.delegate.events, QStringList{QStringLiteral("change 60")});
}

TEST(ProgressSliderViewTest, ADisabledSliderIgnoresPresses)
{
    SliderFixture<ProgressSliderView> f;
    f.slider.setEnabled(false);
    // Called directly because Qt does not deliver mouse events to a disabled widget, so a
    // simulated click would never reach the slider's own check.
    f.slider.mouseDownAt(QPointF(110, 15));
    EXPECT_FALSE(f.slider.isDraggingKnob());
    EXPECT_EQ(f.slider.dCurValue(), 0);
}

// y-up point on a handle of a 220 x 30 split slider: the handles sit on the track's top.
QPointF handlePoint(const QRectF& handle)
{
    return handle.center();
}

TEST(SplitSliderViewTest, TheSelectionStartsAsTheWholeRangeAndTheHandlesSitOnTheTrack)
{
    SliderFixture<SplitSliderView> f;
    EXPECT_EQ(f.slider.selectionItem().dStart, 0);
    EXPECT_EQ(f.slider.selectionItem().dLength, 1000);
    const QRectF left = f.slider.rcClipLeft();
    // The left handle ends where the track begins and the right one starts where it ends, so the
    // selection lies between their inner edges. Dragging is measured from those edges.
    EXPECT_EQ(left.x() + left.width(), 10);
    EXPECT_EQ(left.y(), 16.5);
    EXPECT_EQ(f.slider.rcClipRight().x(), 210);
    // The knob keeps a position for the current value even though this slider does not draw it.
    EXPECT_FALSE(f.slider.rcKnob().isEmpty());
    EXPECT_FALSE(f.slider.shouldDrawKnob());
}

struct ClipCase {
    const char* name;
    bool leftClip;
    double toValue;
    double start;
    double length;
};

class SplitSliderClipTest : public ::testing::TestWithParam<ClipCase> {};
TEST_P(SplitSliderClipTest, TheSelectionKeepsFiveUnits)
{
    const ClipCase& c = GetParam();
    SliderFixture<SplitSliderView> f;
    // The selection runs from 100 to 400; the handle that is not dragged must keep its end.
    f.slider.setSelection(100, 300);
    const QRectF handle = c.leftClip ? f.slider.rcClipLeft() : f.slider.rcClipRight();
    const QPointF grab = handlePoint(handle);
    f.slider.pressAt(grab);
    // Move the handle's reference edge to the target value's x.
    const double edge = c.leftClip ? handle.x() + handle.width() : handle.x();
    // The handle is grabbed at its centre, so the pointer moves by the distance its edge has to
    // travel. For LeftInside the edge goes from x 30 (value 100) to x 50 (value 200), a dx of 20.
    const double dx = f.slider.curXValueWithProgress(c.toValue) - edge;
    f.slider.dragTo(grab + QPointF(dx, 0));
    f.slider.releaseAt(grab + QPointF(dx, 0));
    // Compared with a tolerance because the value has gone to an x position and back in floating
    // point.
    EXPECT_NEAR(f.slider.selectionItem().dStart, c.start, 1e-9);
    EXPECT_NEAR(f.slider.selectionItem().dLength, c.length, 1e-9);
    const int left = c.leftClip ? 1 : 0;
    EXPECT_EQ(f.delegate.events, (QStringList{QStringLiteral("clip begin %1").arg(left),
                                              QStringLiteral("clip drag %1").arg(left),
                                              QStringLiteral("clip end %1").arg(left)}));
}
// Dragging left to 450 passes the end at 400, so the start stops at 395. Dragging right to 50
// passes the start at 100, so the length stops at 5. The inside cases land exactly on their
// target.
INSTANTIATE_TEST_SUITE_P(Clips, SplitSliderClipTest,
                         ::testing::Values(ClipCase{"LeftPastTheEnd", true, 450, 395, 5},
                                           ClipCase{"LeftInside", true, 200, 200, 200},
                                           ClipCase{"RightBeforeTheStart", false, 50, 100, 5},
                                           ClipCase{"RightInside", false, 300, 100, 200}),
                         [](const auto& info) { return std::string(info.param.name); });

struct SplitCase {
    double current;
    bool canSplit;
};
class SplitSliderCanSplitTest : public ::testing::TestWithParam<SplitCase> {};
TEST_P(SplitSliderCanSplitTest, NeedsMoreThanTwoUnitsInsideAtBothEnds)
{
    SplitSliderView slider;
    slider.setSelection(100, 300);
    slider.setDCurValue(GetParam().current);
    EXPECT_EQ(slider.canBeSplited(), GetParam().canSplit);
}
// The selection runs from 100 to 400. At 102 and 398 exactly 2 units remain on one side, which is
// not enough; at 103 and 397 there are 3.
INSTANTIATE_TEST_SUITE_P(Margins, SplitSliderCanSplitTest,
                         ::testing::Values(SplitCase{102, false}, SplitCase{103, true}, SplitCase{397, true},
                                           SplitCase{398, false}));

TEST(SplitSliderViewTest, SplittingAtTheCurrentValueCutsTheRange)
{
    SplitSliderView slider;
    slider.setSelection(100, 300);
    slider.setDCurValue(250);
    slider.splitAtCurPoint();
    // The cut at 250 lies 150 units after the selection's start at 100, and that length becomes
    // both the range and the selection. The current value goes back to 0.
    EXPECT_EQ(slider.dLength(), 150);
    EXPECT_EQ(slider.selectionItem().dLength, 150);
    EXPECT_EQ(slider.dCurValue(), 0);

    slider.setDCurValue(600);
    slider.splitAtCurPoint();
    EXPECT_EQ(slider.dLength(), 150) << "a value outside the selection splits nothing";
}

} // namespace

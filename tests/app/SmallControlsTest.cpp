/*
 * Exercises six small widgets without a main window: a path control, a button's corner path, a
 * styled view, a mouse tracking view, an eliding label and the save-all tip. Most cases set a
 * widget up, act on it and read its state back, while the styled view is painted into an image and
 * judged by its pixels. Where a widget reports to a delegate, a local struct counts the calls. The
 * save-all case depends on a stored user default, so it clears that before it runs.
 */
#include "app/controls/DQElidingLabel.h"
#include "app/controls/DQMouseTrackingView.h"
#include "app/controls/DQMyStyledButton.h"
#include "app/controls/DQPathControl.h"
#include "app/controls/QLStyledView.h"
#include "app/controls/DQSaveAllTip.h"
#include "platform/core/UserDefaults.h"
#include "tests/common/ScriptedPrompter.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QEnterEvent>
#include <QHelpEvent>
#include <QImage>
#include <QMenu>
#include <QTest>
#include <QToolTip>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

QStringList titlesOf(const QList<DQPathMenuEntry>& entries)
{
    QStringList titles;
    for (const DQPathMenuEntry& entry : entries)
        titles << entry.title;
    return titles;
}

TEST(DQPathControlTest, MenuListsTheComponentAndEveryFolderAboveIt)
{
    const QList<DQPathMenuEntry> entries = DQPathControl::menuEntriesForPath(QStringLiteral("/Users/ann/Music/a.mp3"));
    EXPECT_EQ(titlesOf(entries), (QStringList{u"a.mp3"_s, u"Music"_s, u"ann"_s, u"Users"_s, u"/"_s}));
    // An entry's path is cut after its own title, so index 1 holds the folder that contains the
    // file.
    EXPECT_EQ(entries.at(1).path, QStringLiteral("/Users/ann/Music"));
    EXPECT_EQ(entries.last().path, QStringLiteral("/"));
}

TEST(DQPathControlTest, ComponentMenusFollowTheURL)
{
    DQPathControl control;
    EXPECT_TRUE(control.shouldPopMenu());
    control.setURL(QUrl::fromLocalFile(QStringLiteral("/Users/ann/Music/a.mp3")));
    EXPECT_EQ(control.componentTitles(), (QStringList{u"/"_s, u"Users"_s, u"ann"_s, u"Music"_s, u"a.mp3"_s}));
    // Components count from the root: "/" is 0, "Users" 1, "ann" 2 and "Music" 3. The caller owns
    // the returned menu, hence the unique_ptr.
    std::unique_ptr<QMenu> folder(control.menuForComponent(3));
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->title(), QStringLiteral("PathMenu"));
    QStringList titles;
    for (QAction* action : folder->actions())
        titles << action->text();
    EXPECT_EQ(titles, (QStringList{u"Music"_s, u"ann"_s, u"Users"_s, u"/"_s}));
    // Five components have the indexes 0 to 4, so 5 is the first one past the end.
    EXPECT_EQ(control.menuForComponent(5), nullptr) << "no component there";
    control.setURL(QUrl());
    EXPECT_TRUE(control.componentTitles().isEmpty());
}

TEST(DQMyStyledButtonTest, OnlyTheOriginCornerIsRounded)
{
    // In a 100 by 30 rectangle with radius 10 the outline starts at the bottom left, rises to (0,
    // 10), bends around (0, 0) to (10, 0) and then runs straight through the other corners back to
    // its start.
    const QPainterPath path = DQMyStyledButton::cornerPathWithBtn(QRectF(0, 0, 100, 30), 10);
    ASSERT_EQ(path.elementCount(), 8); // move, line, curve (three elements), three lines
    EXPECT_EQ(QPointF(path.elementAt(0)), QPointF(0, 30));
    EXPECT_EQ(QPointF(path.elementAt(1)), QPointF(0, 10));
    EXPECT_TRUE(path.elementAt(2).type == QPainterPath::CurveToElement);
    EXPECT_EQ(QPointF(path.elementAt(2)), QPointF(0, 0));
    EXPECT_EQ(QPointF(path.elementAt(4)), QPointF(10, 0));
    EXPECT_EQ(QPointF(path.elementAt(5)), QPointF(100, 0));
    EXPECT_EQ(QPointF(path.elementAt(6)), QPointF(100, 30));
    EXPECT_EQ(QPointF(path.elementAt(7)), QPointF(0, 30));
}

// Passing DrawChildren without DrawWindowBackground keeps Qt from filling in the palette's
// background, so the alpha values measured later come from the view's own painting on a
// transparent image.
QImage render(QLStyledView& view)
{
    QImage image(view.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

struct BorderCase {
    qint32 type;
    bool top;
    bool bottom;
};

class QLStyledViewBorderTest : public ::testing::TestWithParam<BorderCase> {};

TEST_P(QLStyledViewBorderTest, DrawsTheChosenEdges)
{
    QLStyledView view;
    view.resize(40, 20);
    view.setBorderType(GetParam().type);
    const QImage image = render(view);
    // The centre of a 40 by 20 view lies away from both edges and shows the background alone: 9 %
    // of 255 is about 23.
    const QColor middle = image.pixelColor(20, 10);
    EXPECT_NEAR(middle.alpha(), 23, 2) << "black at 9 % without a colour";
    // The threshold of 60 lies well above the background's 23, so a row passes it only where an
    // edge is painted on top. Row 19 is the last of the 20.
    EXPECT_EQ(image.pixelColor(20, 0).alpha() > 60, GetParam().top);
    EXPECT_EQ(image.pixelColor(20, 19).alpha() > 60, GetParam().bottom);
}

// Type 5 draws both edges. Read as bits, with 1 for the top and 2 for the bottom, it would give
// the top alone, so the type must not be treated as a mask.
INSTANTIATE_TEST_SUITE_P(Types, QLStyledViewBorderTest,
                         ::testing::Values(BorderCase{0, false, false}, BorderCase{1, true, false}, BorderCase{2, false, true},
                                           BorderCase{3, true, true}, BorderCase{5, true, true}));

TEST(QLStyledViewTest, SwallowsClicksAndTellsItsDelegate)
{
    // Qt hands a mouse press that a child ignores on to its parent, so this counter shows whether
    // the view kept the click.
    struct Parent : QWidget {
        int presses = 0;
        void mousePressEvent(QMouseEvent*) override { ++presses; }
    } parent;
    struct Delegate : QLStyledViewDelegate {
        int calls = 0;
        void styledViewDidLayoutSubViews(QLStyledView*) override { ++calls; }
    } delegate;
    parent.resize(100, 100);
    auto* view = new QLStyledView(&parent);
    view->setLayoutDelegate(&delegate);
    view->setGeometry(10, 10, 50, 50);
    parent.show();
    // Showing and resizing may lay the view out more than once, so the exact count is left open.
    EXPECT_GE(delegate.calls, 1);
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(parent.presses, 0);
    // The point (90, 90) is outside the view, which ends at 59, and proves that the parent does
    // count a press of its own.
    QTest::mouseClick(&parent, Qt::LeftButton, {}, QPoint(90, 90));
    EXPECT_EQ(parent.presses, 1);
    view->setBackGroundColor(QColor(Qt::red));
    EXPECT_EQ(render(*view).pixelColor(25, 25), QColor(Qt::red));
}

TEST(DQMouseTrackingViewTest, ForwardsEnterAndLeave)
{
    struct Delegate : DQMouseTrackingViewDelegate {
        int entered = 0;
        int exited = 0;
        void mouseEntered(QEnterEvent*) override { ++entered; }
        void mouseExited(QEvent*) override { ++exited; }
    } delegate;
    DQMouseTrackingView view;
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QEvent leave(QEvent::Leave);
    // Sent before a delegate is set, this event has to pass without a crash and must not show up
    // in the counts below.
    QApplication::sendEvent(&view, &enter);
    view.setDelegate(&delegate);
    QApplication::sendEvent(&view, &enter);
    QApplication::sendEvent(&view, &leave);
    EXPECT_EQ(delegate.entered, 1);
    EXPECT_EQ(delegate.exited, 1);
}

TEST(DQElidingLabelTest, ANarrowCaptionIsCutWithAnEllipsisAndTellsTheWholeTextAsItsTip)
{
    const QString caption = QStringLiteral("Beats Per Minute(BPM):");
    DQElidingLabel label(caption);
    label.resize(label.sizeHint());
    EXPECT_FALSE(label.isElided());
    EXPECT_LT(label.minimumSizeHint().width(), label.sizeHint().width()) << "a layout may narrow it";
    // Room for "Beats Per" is less than the whole caption needs, so the label has to cut it.
    label.resize(label.fontMetrics().horizontalAdvance(QStringLiteral("Beats Per")), label.height());
    EXPECT_TRUE(label.isElided());
    EXPECT_EQ(label.text(), caption);
    label.show();
    QHelpEvent tip(QEvent::ToolTip, QPoint(2, 2), label.mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(&label, &tip);
    EXPECT_EQ(QToolTip::text(), caption);
    // The tool tip is shared by the whole application and would otherwise stay up for later tests.
    QToolTip::hideText();
}

TEST(DQSaveAllTipTest, ShowsUntilTheUserTicksDoNotShow)
{
    // A tick stored by an earlier run would suppress the prompt from the first call on.
    platform::UserDefaults::standard().removeObject(QStringLiteral("bShowSaveAllTip"));
    testsupport::ScriptedPrompter prompter;
    // The first answer leaves the box clear, so the second call asks again; the second answer
    // ticks it, so the third call stays silent. Three calls therefore make two prompts.
    prompter.answers = {DQPromptAnswer{0, false}, DQPromptAnswer{0, true}};
    for (int i = 0; i < 3; ++i)
        DQSaveAllTip::promptForSaveAllCheckboxClick();
    ASSERT_EQ(prompter.asked.size(), 2);
    EXPECT_EQ(prompter.asked[0].message, QStringLiteral("Important!")) << "the alert's text, not its title bar";
    EXPECT_TRUE(prompter.asked[0].title.isEmpty());
    EXPECT_TRUE(prompter.asked[0].informative.startsWith(QStringLiteral("If you want to apply tag(s) to all files")));
    EXPECT_EQ(DQPrompter::bodyText(prompter.asked[0]), QStringLiteral("Important!"));
    EXPECT_EQ(DQPrompter::detailText(prompter.asked[0]), prompter.asked[0].informative);
    EXPECT_EQ(prompter.asked[0].checkboxTitle, QStringLiteral("Do not show next time"));
    EXPECT_EQ(prompter.asked[0].buttons, QStringList{QStringLiteral("OK")});
}

} // namespace

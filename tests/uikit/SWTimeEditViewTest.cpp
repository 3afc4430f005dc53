/*
 * Tests the editor that shows a number of seconds as hours, minutes and seconds in three line
 * edits. Leaving a field or pressing Return ends an edit: the editor asks its delegate whether the
 * total is valid, then reports it if something was typed, or warns and restores the old value if
 * it was refused. The tests start from 3725 seconds and move real keyboard focus, so the fixture
 * needs an active window before any of them runs.
 */
#include "DQUIKit/SWTimeEditView.h"
#include "DQUIKit/SWTimeEditViewDelegate.h"
#include "UIKitTestSupport.h"
#include "tests/common/ScriptedPrompter.h"
#include "tests/common/TestSupport.h"
#include "platform/core/DQLocalizedString.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

namespace {

class RecordingTimeDelegate : public SWTimeEditViewDelegate {
public:
    bool swTimeEditViewIsValid(SWTimeEditView*, double seconds) override
    {
        asked << seconds;
        return seconds <= limit;
    }
    void swTimeEditViewDidChangeValue(SWTimeEditView*, double seconds) override { changes << seconds; }
    // High enough to accept the totals entered here; a test lowers it to force a rejection.
    double limit = 1e9;
    QList<double> asked;
    QList<double> changes;
};

class SWTimeEditViewTest : public ::testing::Test {
protected:
    // The delegate and the prompter are declared before the window, so they are destroyed after it
    // and after the editor it owns.
    RecordingTimeDelegate delegate;
    testsupport::ScriptedPrompter prompter;
    QWidget window;
    SWTimeEditView* editor = new SWTimeEditView(&window);
    // Gives the focus somewhere to go outside the editor, which ends an edit in its last field.
    QLineEdit* after = new QLineEdit(&window);

    void SetUp() override
    {
        window.resize(300, 60);
        editor->setGeometry(0, 0, 130, 24);
        after->setGeometry(150, 0, 100, 24);
        editor->setDelegate(&delegate);
        // 3725 is 1 x 3600 + 2 x 60 + 5, shown as 01, 02 and 05.
        editor->flushWithSeconds(3725);
        window.show();
        window.activateWindow();
        // Without an active window setFocus would deliver no focus events, and edits would never
        // end.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    QStringList shown() const
    {
        return {editor->lblHour()->text(), editor->lblMinite()->text(), editor->lblSecond()->text()};
    }

    void focus(QWidget* widget)
    {
        widget->setFocus(Qt::TabFocusReason);
        testsupport::spinFor(10);
    }
};

TEST_F(SWTimeEditViewTest, FieldsAreLaidOutWithTenPointMarginsAndGaps)
{
    // Across, 10 + 30 + 10 puts the second field at 50 and the third at 90; that one ends at 120,
    // leaving 10 of the 130 points. Down, 2 + 20 + 2 fills the height of 24.
    EXPECT_EQ(editor->lblHour()->geometry(), QRect(10, 2, 30, 20));
    EXPECT_EQ(editor->lblMinite()->geometry(), QRect(50, 2, 30, 20));
    EXPECT_EQ(editor->lblSecond()->geometry(), QRect(90, 2, 30, 20));
}

struct FlushCase {
    double seconds;
    const char* hours;
    const char* minutes;
    const char* secs;
};
class SWTimeEditFlushTest : public SWTimeEditViewTest, public ::testing::WithParamInterface<FlushCase> {};
TEST_P(SWTimeEditFlushTest, ShowsEachPartWithTwoDigits)
{
    editor->flushWithSeconds(GetParam().seconds);
    EXPECT_EQ(shown(),
              (QStringList{QString::fromUtf8(GetParam().hours), QString::fromUtf8(GetParam().minutes),
                           QString::fromUtf8(GetParam().secs)}));
}
// Hours do not wrap at a day: 90061 is 25 x 3600 + 60 + 1. A fraction is cut off, not rounded, so
// 59.9 shows 59.
INSTANTIATE_TEST_SUITE_P(Values, SWTimeEditFlushTest,
                         ::testing::Values(FlushCase{3725, "01", "02", "05"}, FlushCase{90061, "25", "01", "01"},
                                           FlushCase{59.9, "00", "00", "59"}, FlushCase{0, "00", "00", "00"}));

struct SecondsCase {
    const char* hours;
    const char* minutes;
    const char* secs;
    double expected;
};
class SWTimeEditSecondsTest : public SWTimeEditViewTest, public ::testing::WithParamInterface<SecondsCase> {};
TEST_P(SWTimeEditSecondsTest, ReadsEachFieldAsTheNumberItStartsWith)
{
    editor->lblHour()->setText(QString::fromUtf8(GetParam().hours));
    editor->lblMinite()->setText(QString::fromUtf8(GetParam().minutes));
    editor->lblSecond()->setText(QString::fromUtf8(GetParam().secs));
    EXPECT_DOUBLE_EQ(editor->secondsValue(), GetParam().expected);
}
// Minutes above 59 count in full: 3600 + 75 x 60 + 5 is 8105. Text with no leading number counts
// as 0, and "1.5" minutes give 90. Leading spaces are skipped and reading stops at the first
// foreign character, so "3s" is 3 and "1:30" is 1 hour.
INSTANTIATE_TEST_SUITE_P(Texts, SWTimeEditSecondsTest,
                         ::testing::Values(SecondsCase{"1", "75", "5", 8105}, SecondsCase{"x", "1.5", "", 90},
                                           SecondsCase{" 2", "0", "3s", 7203}, SecondsCase{"1:30", "", "", 3600}));

TEST_F(SWTimeEditViewTest, TabbingThroughWithoutTypingSendsNoChange)
{
    focus(editor->lblHour());
    focus(editor->lblMinite());
    focus(editor->lblSecond());
    focus(after);
    EXPECT_TRUE(delegate.changes.isEmpty());
    // Validation runs each time a field is left, three times here, even though nothing was typed
    // and no change is reported.
    EXPECT_EQ(delegate.asked, (QList<double>{3725, 3725, 3725}));
    EXPECT_TRUE(prompter.asked.isEmpty());
}

TEST_F(SWTimeEditViewTest, AnAcceptedEditIsReportedOnce)
{
    focus(editor->lblMinite());
    editor->lblMinite()->selectAll();
    QTest::keyClicks(editor->lblMinite(), QStringLiteral("03"));
    focus(after);
    // 3600 + 3 x 60 + 5 is 3785.
    EXPECT_EQ(delegate.changes, QList<double>{3785});
    focus(editor->lblMinite());
    focus(after);
    EXPECT_EQ(delegate.changes, QList<double>{3785}) << "no second report without typing";
}

TEST_F(SWTimeEditViewTest, ReturnEndsTheEditAndTheFieldKeepsTheFocus)
{
    focus(editor->lblSecond());
    editor->lblSecond()->selectAll();
    QTest::keyClicks(editor->lblSecond(), QStringLiteral("10"));
    QTest::keyClick(editor->lblSecond(), Qt::Key_Return);
    // 3600 + 2 x 60 + 10 is 3730, reported while the focus is still in the field.
    EXPECT_EQ(delegate.changes, QList<double>{3730});
    EXPECT_TRUE(editor->lblSecond()->hasFocus());
}

TEST_F(SWTimeEditViewTest, ARejectedValueWarnsAndPutsTheOldValueBack)
{
    delegate.limit = 4000;
    focus(editor->lblMinite());
    editor->lblMinite()->selectAll();
    // 3600 + 99 x 60 + 5 is 9545, above the limit of 4000.
    QTest::keyClicks(editor->lblMinite(), QStringLiteral("99"));
    focus(after);
    testsupport::spinFor(20);
    ASSERT_EQ(prompter.asked.size(), 1);
    // Looked up by the same key as the editor's text, so the check does not depend on the language
    // in use.
    EXPECT_EQ(prompter.asked.first().message, DQLocalizedString(QStringLiteral("WrongTimeInput")));
    EXPECT_EQ(prompter.asked.first().buttons, QStringList{QStringLiteral("OK")});
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("05")}));
    EXPECT_TRUE(editor->lblMinite()->hasFocus()) << "editing does not end";
    EXPECT_TRUE(delegate.changes.isEmpty());
}

TEST_F(SWTimeEditViewTest, AReadOnlyEditorTakesNoEdits)
{
    editor->setEditable(false);
    EXPECT_TRUE(editor->lblHour()->isReadOnly());
    EXPECT_FALSE(editor->lblSecond()->hasFrame());
    focus(editor->lblHour());
    focus(after);
    // Leaving a read-only field does not even ask the delegate.
    EXPECT_TRUE(delegate.asked.isEmpty());
}

} // namespace

/*
 * Checks a progress sheet through its whole cycle: start, progress updates, cancel and end.
 * Starting sets the title and resets the fraction, updating sets the detail line and the bar, and
 * ending clears both and hides the window, possibly some time after the call. Cancelling just
 * posts a notification, so the sheet stays up until the job itself ends it. The last test deletes
 * the parent in mid-job and expects a fresh window on the next start.
 */
#include "DQUIKit/DQLoadingWndCtl.h"
#include "platform/core/NotificationCenter.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

namespace {

// An event filter that remembers whether the watched window was ever activated. It returns false
// so that the event still reaches the window.
struct ActivationSeen : QObject {
    bool active = false;
    bool eventFilter(QObject*, QEvent* event) override
    {
        active = active || event->type() == QEvent::WindowActivate;
        return false;
    }
};

class LoadingWndCtlTest : public ::testing::Test {
protected:
    // Declared before the sheet and so destroyed after it: the sheet goes while its window's
    // parent still exists.
    QWidget parent;
    DQLoadingWndCtl sheet;

    void SetUp() override
    {
        parent.resize(400, 300);
        parent.show();
    }
};

TEST_F(LoadingWndCtlTest, StartShowsTheTitleAndAnEmptyBarAsAWindowModalSheet)
{
    sheet.startLoading(QStringLiteral("Saving"), &parent);
    EXPECT_TRUE(sheet.window()->isVisible());
    EXPECT_EQ(sheet.window()->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet.window()->parentWidget(), &parent);
    EXPECT_EQ(sheet.lblPrgTip()->text(), QStringLiteral("Saving"));
    EXPECT_EQ(sheet.progressValue(), 0.0);
    EXPECT_EQ(sheet.prgSaving()->value(), sheet.prgSaving()->minimum());
}

TEST_F(LoadingWndCtlTest, ProgressSetsTheDetailAndKeepsFractionsOutsideTheRange)
{
    sheet.startLoading(QStringLiteral("Loading"), &parent);
    sheet.updateProgress(0.25, QStringLiteral("Loading \"a.mp3\""));
    EXPECT_EQ(sheet.lblSaveProgress()->text(), QStringLiteral("Loading \"a.mp3\""));
    EXPECT_DOUBLE_EQ(sheet.progressValue(), 0.25);
    // The bar counts in thousandths: 0.25 * 1000 = 250.
    EXPECT_EQ(sheet.prgSaving()->value(), 250);

    // A fraction above 1 is kept as given in progressValue(); the bar alone stops at its maximum.
    sheet.updateProgress(1.7, QStringLiteral("y"));
    EXPECT_DOUBLE_EQ(sheet.progressValue(), 1.7);
    EXPECT_EQ(sheet.prgSaving()->value(), sheet.prgSaving()->maximum());
}

TEST_F(LoadingWndCtlTest, ASecondStartKeepsTheDetailLine)
{
    sheet.startLoading(QStringLiteral("One"), &parent);
    sheet.updateProgress(0.5, QStringLiteral("x"));
    sheet.startLoading(QStringLiteral("Two"), &parent);
    // A new start takes the fraction from 0.5 back to 0 but leaves the detail text, which
    // endLoading() clears.
    EXPECT_EQ(sheet.lblSaveProgress()->text(), QStringLiteral("x"));
    EXPECT_EQ(sheet.progressValue(), 0.0);
}

TEST_F(LoadingWndCtlTest, EndClearsAndHidesAndTheWindowIsReused)
{
    sheet.startLoading(QStringLiteral("One"), &parent);
    QDialog* first = sheet.window();
    sheet.updateProgress(0.5, QStringLiteral("x"));
    sheet.endLoading();
    // Waits because the window may still be visible when endLoading() returns.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !sheet.window()->isVisible(); }));
    EXPECT_EQ(sheet.lblSaveProgress()->text(), QString());
    EXPECT_EQ(sheet.progressValue(), 0.0);

    sheet.startLoading(QStringLiteral("Two"), &parent);
    // The same pointer shows that ending hides the dialog and does not destroy it.
    EXPECT_EQ(sheet.window(), first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(sheet.lblSaveProgress()->text(), QString());
}

// Hidden before the window system had shown and focused it, the sheet could keep the keyboard
// focus from the window under it: it goes once it was active.
TEST_F(LoadingWndCtlTest, AJobEndingBeforeTheSheetWasShownHidesItOnceShown)
{
    // The parent is active first, so the sheet has to gain the activation during the test.
    parent.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&parent));
    ActivationSeen seen;
    sheet.window()->installEventFilter(&seen);
    sheet.startLoading(QStringLiteral("Loading"), &parent);
    sheet.endLoading();
    // No events ran between start and end, so the hide is still pending here.
    EXPECT_TRUE(sheet.window()->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !sheet.window()->isVisible(); }));
    EXPECT_TRUE(seen.active);
}

TEST_F(LoadingWndCtlTest, CancelPostsEachTimeAndLeavesTheSheetUp)
{
    int posts = 0;
    // Starts true and is combined with each note, so a single note with an object or user info
    // turns it false for good.
    bool objectWasNull = true;
    platform::ScopedObserver observer(DQLoadingPrgWndCanceledNotification, nullptr,
                                      [&](const platform::Notification& note) {
                                          ++posts;
                                          objectWasNull = objectWasNull && note.object == nullptr && note.userInfo.isEmpty();
                                      });
    sheet.startLoading(QStringLiteral("Saving"), &parent);
    QTest::mouseClick(sheet.cancelButton(), Qt::LeftButton);
    QTest::mouseClick(sheet.cancelButton(), Qt::LeftButton);
    // Two clicks give two posts: the first cancel neither disables the button nor silences later
    // ones.
    EXPECT_EQ(posts, 2);
    EXPECT_TRUE(objectWasNull);
    EXPECT_TRUE(sheet.window()->isVisible());
}

TEST_F(LoadingWndCtlTest, EscapeAndCloseCountAsCancelWithoutHidingTheSheet)
{
    int posts = 0;
    platform::ScopedObserver observer(DQLoadingPrgWndCanceledNotification, nullptr,
                                      [&](const platform::Notification&) { ++posts; });
    sheet.startLoading(QStringLiteral("Saving"), &parent);
    // A plain QDialog hides on Escape and on close(); here each has to become one cancel post with
    // the window left up.
    QTest::keyClick(sheet.window(), Qt::Key_Escape);
    sheet.window()->close();
    EXPECT_EQ(posts, 2);
    EXPECT_TRUE(sheet.window()->isVisible());
}

TEST(LoadingWndCtlLifetimeTest, ASheetWhoseWindowWasClosedForGoodIsMadeAgain)
{
    DQLoadingWndCtl sheet;
    auto* parent = new QWidget;
    parent->show();
    sheet.startLoading(QStringLiteral("One"), parent);
    // Takes the dialog with it, as a child of the parent. The update and the end that follow have
    // to cope with having no window.
    delete parent;
    sheet.updateProgress(0.5, QStringLiteral("x"));
    sheet.endLoading();
    QWidget other;
    other.show();
    sheet.startLoading(QStringLiteral("Two"), &other);
    EXPECT_TRUE(sheet.window()->isVisible());
    EXPECT_EQ(sheet.lblPrgTip()->text(), QStringLiteral("Two"));
}

} // namespace

/*
 * Checks a status line that shows either status text or a lyric line and lets queued notifications
 * fade in over it. The mode tests switch back and forth and read the inner label directly. The
 * notification tests run the real animations, so they spin the event loop and wait for a state
 * with a time limit. The last case follows how a message is fitted to the width, by wrapping and
 * smaller type, and back again.
 */
#include "app/controls/DQStatusTipsLabel.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QGraphicsOpacityEffect>
#include <QLabel>

using namespace Qt::Literals::StringLiterals;

namespace {

// Call this only for a label that already carries its opacity effect: the cast is unchecked and
// the pointer is used at once.
double opacity(QLabel* label)
{
    return static_cast<QGraphicsOpacityEffect*>(label->graphicsEffect())->opacity();
}

class StatusTipsLabelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        label.resize(400, 24);
        label.show();
    }
    DQStatusTipsLabel label;
};

TEST_F(StatusTipsLabelTest, LyricModeKeepsTheTextOfEachMode)
{
    label.setStringValue(QStringLiteral("S"));
    // Each mode has its own stored text, so the switch hides "S" without losing it.
    label.setLyricMode(true);
    EXPECT_EQ(label.lblTips()->text(), QString()) << "no lyric line saved yet";
    EXPECT_TRUE(label.lblTips()->font().bold());
    EXPECT_EQ(label.lblTips()->font().pointSize(), 15);
    EXPECT_EQ(label.lblTips()->palette().color(QPalette::WindowText), QColor::fromRgbF(0.118f, 0.663f, 0.337f));
    label.setStringValue(QStringLiteral("T"));
    EXPECT_EQ(label.lblTips()->text(), QString()) << "status text is ignored in lyric mode";
    label.setLyricStringValue(QStringLiteral("L"));
    EXPECT_EQ(label.lblTips()->text(), QStringLiteral("L"));
    label.setLyricMode(false);
    EXPECT_EQ(label.lblTips()->text(), QStringLiteral("S"));
    EXPECT_FALSE(label.lblTips()->font().bold());
    // Outside lyric mode a lyric line is neither shown nor stored: the switch below brings back
    // "L", not this text.
    label.setLyricStringValue(QStringLiteral("ignored"));
    EXPECT_EQ(label.lblTips()->text(), QStringLiteral("S"));
    label.setLyricMode(true);
    EXPECT_EQ(label.lblTips()->text(), QStringLiteral("L"));
    label.setLyricMode(true);
    EXPECT_EQ(label.lblTips()->text(), QStringLiteral("L")) << "the same mode again only re-applies the look";
}

TEST_F(StatusTipsLabelTest, EmptyMessageIsIgnored)
{
    label.pushNotification(QString());
    EXPECT_TRUE(label.aryTips().isEmpty());
    EXPECT_FALSE(label.isPresentingAnimation());
    EXPECT_EQ(label.lblNotification(), nullptr);
}

TEST_F(StatusTipsLabelTest, MessagesFollowEachOtherThenTheStatusTextReturns)
{
    label.setStringValue(QStringLiteral("status"));
    label.pushNotification(QStringLiteral("A"));
    label.pushNotification(QStringLiteral("B"));
    EXPECT_TRUE(label.isPresentingAnimation());
    EXPECT_EQ(label.lblNotification()->text(), QStringLiteral("A"));
    // The extra 200 ms let the fade-in finish on a slow machine, so both opacities can be compared
    // with their end values.
    testsupport::spinFor(DQStatusTipsLabel::kFadeInMs + 200);
    EXPECT_DOUBLE_EQ(opacity(label.lblNotification()), 1.0);
    EXPECT_DOUBLE_EQ(opacity(label.lblTips()), 0.0);
    // A message leaves the queue when its turn comes, so while "A" is on display only "B" waits.
    EXPECT_EQ(label.aryTips(), QStringList{u"B"_s});
    // The limits here are upper bounds; the wait ends as soon as the condition holds.
    ASSERT_TRUE(testsupport::spinUntil([&] { return label.lblNotification()->text() == QStringLiteral("B"); }, 5000));
    EXPECT_TRUE(label.isPresentingAnimation());
    ASSERT_TRUE(testsupport::spinUntil([&] { return !label.isPresentingAnimation(); }, 6000));
    // A push while the status text fades back presents at once.
    label.pushNotification(QStringLiteral("C"));
    EXPECT_TRUE(label.isPresentingAnimation());
    EXPECT_EQ(label.lblNotification()->text(), QStringLiteral("C"));
    EXPECT_EQ(label.lblTips()->text(), QStringLiteral("status"));
}

// A message wider than the line goes on two, in smaller type, and is read whole; a short one
// stays on one in the message type.
TEST_F(StatusTipsLabelTest, AMessageWiderThanTheLineIsShownWhole)
{
    label.resize(400, 36);
    const QString longMessage = QStringLiteral("1 file saved. 1 file kept the 8-bit text of its ID3v1 tag: choose its "
                                               "encoding in the toolbar's “Unicode (UTF-8)” menu to convert it.");
    label.pushNotification(longMessage);
    // The same label serves the later messages too, so this pointer stays in use down to the end
    // of the test.
    QLabel* line = label.lblNotification();
    ASSERT_GT(QFontMetrics(line->font()).horizontalAdvance(longMessage), label.width()) << "the case needs two lines";
    EXPECT_TRUE(line->wordWrap());
    EXPECT_LT(line->font().pointSize(), DQStatusTipsLabel::kNotificationPointSize);
    // Measures the wrapped text in the font that was chosen, since wrapping alone would not prove
    // that the lines fit into the height of 36.
    EXPECT_LE(
        QFontMetrics(line->font()).boundingRect(line->rect(), Qt::AlignCenter | Qt::TextWordWrap, longMessage).height(),
        label.height());

    // Wide enough, the line shows it in the message type again.
    label.resize(4000, 36);
    // The resize refits the message that is already on display; no new push is needed.
    EXPECT_FALSE(line->wordWrap());
    EXPECT_EQ(line->font().pointSize(), DQStatusTipsLabel::kNotificationPointSize);

    // Once the queue is empty the long message is no longer waiting in it, so the short one is
    // next in turn. The text is then awaited, because the long message may still be showing.
    ASSERT_TRUE(testsupport::spinUntil([&] { return label.aryTips().isEmpty(); }, 2000));
    label.resize(400, 36);
    label.pushNotification(QStringLiteral("Saved."));
    ASSERT_TRUE(testsupport::spinUntil([&] { return line->text() == QStringLiteral("Saved."); }, 6000));
    EXPECT_FALSE(line->wordWrap());
    EXPECT_EQ(line->font().pointSize(), DQStatusTipsLabel::kNotificationPointSize);
}

} // namespace

/*
 * Checks how a text field, a combo box and a text view mark the current find-and-replace hit. A
 * hit is posted as a notification; a control whose object name equals the hit's key waits a
 * moment, selects the range and lays a label with the found text over it. ControlKind hides the
 * different interfaces of the three controls, so the parameterised cases run unchanged on each.
 * Two separate tests at the end cover a hit across two lines and the range arithmetic of the hit
 * itself.
 */
#include "app/core/DQAppNotifications.h"
#include "app/controls/DQMyComboBox.h"
#include "app/controls/DQMyTextField.h"
#include "app/controls/DQMyTextView.h"
#include "app/core/DQFRResultItem.h"

#include "platform/core/NotificationCenter.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

#include <memory>

namespace {

// Location and length count characters of the source: 6 and 5 in "Hello World" mean "World". The
// hit starts out as not replaced.
DQFRResultItemPtr hit(const QString& key, const QString& source, qint64 location, qint64 length)
{
    auto item = std::make_shared<DQFRResultItem>();
    item->setKey(key);
    item->setSrcValue(source);
    item->setFoundRg(DQRange{location, length});
    return item;
}

// The controls are reached only through the notification centre, never by a direct call, so their
// own subscription is tested too.
void postSelection(const DQFRResultItemPtr& item)
{
    platform::NotificationCenter::defaultCenter().post(DQFindReplaceSelectionChangeNotification, item);
}

// The three controls behind one face, so each case runs over all of them.
struct ControlKind {
    // Also becomes the suffix of the generated test names, so it must be unique and hold only
    // letters, digits or underscores.
    const char* name;
    // Returns a new widget that the caller owns; the fixture puts it into a unique_ptr.
    std::function<QWidget*()> make;
    // No value at all stands for several differing values and is not the same as an empty string.
    std::function<void(QWidget*, const std::optional<QString>&)> setValue;
    std::function<QString(QWidget*)> text;
    std::function<QString(QWidget*)> placeholder;
    // Without a selection the two line-based controls give {0, 0}, while the text view gives its
    // caret position with length 0.
    std::function<DQRange(QWidget*)> selection;
    std::function<DQFindHitHighlighter*(QWidget*)> highlighter;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in messages instead of
// the raw bytes of the struct.
void PrintTo(const ControlKind& kind, std::ostream* os)
{
    *os << kind.name;
}

// QLineEdit reports a start of -1 when nothing is selected; turning that into {0, 0} lets one
// expectation serve all three controls.
DQRange lineSelection(const QLineEdit* edit)
{
    return edit->hasSelectedText() ? DQRange{edit->selectionStart(), edit->selectionLength()} : DQRange{0, 0};
}

// The static casts hold because the functions of a row are only given the widget that the same row
// made.
const ControlKind kinds[] = {
    {"TextField", [] { return new DQMyTextField; },
     [](QWidget* w, const std::optional<QString>& v) { static_cast<DQMyTextField*>(w)->setStringValue(v); },
     [](QWidget* w) { return static_cast<DQMyTextField*>(w)->text(); },
     [](QWidget* w) { return static_cast<DQMyTextField*>(w)->placeholderText(); },
     [](QWidget* w) { return lineSelection(static_cast<DQMyTextField*>(w)); },
     [](QWidget* w) -> DQFindHitHighlighter* { return static_cast<DQMyTextField*>(w); }},
    {"ComboBox", [] { return new DQMyComboBox; },
     [](QWidget* w, const std::optional<QString>& v) { static_cast<DQMyComboBox*>(w)->setStringValue(v); },
     [](QWidget* w) { return static_cast<DQMyComboBox*>(w)->currentText(); },
     [](QWidget* w) { return static_cast<DQMyComboBox*>(w)->placeholderString(); },
     [](QWidget* w) { return lineSelection(static_cast<DQMyComboBox*>(w)->lineEdit()); },
     [](QWidget* w) -> DQFindHitHighlighter* { return static_cast<DQMyComboBox*>(w); }},
    {"TextView", [] { return new DQMyTextView; },
     [](QWidget* w, const std::optional<QString>& v) { static_cast<DQMyTextView*>(w)->setString(v); },
     [](QWidget* w) { return static_cast<DQMyTextView*>(w)->toPlainText(); },
     [](QWidget* w) { return static_cast<DQMyTextView*>(w)->placeholder(); },
     [](QWidget* w) {
         // selectionStart is the lower end whichever way the selection was made, so the length
         // cannot turn negative.
         const QTextCursor cursor = static_cast<DQMyTextView*>(w)->textCursor();
         return DQRange{cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()};
     },
     [](QWidget* w) -> DQFindHitHighlighter* { return static_cast<DQMyTextView*>(w); }},
};

class MultipleValueControlTest : public ::testing::TestWithParam<ControlKind> {
protected:
    void SetUp() override
    {
        control.reset(GetParam().make());
        control->resize(300, 60);
        control->show();
        // The object name is what the controls compare with the key of a hit, so hits for "title"
        // are meant for this control.
        control->setObjectName(QStringLiteral("title"));
    }

    void setValue(const std::optional<QString>& value) { GetParam().setValue(control.get(), value); }
    QString text() const { return GetParam().text(control.get()); }
    QString placeholder() const { return GetParam().placeholder(control.get()); }
    DQRange selection() const { return GetParam().selection(control.get()); }
    QLabel* overlay() const { return GetParam().highlighter(control.get())->animateView(); }
    // A label without a parent would be a window of its own and does not count. isVisible also
    // needs the control itself to be shown, which is why SetUp calls show().
    bool overlayShown() const { return overlay()->parentWidget() != nullptr && overlay()->isVisible(); }

    // Posts the hit and lets the delayed highlight run.
    void select(const DQFRResultItemPtr& item)
    {
        postSelection(item);
        // 200 ms leaves room for the 0.1 s delay plus the event handling.
        testsupport::spinFor(200);
    }

    std::unique_ptr<QWidget> control;
};

TEST_P(MultipleValueControlTest, NoValueShowsTheMultipleValuesPlaceholder)
{
    setValue(std::nullopt);
    EXPECT_EQ(text(), QString());
    EXPECT_EQ(placeholder(), QStringLiteral("<Multiple Values>"));
    // A null QString inside the optional is still a value: the field is empty for all files, so
    // the placeholder has to go.
    setValue(QString());
    EXPECT_EQ(text(), QString());
    EXPECT_EQ(placeholder(), QString());
    setValue(QStringLiteral("Abc"));
    EXPECT_EQ(text(), QStringLiteral("Abc"));
    EXPECT_EQ(placeholder(), QString());
}

TEST_P(MultipleValueControlTest, MatchingHitIsSelectedAndShownAfterTheDelay)
{
    setValue(QStringLiteral("Hello World"));
    postSelection(hit(QStringLiteral("title"), QStringLiteral("Hello World"), 6, 5));
    EXPECT_FALSE(overlayShown()) << "the highlight waits 0.1 s";
    testsupport::spinFor(200);
    EXPECT_EQ(selection(), (DQRange{6, 5}));
    ASSERT_TRUE(overlayShown());
    EXPECT_EQ(overlay()->text(), QStringLiteral("World"));
}

TEST_P(MultipleValueControlTest, ReplacedHitShowsTheReplaceText)
{
    setValue(QStringLiteral("Hello Earth"));
    // The control already holds the new text while the hit keeps the old source. Both words have
    // five characters, so the range fits either way and only the overlay's text tells which was
    // used.
    DQFRResultItemPtr item = hit(QStringLiteral("title"), QStringLiteral("Hello World"), 6, 5);
    item->setReplaceValue(QStringLiteral("Earth"));
    item->setReplaced(true);
    select(item);
    EXPECT_EQ(selection(), (DQRange{6, 5}));
    ASSERT_TRUE(overlayShown());
    EXPECT_EQ(overlay()->text(), QStringLiteral("Earth"));
}

TEST_P(MultipleValueControlTest, KeyIsComparedExactly)
{
    setValue(QStringLiteral("Hello World"));
    select(hit(QStringLiteral("Title"), QStringLiteral("Hello World"), 6, 5));
    EXPECT_FALSE(overlayShown());
    EXPECT_EQ(selection(), (DQRange{0, 0}));
}

TEST_P(MultipleValueControlTest, ControlWithoutIdentifierNeverHighlights)
{
    // Name and key are both empty here; being equal must not count as a match.
    control->setObjectName(QString());
    setValue(QStringLiteral("Hello World"));
    select(hit(QString(), QStringLiteral("Hello World"), 6, 5));
    EXPECT_FALSE(overlayShown());
}

TEST_P(MultipleValueControlTest, AnyLaterSelectionTakesTheOverlayAway)
{
    setValue(QStringLiteral("Hello World"));
    select(hit(QStringLiteral("title"), QStringLiteral("Hello World"), 6, 5));
    ASSERT_TRUE(overlayShown());
    // A file row carries no hit: it only clears.
    platform::NotificationCenter::defaultCenter().post(DQFindReplaceSelectionChangeNotification,
                                                       std::make_shared<ZORAudioFile>());
    // Nothing spins between the post and this check, so the overlay has to go during the post and
    // not after the highlight delay.
    EXPECT_FALSE(overlayShown());
}

TEST_P(MultipleValueControlTest, NotFoundRangeSelectsNothingAfterClearing)
{
    setValue(QStringLiteral("Hello World"));
    select(hit(QStringLiteral("title"), QStringLiteral("Hello World"), 6, 5));
    ASSERT_TRUE(overlayShown());
    // Setting the value again drops the earlier selection of {6, 5}; the {0, 0} below then shows
    // that the not-found hit added none.
    GetParam().setValue(control.get(), QStringLiteral("Hello World"));
    select(hit(QStringLiteral("title"), QStringLiteral("Hello World"), DQNotFound, 0));
    EXPECT_FALSE(overlayShown());
    EXPECT_EQ(selection(), (DQRange{0, 0}));
}

TEST_P(MultipleValueControlTest, RangeBeyondTheTextIsSkipped)
{
    // The control holds five characters, but the hit asks for 6 up to 11, as its source is the
    // longer text.
    setValue(QStringLiteral("Hello"));
    select(hit(QStringLiteral("title"), QStringLiteral("Hello World"), 6, 5));
    EXPECT_FALSE(overlayShown());
    EXPECT_EQ(selection(), (DQRange{0, 0}));
    EXPECT_EQ(text(), QStringLiteral("Hello"));
}

TEST_P(MultipleValueControlTest, NewValueClickAndFocusTakeTheOverlayAway)
{
    setValue(QStringLiteral("Hello World"));
    select(hit(QStringLiteral("title"), QStringLiteral("Hello World"), 6, 5));
    ASSERT_TRUE(overlayShown());
    // Even the same text again takes the overlay away.
    setValue(QStringLiteral("Hello World"));
    EXPECT_FALSE(overlayShown());

    select(hit(QStringLiteral("title"), QStringLiteral("Hello World"), 0, 5));
    ASSERT_TRUE(overlayShown());
    QWidget* target = control.get();
    // A scroll area receives its mouse events on the viewport, so a click sent to the text view
    // itself would not take the usual path. The other two controls fail the cast and are clicked
    // directly.
    if (auto* view = qobject_cast<QAbstractScrollArea*>(target))
        target = view->viewport();
    QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(overlayShown());

    select(hit(QStringLiteral("title"), QStringLiteral("Hello World"), 0, 5));
    ASSERT_TRUE(overlayShown());
    // The event is sent by hand because real focus depends on the platform activating the window.
    QFocusEvent focus(QEvent::FocusIn, Qt::OtherFocusReason);
    QApplication::sendEvent(control.get(), &focus);
    EXPECT_FALSE(overlayShown());
}

TEST_P(MultipleValueControlTest, TwoQuickHitsEndOnTheSecond)
{
    setValue(QStringLiteral("Hello World"));
    postSelection(hit(QStringLiteral("title"), QStringLiteral("Hello World"), 0, 5));
    // Arrives before the delay of the first hit is over, so a highlight still pending for "Hello"
    // must not win over "World".
    postSelection(hit(QStringLiteral("title"), QStringLiteral("Hello World"), 6, 5));
    testsupport::spinFor(250);
    EXPECT_EQ(selection(), (DQRange{6, 5}));
    ASSERT_TRUE(overlayShown());
    EXPECT_EQ(overlay()->text(), QStringLiteral("World"));
}

INSTANTIATE_TEST_SUITE_P(Controls, MultipleValueControlTest, ::testing::ValuesIn(kinds),
                         [](const ::testing::TestParamInfo<ControlKind>& info) { return std::string(info.param.name); });

TEST(DQMyTextViewTest, HitOverTwoLinesEndsOnTheLastLine)
{
    DQMyTextView view;
    view.resize(300, 120);
    view.show();
    view.setObjectName(QStringLiteral("lyric"));
    view.setString(QStringLiteral("first line\nsecond line"));
    // Six characters skip "first "; the eleven that follow are "line" (4), the line break (1) and
    // "second" (6).
    postSelection(hit(QStringLiteral("lyric"), QStringLiteral("first line\nsecond line"), 6, 11));
    testsupport::spinFor(250);
    QLabel* overlay = view.animateView();
    // As a child of the viewport, the overlay shares its coordinates with cursorRect, which makes
    // the comparison below valid.
    ASSERT_EQ(overlay->parentWidget(), view.viewport());
    const QRect firstLine = view.cursorRect(QTextCursor(view.document()->findBlockByNumber(0)));
    EXPECT_GT(overlay->geometry().center().y(), firstLine.bottom()) << "one overlay, on the last line of the hit";
    // The break is a plain newline here, whereas QTextCursor::selectedText would give the
    // paragraph separator U+2029.
    EXPECT_EQ(overlay->text(), QStringLiteral("line\nsecond"));
}

TEST(DQFRResultItemTest, FoundValueFollowsTheReplacement)
{
    DQFRResultItemPtr item = hit(QStringLiteral("title"), QStringLiteral("Hello World"), 6, 5);
    EXPECT_EQ(item->resultFoundValue(), QStringLiteral("World"));
    EXPECT_EQ(item->resultFoundRange(), (DQRange{6, 5}));
    item->setReplaceValue(QStringLiteral("Moon!"));
    item->setReplaced(true);
    // Changed after the hit was marked as replaced: the latest text counts, so the length drops
    // from 5 to the 3 of "Sun" while the location stays at 6.
    item->setReplaceValue(QStringLiteral("Sun"));
    EXPECT_EQ(item->resultFoundValue(), QStringLiteral("Sun"));
    EXPECT_EQ(item->resultFoundRange(), (DQRange{6, 3}));
}

} // namespace

/*
 * Tests a field that edits a comma-separated pattern as a row of token chips with a line editor
 * sitting at the caret between them. Typed text stays in the editor until a comma, Return, a caret
 * move or an inserted token turns it into a chip, yet the pattern includes it from the first key
 * on. Most editing rules are covered by a table of key sequences that one parameterized test
 * replays. The other tests cover what the table cannot show: signals, clicks, drops, menus, the
 * hint for an empty field, the read-only palette and the way Return is shared with a dialog.
 */
#include "app/controls/DQTokenField.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace {

// One thing the user does in an editable field: types text, presses a key or clicks a token
// of the palette.
struct Step {
    enum Kind { Type, Key, Palette };
    Kind kind;
    QString text;
    // Read for Key steps alone; the other two kinds use the text.
    Qt::Key key = Qt::Key_unknown;
    Qt::KeyboardModifiers modifiers;
};

// The three builders fill a Step by position, so their arguments must keep the order of its
// members.
Step type(const char* text)
{
    return {Step::Type, QString::fromUtf8(text), Qt::Key_unknown, Qt::NoModifier};
}

Step key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    return {Step::Key, QString(), key, modifiers};
}

Step palette(const char* token)
{
    return {Step::Palette, QString::fromUtf8(token), Qt::Key_unknown, Qt::NoModifier};
}

// One row of the table: the pattern to start from, the steps to replay, and the pattern and caret
// expected at the end.
struct EditCase {
    const char* name;
    const char* start;
    std::vector<Step> steps;
    const char* pattern;
    // Tokens before the caret, the text being typed not counted.
    qsizetype caret;
};

// Lets GoogleTest print the row's name on a failure instead of its raw bytes.
void PrintTo(const EditCase& edit, std::ostream* out)
{
    *out << edit.name;
}

class TokenFieldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The styler decides which tokens count as titles. The comparison respects case, which the
        // chip test relies on with "title".
        m_field.setStyler([](const QString& token) {
            return token == QLatin1String("Title") || token == QLatin1String("Artist");
        });
        m_field.resize(400, 60);
        // Focus, clicks and chip positions need a field that is visible.
        m_field.show();
    }

    QStringList chipTexts() const
    {
        QStringList texts;
        for (QAbstractButton* chip : m_field.tokenButtons())
            texts << chip->text();
        return texts;
    }

    DQTokenField m_field;
};

TEST_F(TokenFieldTest, ThePatternIsTheTokensJoinedByCommas)
{
    // Blanks belong to the token and two commas in a row enclose an empty one, so this pattern has
    // four tokens: "Title", " - ", "" and "Artist". An empty pattern is the exception and gives no
    // token, not one empty token.
    m_field.setText(QStringLiteral("Title, - ,,Artist"));
    EXPECT_EQ(m_field.tokens(),
              (QStringList{QStringLiteral("Title"), QStringLiteral(" - "), QString(), QStringLiteral("Artist")}));
    EXPECT_EQ(m_field.text(), QStringLiteral("Title, - ,,Artist"));
    EXPECT_EQ(chipTexts().size(), 4);
    m_field.setText(QString());
    EXPECT_TRUE(m_field.tokens().isEmpty());
    EXPECT_EQ(m_field.text(), QString());
}

TEST_F(TokenFieldTest, TitlesAreChipsAndLiteralsPlainText)
{
    m_field.setText(QStringLiteral("Title,_,title"));
    const QList<QAbstractButton*> chips = m_field.tokenButtons();
    ASSERT_EQ(chips.size(), 3);
    // Style 2 marks a token the styler accepted and 1 a literal. The lower-case "title" is refused
    // and so ends up as a literal.
    EXPECT_EQ(chips.at(0)->property("tokenStyle").toInt(), 2);
    EXPECT_EQ(chips.at(1)->property("tokenStyle").toInt(), 1);
    EXPECT_EQ(chips.at(2)->property("tokenStyle").toInt(), 1);
}

TEST_F(TokenFieldTest, TypingEndsATokenAtACommaOrReturn)
{
    QSignalSpy began(&m_field, &DQTokenField::textDidBeginEditing);
    QSignalSpy changed(&m_field, &DQTokenField::textDidChange);
    m_field.editor()->setFocus();
    QTest::keyClicks(m_field.editor(), QStringLiteral("Title,-"));
    EXPECT_EQ(began.count(), 1);
    // One signal for each key, the comma included: "Title,-" has seven characters.
    EXPECT_EQ(changed.count(), 7);
    EXPECT_EQ(chipTexts(), QStringList{QStringLiteral("Title")});
    EXPECT_EQ(m_field.editor()->text(), QStringLiteral("-"));
    // The "-" is still in the editor and not yet a chip, but the pattern already counts it. Return
    // then makes it a chip and leaves the pattern as it was.
    EXPECT_EQ(m_field.text(), QStringLiteral("Title,-"));
    QTest::keyClick(m_field.editor(), Qt::Key_Return);
    EXPECT_EQ(chipTexts(), (QStringList{QStringLiteral("Title"), QStringLiteral("-")}));
    EXPECT_EQ(m_field.text(), QStringLiteral("Title,-"));
}

// Adds the table's rows to the plain fixture, so these tests get the same styler and the same
// visible field.
class TokenFieldEditTest : public TokenFieldTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(TokenFieldEditTest, EditsLikeALineOfText)
{
    const EditCase& edit = GetParam();
    m_field.setText(QString::fromUtf8(edit.start));
    m_field.editor()->setFocus();
    // Replays the steps in order. For "PaletteTypingPalette" the token "Track" moves the caret to
    // 1, typing " - " leaves it there, and inserting "Title" first turns the typed text into a
    // token, which makes the caret 3.
    for (const Step& step : edit.steps) {
        if (step.kind == Step::Type)
            QTest::keyClicks(m_field.editor(), step.text);
        else if (step.kind == Step::Key)
            QTest::keyClick(m_field.editor(), step.key, step.modifiers);
        else
            m_field.insertTokens({step.text});
    }
    EXPECT_EQ(m_field.text(), QString::fromUtf8(edit.pattern));
    EXPECT_EQ(m_field.caretIndex(), edit.caret);
    // The editor is an item of the layout among the chips, so its index there equals the number of
    // tokens before the caret.
    EXPECT_EQ(m_field.layout()->indexOf(m_field.editor()), edit.caret) << "the caret is drawn where it is";
    EXPECT_EQ(m_field.focusWidget(), m_field.editor()) << "the keys stay with the field";
}

// Left and Right move within typed text first and leave it at its edge, where it becomes a token.
// In "LeftLeavesTypedTextAsAToken" the caret is at 2 behind "Artist" and "x" is typed. The first
// Left goes in front of the "x"; the second makes it a token and steps over "Artist" to caret 1.
// The "_" typed there gives "Title,_,Artist,x". Backspace and Delete follow the same rule: with
// typed text on the other side of the cursor, they remove the neighbouring token.
INSTANTIATE_TEST_SUITE_P(
    KeySequences, TokenFieldEditTest,
    ::testing::Values(
        EditCase{"PaletteTypingPalette", "", {palette("Track"), type(" - "), palette("Title")}, "Track, - ,Title", 3},
        EditCase{"APaletteTokenGoesAfterTheTypedText", "Title", {type("-"), palette("Artist")}, "Title,-,Artist", 3},
        EditCase{"LeftThenType", "Title,Artist", {key(Qt::Key_Left), type("_")}, "Title,_,Artist", 1},
        EditCase{"LeftThenPalette", "Title,Artist", {key(Qt::Key_Left), palette("_")}, "Title,_,Artist", 2},
        EditCase{"HomeThenTypeAToken", "Title,Artist", {key(Qt::Key_Home), type("x,")}, "x,Title,Artist", 1},
        EditCase{"ACommaTypedBetweenTokens", "Title,Artist", {key(Qt::Key_Left), type(" - ,")}, "Title, - ,Artist", 2},
        EditCase{"ReturnEndsATypedToken", "Title", {key(Qt::Key_Home), type("a"), key(Qt::Key_Return)}, "a,Title", 1},
        EditCase{"BackspaceAtTheEnd", "Title,-,Artist", {key(Qt::Key_Backspace)}, "Title,-", 2},
        EditCase{"BackspaceBetweenTokens", "Title,-,Artist", {key(Qt::Key_Left), key(Qt::Key_Backspace)}, "Title,Artist", 1},
        EditCase{"BackspaceAtTheStart", "Title", {key(Qt::Key_Home), key(Qt::Key_Backspace)}, "Title", 0},
        EditCase{"BackspaceInTypedText", "Title", {type("ab"), key(Qt::Key_Backspace)}, "Title,a", 1},
        EditCase{"BackspaceBeforeTypedText", "Title,Artist",
                 {key(Qt::Key_Left), type("ab"), key(Qt::Key_Left), key(Qt::Key_Left), key(Qt::Key_Backspace)}, "ab,Artist", 0},
        EditCase{"DeleteBetweenTokens", "Title,-,Artist", {key(Qt::Key_Home), key(Qt::Key_Right), key(Qt::Key_Delete)}, "Title,Artist", 1},
        EditCase{"DeleteAtTheEnd", "Title,-", {key(Qt::Key_Delete)}, "Title,-", 2},
        EditCase{"DeleteAfterTypedText", "Title,Artist", {key(Qt::Key_Left), type("x"), key(Qt::Key_Delete)}, "Title,x", 1},
        EditCase{"LeftLeavesTypedTextAsAToken", "Title,Artist", {type("x"), key(Qt::Key_Left), key(Qt::Key_Left), type("_")},
                 "Title,_,Artist,x", 1},
        EditCase{"RightLeavesTypedTextAsAToken", "Title,Artist,Album", {key(Qt::Key_Home), type("x"), key(Qt::Key_Right), type("_")},
                 "x,Title,_,Artist,Album", 2},
        EditCase{"RightStopsAtTheEnd", "Title,Artist",
                 {key(Qt::Key_Home), key(Qt::Key_Right), key(Qt::Key_Right), key(Qt::Key_Right), type("!")}, "Title,Artist,!", 2},
        EditCase{"LeftStopsAtTheStart", "Title", {key(Qt::Key_Left), key(Qt::Key_Left), type("<")}, "<,Title", 0},
        EditCase{"EndAfterHome", "Title,-,Artist", {key(Qt::Key_Home), key(Qt::Key_End), key(Qt::Key_Backspace)}, "Title,-", 2},
        EditCase{"EndKeepsTypedText", "Title,Artist", {key(Qt::Key_Home), type("x"), key(Qt::Key_End), type("y")},
                 "x,Title,Artist,y", 3},
        EditCase{"ShiftHomeSelectsTypedTextOnly", "Title", {type("ab"), key(Qt::Key_Home, Qt::ShiftModifier), key(Qt::Key_Backspace)},
                 "Title", 1}),
    [](const ::testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

TEST_F(TokenFieldTest, AClickBetweenTokensPutsTheCaretThere)
{
    m_field.setText(QStringLiteral("Title,Artist"));
    // Lets the layout place the new chips; before that their geometry could not be relied on.
    QApplication::processEvents();
    const QRect first = m_field.tokenButtons().at(0)->geometry();
    // Two pixels past the right edge of the first chip is in the gap, so the click goes to the
    // field itself and not to a chip.
    QTest::mouseClick(&m_field, Qt::LeftButton, Qt::NoModifier, QPoint(first.right() + 2, first.center().y()));
    EXPECT_EQ(m_field.caretIndex(), 1);
    EXPECT_TRUE(m_field.editor()->hasFocus());
    QTest::keyClicks(m_field.editor(), QStringLiteral("_"));
    EXPECT_EQ(m_field.text(), QStringLiteral("Title,_,Artist"));
}

TEST_F(TokenFieldTest, AnEmptyFieldShowsItsHintInline)
{
    const QString hint = QStringLiteral("The pattern cannot be empty.");
    m_field.setPlaceholderText(hint);
    m_field.setText(QStringLiteral("Title"));
    // The hint is set but held back as long as there is a token; it would otherwise appear behind
    // the chips.
    EXPECT_TRUE(m_field.editor()->placeholderText().isEmpty());
    m_field.editor()->setFocus();
    QTest::keyClick(m_field.editor(), Qt::Key_Backspace);
    EXPECT_EQ(m_field.text(), QString());
    EXPECT_EQ(m_field.editor()->placeholderText(), hint);
    // The editor has to grow to the width of the hint, or the end of the sentence would be cut
    // off.
    EXPECT_GE(m_field.editor()->width(), m_field.editor()->fontMetrics().horizontalAdvance(hint));
    // The empty pattern is reported in the field itself, so no message box may have opened.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // The comma makes "a" a token. The editor is empty again afterwards, but the field is not, so
    // the hint must go.
    QTest::keyClicks(m_field.editor(), QStringLiteral("a,"));
    EXPECT_TRUE(m_field.editor()->placeholderText().isEmpty());
}

TEST(TokenFieldInADialogTest, ReturnEndsATypedTokenElseItIsTheDialogs)
{
    QDialog dialog;
    auto* field = new DQTokenField(&dialog);
    auto* action = new QPushButton(QStringLiteral("Save"), &dialog);
    // A default button is pressed by Return when the focused widget lets the key through, so its
    // clicks show who took the key.
    action->setDefault(true);
    QSignalSpy pressed(action, &QPushButton::clicked);
    dialog.show();
    field->setText(QStringLiteral("Title"));
    field->editor()->setFocus();
    QTest::keyClicks(field->editor(), QStringLiteral("a"));
    // The first Return finds "a" in the editor and is used up to make it a token. The second finds
    // nothing to end and goes on to the dialog.
    QTest::keyClick(field->editor(), Qt::Key_Return);
    EXPECT_EQ(pressed.count(), 0);
    EXPECT_EQ(field->tokenButtons().size(), 2);
    EXPECT_EQ(field->text(), QStringLiteral("Title,a"));
    QTest::keyClick(field->editor(), Qt::Key_Return);
    EXPECT_EQ(pressed.count(), 1);
}

// The table already covers the pattern for this key; the point here is that removing a token is
// announced exactly once.
TEST_F(TokenFieldTest, BackspaceInAnEmptyEditorRemovesTheLastToken)
{
    m_field.setText(QStringLiteral("Title,-"));
    QSignalSpy changed(&m_field, &DQTokenField::textDidChange);
    m_field.editor()->setFocus();
    QTest::keyClick(m_field.editor(), Qt::Key_Backspace);
    EXPECT_EQ(m_field.text(), QStringLiteral("Title"));
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(TokenFieldTest, TheMenuOfATokenIsFilledByItsOwnerAndOffersRemove)
{
    m_field.setText(QStringLiteral("Title,_"));
    QStringList asked;
    // The filler notes each token it is asked about and adds an entry for "Title" alone, so the
    // two menus can be compared.
    m_field.setMenuFiller([&](const QString& token, QMenu* menu) {
        asked << token;
        if (token == QLatin1String("Title"))
            menu->addAction(QStringLiteral("style"));
    });
    QMenu* titleMenu = m_field.menuForToken(0);
    ASSERT_NE(titleMenu, nullptr);
    // The owner's entry comes first and the field adds two of its own. The literal has no entry
    // from the owner and gets one action, which removes the token when triggered.
    ASSERT_EQ(titleMenu->actions().size(), 3);
    EXPECT_EQ(titleMenu->actions().first()->text(), QStringLiteral("style"));
    QMenu* literalMenu = m_field.menuForToken(1);
    ASSERT_NE(literalMenu, nullptr);
    ASSERT_EQ(literalMenu->actions().size(), 1);
    literalMenu->actions().first()->trigger();
    EXPECT_EQ(m_field.text(), QStringLiteral("Title"));
    EXPECT_EQ(asked, (QStringList{QStringLiteral("Title"), QStringLiteral("_")}));
}

TEST_F(TokenFieldTest, APaletteOffersNoEditingAndAnnouncesClicks)
{
    m_field.setEditable(false);
    m_field.setText(QStringLiteral("Title,Artist"));
    // A filler is set on purpose, so that the missing menu is due to the field not being editable.
    m_field.setMenuFiller([](const QString&, QMenu*) {});
    EXPECT_EQ(m_field.menuForToken(0), nullptr);
    EXPECT_FALSE(m_field.acceptDrops());
    QSignalSpy clicked(&m_field, &DQTokenField::tokenClicked);
    // A click reports the token's text and leaves the pattern alone; inserting it elsewhere is up
    // to whoever listens.
    m_field.tokenButtons().at(1)->click();
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.first().first().toString(), QStringLiteral("Artist"));
    EXPECT_EQ(m_field.text(), QStringLiteral("Title,Artist"));
}

TEST_F(TokenFieldTest, ADropInsertsBeforeTheTokenUnderIt)
{
    m_field.setText(QStringLiteral("Title,Artist"));
    QApplication::processEvents();
    QSignalSpy changed(&m_field, &DQTokenField::textDidChange);
    QMimeData mime;
    mime.setData(QLatin1String(DQTokenField::TokenMimeType), QByteArrayLiteral("_"));
    // A point just inside the left edge of "Artist", which is token 1, so the drop goes in at
    // index 1 between the two.
    const QPoint over = m_field.tokenButtons().at(1)->geometry().topLeft() + QPoint(1, 2);
    // Qt sends a drop only after an accepted enter, so the test keeps that order and stops if the
    // field refuses the data.
    QDragEnterEvent enter(over, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&m_field, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(over, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&m_field, &drop);
    EXPECT_EQ(m_field.text(), QStringLiteral("Title,_,Artist"));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(m_field.caretIndex(), 2) << "the caret follows what was dropped";

    const QPoint end = m_field.tokenButtons().last()->geometry().topRight() + QPoint(5, 2);
    // Beyond the last chip the index is the number of tokens, now three, which means appending.
    EXPECT_EQ(m_field.insertionIndexAt(end), 3);
}

TEST_F(TokenFieldTest, InsertingAnnouncesAndKeepsOrder)
{
    m_field.setText(QStringLiteral("a,d"));
    QSignalSpy changed(&m_field, &DQTokenField::textDidChange);
    // With index 1, "b" and "c" go in behind "a" in the order given. Without an index "e" lands at
    // the end, and the empty list changes nothing and sends no signal, so two signals come from
    // three calls.
    m_field.insertTokens({QStringLiteral("b"), QStringLiteral("c")}, 1);
    m_field.insertTokens({QStringLiteral("e")});
    m_field.insertTokens({});
    EXPECT_EQ(m_field.text(), QStringLiteral("a,b,c,d,e"));
    EXPECT_EQ(changed.count(), 2);
}

} // namespace

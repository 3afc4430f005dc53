/*
 * Tests which Edit menu commands are offered for the focused widget and what they do to it. The
 * first half is a table: each row builds a widget, and its abilities are compared as a set of
 * bits. The second half opens the main window with two files, moves the focus between tag fields
 * and the library list, and triggers the real menu items. Those tests check the field, the
 * clipboard and the loaded file together, because an edit made through the menu must reach the
 * file as typing does.
 */
#include "tests/app/MainWindowFixture.h"

#include "app/DQMainWndTextCommands.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include <functional>
#include <memory>

namespace {

// A widget as the focus may hold it, and what the Edit menu may then do with it.
struct AbilityRow {
    const char* name;
    // A factory and not a widget, because a QWidget needs a running QApplication and the table is
    // put together outside the tests. The test that calls it owns the result.
    std::function<QWidget*()> make;
    unsigned expected;
};

// GoogleTest finds this by argument type and prints the row's name on a failure; without it the
// message would show raw bytes.
void PrintTo(const AbilityRow& row, std::ostream* os)
{
    *os << row.name;
}

QLineEdit* lineWith(const QString& text, bool selectAll)
{
    auto* field = new QLineEdit(text);
    if (selectAll)
        field->selectAll();
    return field;
}

class TextAbilityTest : public ::testing::TestWithParam<AbilityRow> {};

TEST_P(TextAbilityTest, EachEditIsOfferedExactlyWhereTheWidgetAllowsIt)
{
    // Paste is expected for the editable widgets, and it depends on there being text on the
    // clipboard, which other tests may have changed.
    QApplication::clipboard()->setText(QStringLiteral("on the clipboard"));
    const std::unique_ptr<QWidget> widget(GetParam().make());
    EXPECT_EQ(DQMainWndTextCommands::abilitiesOf(widget.get()), GetParam().expected);
}

// The last argument turns each row's name into the test's name, so names must be unique and
// consist of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Widgets, TextAbilityTest,
    ::testing::Values(
        AbilityRow{"EmptyField", [] { return lineWith({}, false); }, DQTextCanPaste},
        AbilityRow{"FieldWithText", [] { return lineWith(QStringLiteral("Song"), false); },
                   DQTextCanPaste | DQTextCanSelectAll},
        AbilityRow{"FieldWithSelection", [] { return lineWith(QStringLiteral("Song"), true); },
                   DQTextCanCut | DQTextCanCopy | DQTextCanPaste | DQTextCanDelete | DQTextCanSelectAll},
        AbilityRow{"TypedIntoField",
                   [] {
                       // Typing creates an undo step while text given to the constructor does not,
                       // which is why Undo is expected here and not for "FieldWithText".
                       auto* field = lineWith(QStringLiteral("Song"), false);
                       QTest::keyClicks(field, QStringLiteral("!"));
                       return field;
                   },
                   DQTextCanUndo | DQTextCanPaste | DQTextCanSelectAll},
        AbilityRow{"ReadOnlyField",
                   [] {
                       // Read-only blocks what would change the text; copying the selection
                       // changes nothing and stays on offer.
                       auto* field = lineWith(QStringLiteral("Song"), true);
                       field->setReadOnly(true);
                       return field;
                   },
                   DQTextCanCopy | DQTextCanSelectAll},
        AbilityRow{"MaskedField",
                   [] {
                       // Cut and Copy would put the hidden text on the clipboard, so they are off
                       // despite the selection. Delete reveals nothing and stays.
                       auto* field = lineWith(QStringLiteral("secret"), true);
                       field->setEchoMode(QLineEdit::Password);
                       return field;
                   },
                   DQTextCanPaste | DQTextCanDelete | DQTextCanSelectAll},
        AbilityRow{"EditableComboBox",
                   [] {
                       // The combo box itself is passed in, although text and selection live in
                       // its inner line edit; the abilities must be those of that inner field.
                       auto* combo = new QComboBox;
                       combo->setEditable(true);
                       combo->setEditText(QStringLiteral("Jazz"));
                       combo->lineEdit()->selectAll();
                       return combo;
                   },
                   DQTextCanCut | DQTextCanCopy | DQTextCanPaste | DQTextCanDelete | DQTextCanSelectAll},
        AbilityRow{"TextViewWithSelection",
                   [] {
                       auto* view = new QTextEdit(QStringLiteral("a lyric"));
                       view->selectAll();
                       return view;
                   },
                   DQTextCanCut | DQTextCanCopy | DQTextCanPaste | DQTextCanDelete | DQTextCanSelectAll},
        AbilityRow{"ReadOnlyPlainText",
                   [] {
                       // Nothing is selected here, so Copy is missing too and Select All remains
                       // as the one thing to do.
                       auto* view = new QPlainTextEdit(QStringLiteral("notes"));
                       view->setReadOnly(true);
                       return view;
                   },
                   DQTextCanSelectAll},
        AbilityRow{"Button", [] { return new QPushButton(QStringLiteral("OK")); }, 0u}),
    [](const auto& info) { return std::string(info.param.name); });

class TextCommandsTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        load({QStringLiteral("mp3-id3v24.mp3"), QStringLiteral("flac.flac")});
        selectRows({0});
        // Keyboard focus is given only within an active window, so the tests cannot begin before
        // the window has become active.
        QApplication::setActiveWindow(main->window());
        ASSERT_TRUE(QTest::qWaitForWindowActive(main->window()));
    }

    // Looks a field up by its object name. A failed EXPECT does not stop the test, so the result
    // can still be null after the failure is recorded.
    QLineEdit* field(const char* key) const
    {
        auto* found = main->window()->findChild<QLineEdit*>(QLatin1String(key));
        EXPECT_NE(found, nullptr) << key;
        return found;
    }

    // Running the pending events lets whatever reacts to the change of focus finish before a test
    // reads the menu.
    void focus(QWidget* widget) const
    {
        widget->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
    }

    // The Edit menu as the user opens it: the items' states are what the menu shows.
    unsigned enabledEdits() const
    {
        // The order must match the bits of the DQTextCan flags, because the index becomes the bit:
        // "copy:" at index 3 gives 1 << 3 = 8, and callers mask the result with DQTextCanCopy.
        const char* const items[] = {"undo:", "redo:", "cut:", "copy:", "paste:", "delete:", "selectAll:"};
        unsigned enabled = 0;
        for (unsigned bit = 0; bit < std::size(items); ++bit) {
            QAction* item = main->menuItem(QLatin1String(items[bit]));
            EXPECT_NE(item, nullptr) << items[bit];
            if (item && item->isEnabled())
                enabled |= 1u << bit;
        }
        return enabled;
    }

    // Triggers the menu item instead of calling the field, so the path from the menu to the
    // focused widget is tested too. A disabled item would ignore the trigger silently, so its
    // state is asserted first. A failed ASSERT leaves this helper but not the test that called it.
    void choose(const char* action) const
    {
        QAction* item = main->menuItem(QLatin1String(action));
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(item->isEnabled()) << action;
        item->trigger();
        QApplication::processEvents();
    }
};

TEST_F(TextCommandsTest, CopyFromOneTagFieldAndPasteIntoAnotherChangesTheFile)
{
    QLineEdit* title = field("title");
    QLineEdit* album = field("album");
    ASSERT_TRUE(title && album);
    const QString titleText = title->text();
    ASSERT_FALSE(titleText.isEmpty());

    focus(title);
    EXPECT_EQ(enabledEdits() & (DQTextCanCopy | DQTextCanCut), 0u) << "nothing selected yet";
    choose("selectAll:");
    EXPECT_EQ(title->selectedText(), titleText);
    EXPECT_TRUE(enabledEdits() & DQTextCanCopy) << "follows the selection at once";
    choose("copy:");
    EXPECT_EQ(QApplication::clipboard()->text(), titleText);

    focus(album);
    // With the old album selected the paste replaces it; otherwise the title would be inserted
    // into the old text and the comparison would fail.
    album->selectAll();
    choose("paste:");
    EXPECT_EQ(album->text(), titleText);
    EXPECT_EQ(file(0)->album(), titleText) << "the pasted text reaches the file like typed text";
    EXPECT_TRUE(file(0)->isDirty());

    choose("undo:");
    EXPECT_NE(album->text(), titleText);
    // Compares the file with the field and not with a remembered album, so the point is that both
    // went back together.
    EXPECT_EQ(file(0)->album(), album->text()) << "the field's own undo goes through to the file";
}

TEST_F(TextCommandsTest, CutAndDeleteTakeTheSelectionOut)
{
    QLineEdit* title = field("title");
    ASSERT_TRUE(title);
    focus(title);
    title->setSelection(0, 3);
    // Both parts are read before the cut, since the field no longer holds them afterwards.
    const QString rest = title->text().mid(3);
    const QString cut = title->selectedText();
    choose("cut:");
    EXPECT_EQ(QApplication::clipboard()->text(), cut);
    EXPECT_EQ(title->text(), rest);
    title->setSelection(0, 1);
    choose("delete:");
    // The cut took three characters and Delete takes one more, so what is left is the original
    // title from its fifth character on.
    EXPECT_EQ(title->text(), rest.mid(1));
    EXPECT_EQ(file(0)->title(), rest.mid(1));
    // The same command removes files when the library list has the focus, so both rows must still
    // be there.
    EXPECT_EQ(main->libViewCtl()->aryItems().size(), 2) << "Delete in a field removes no file";
}

TEST_F(TextCommandsTest, WithoutAFocusedFieldTheItemsAreOffAndTheLibraryKeepsItsKeys)
{
    // With text on the clipboard Paste could be offered, so finding it off over the list is due to
    // the focus.
    QApplication::clipboard()->setText(QStringLiteral("on the clipboard"));
    QAbstractItemView* table = main->libViewCtl()->tableView();
    focus(table);
    EXPECT_EQ(enabledEdits(), 0u);
    focus(field("title"));
    EXPECT_NE(enabledEdits() & DQTextCanPaste, 0u);
    focus(table);
    EXPECT_EQ(enabledEdits(), 0u) << "the items follow the focus without the menu being opened";

    // The keys the items carry are the list's own while it has the focus.
    table->clearSelection();
    // A disabled menu item does not claim its shortcut, so Ctrl+A reaches the list and selects
    // both rows.
    QTest::keyClick(table, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(main->selectedFiles().size(), 2);
    QTest::keyClick(table, Qt::Key_Delete);
    // The rows need not be gone when the key press returns, so the test spins the event loop until
    // the list is empty.
    EXPECT_TRUE(testsupport::spinUntil([&] { return main->libViewCtl()->aryItems().isEmpty(); }));
}

} // namespace

/*
 * Lets the Edit menu act on whichever text field has the focus. The object follows focus changes,
 * watches the focused field and the clipboard, and emits abilitiesChanged when what can be done
 * may have changed. Abilities are bits in an unsigned mask, worked out afresh from the field when
 * asked for. Line edits, QTextEdit and QPlainTextEdit all pass through withTextField, which picks
 * the matching overload or template for both the query and the edit.
 */
#include "app/DQMainWndTextCommands.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <type_traits>

namespace {

// The line edit that takes a widget's keys: itself, or an editable combo box's.
QLineEdit* lineEditOf(QWidget* widget)
{
    // A combo box that is not editable has no line edit, so this gives null and the box counts as
    // no text field.
    if (auto* combo = qobject_cast<QComboBox*>(widget))
        return combo->lineEdit();
    return qobject_cast<QLineEdit*>(widget);
}

bool clipboardHasText()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    return data && data->hasText();
}

unsigned abilitiesOfField(const QLineEdit& field)
{
    // Being read-only rules out everything but copying and selecting all.
    const bool writable = !field.isReadOnly();
    // A masked field gives nothing away.
    const bool selected = field.hasSelectedText() && field.echoMode() == QLineEdit::Normal;
    unsigned abilities = 0;
    if (writable && field.isUndoAvailable())
        abilities |= DQTextCanUndo;
    if (writable && field.isRedoAvailable())
        abilities |= DQTextCanRedo;
    if (selected)
        abilities |= DQTextCanCopy | (writable ? DQTextCanCut : 0u);
    if (writable && clipboardHasText())
        abilities |= DQTextCanPaste;
    // Deleting reveals nothing, so it needs no normal echo mode: a writable password field with
    // selected text offers Delete but neither Cut nor Copy.
    if (writable && field.hasSelectedText())
        abilities |= DQTextCanDelete;
    if (!field.text().isEmpty())
        abilities |= DQTextCanSelectAll;
    return abilities;
}

// QTextEdit and QPlainTextEdit share these calls without a common base that has them.
template <class View>
unsigned abilitiesOfField(const View& view)
{
    const bool writable = !view.isReadOnly();
    const bool selected = view.textCursor().hasSelection();
    unsigned abilities = 0;
    if (writable && view.document()->isUndoAvailable())
        abilities |= DQTextCanUndo;
    if (writable && view.document()->isRedoAvailable())
        abilities |= DQTextCanRedo;
    if (selected)
        abilities |= DQTextCanCopy | (writable ? DQTextCanCut | DQTextCanDelete : 0u);
    // The view judges the clipboard itself, since it may take more than plain text; a line edit
    // has no such call and uses clipboardHasText().
    if (writable && view.canPaste())
        abilities |= DQTextCanPaste;
    if (!view.document()->isEmpty())
        abilities |= DQTextCanSelectAll;
    return abilities;
}

void deleteSelection(QLineEdit& field)
{
    // Without a selection del() would remove the character after the cursor; edit() gets here only
    // when DQTextCanDelete, and so a selection, is present.
    field.del();
}

template <class View>
void deleteSelection(View& view)
{
    // textCursor() returns a copy, but removing through it changes the view's own document.
    view.textCursor().removeSelectedText();
}

// Line edits and both text views name these edits alike.
template <class Field>
void runEdit(Field& field, DQTextAbility ability)
{
    // Expects a single bit; a combination of abilities matches no case and does nothing.
    switch (ability) {
    case DQTextCanUndo: field.undo(); break;
    case DQTextCanRedo: field.redo(); break;
    case DQTextCanCut: field.cut(); break;
    case DQTextCanCopy: field.copy(); break;
    case DQTextCanPaste: field.paste(); break;
    case DQTextCanDelete: deleteSelection(field); break;
    case DQTextCanSelectAll: field.selectAll(); break;
    }
}

// Calls visit with the widget as the kind of text field it is; nothing for any other widget.
template <class Visit>
void withTextField(QWidget* widget, Visit visit)
{
    // The visitor gets the field by its static type, so a QLineEdit selects the plain overloads
    // and the two views the templates. A null widget fails all three casts.
    if (QLineEdit* field = lineEditOf(widget))
        visit(*field);
    else if (auto* view = qobject_cast<QTextEdit*>(widget))
        visit(*view);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget))
        visit(*plain);
}

} // namespace

DQMainWndTextCommands::DQMainWndTextCommands(QObject* parent)
    : QObject(parent)
{
    // A menu opened over the field, or the window losing the focus, leaves the field the one
    // the Edit menu acts on.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // The new widget is null when the application loses the focus; skipping that case and
        // menus keeps the last field.
        if (now && !qobject_cast<QMenu*>(now))
            follow(now);
    });
    // Copying elsewhere can make Paste possible without any change in the field.
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &DQMainWndTextCommands::abilitiesChanged);
    // A field may have had the focus before this object existed, and no signal will come for it.
    follow(QApplication::focusWidget());
}

unsigned DQMainWndTextCommands::abilitiesOf(QWidget* widget)
{
    unsigned abilities = 0;
    withTextField(widget, [&abilities](const auto& field) { abilities = abilitiesOfField(field); });
    return abilities;
}

void DQMainWndTextCommands::follow(QWidget* focused)
{
    // Dropping the old connections keeps a field left behind from reporting, and keeps a field
    // focused twice from reporting twice.
    for (const QMetaObject::Connection& connection : std::as_const(m_watching))
        disconnect(connection);
    m_watching.clear();
    // For an editable combo box this stays the box, while the signals below come from its inner
    // line edit.
    m_field = focused;
    const auto watch = [this](auto* sender, auto signal) {
        m_watching.append(connect(sender, signal, this, &DQMainWndTextCommands::abilitiesChanged));
    };
    withTextField(focused, [&watch](auto& field) {
        using Field = std::remove_reference_t<decltype(field)>;
        watch(&field, &Field::textChanged);
        watch(&field, &Field::selectionChanged);
    });
    // Sent even when the new widget is no text field, so that listeners learn the abilities are
    // gone.
    emit abilitiesChanged();
}

void DQMainWndTextCommands::edit(DQTextAbility ability)
{
    // Checked again at the moment of use, so a command that fires while its ability is absent
    // changes nothing.
    if (abilities() & ability)
        withTextField(m_field, [ability](auto& field) { runEdit(field, ability); });
}

DQCommandTable DQMainWndTextCommands::commands()
{
    using Rule = DQCommandRule;
    // Pairs each ability with the rule of the same edit; a mismatch would enable a row by one
    // ability and run another.
    const struct {
        const char* identifier;
        const char* title;
        QKeySequence key;
        DQTextAbility ability;
        Rule rule;
    } edits[] = {
        {"undo:", "Undo", QKeySequence::Undo, DQTextCanUndo, Rule::TextUndo},
        // The desktop's other Redo key, Ctrl+Y, is Quick Look's.
        {"redo:", "Redo", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), DQTextCanRedo, Rule::TextRedo},
        {"cut:", "Cut", QKeySequence::Cut, DQTextCanCut, Rule::TextCut},
        {"copy:", "Copy", QKeySequence::Copy, DQTextCanCopy, Rule::TextCopy},
        {"paste:", "Paste", QKeySequence::Paste, DQTextCanPaste, Rule::TextPaste},
        {"delete:", "Delete", QKeySequence::Delete, DQTextCanDelete, Rule::TextDelete},
        {"selectAll:", "Select All", QKeySequence::SelectAll, DQTextCanSelectAll, Rule::TextSelectAll},
    };
    DQCommandTable rows;
    for (const auto& row : edits) {
        // Copied out so that the handler holds its own value and not a reference into this local
        // array.
        const DQTextAbility ability = row.ability;
        rows.append({{DQPlace::EditText},
                     QString::fromLatin1(row.identifier),
                     QString::fromLatin1(row.title),
                     {},
                     {},
                     row.key,
                     [this, ability] { edit(ability); },
                     row.rule});
    }
    return rows;
}

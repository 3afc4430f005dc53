#include "app/DQMainWndTextCommands.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

// The line edit that takes a widget's keys: itself, or an editable combo box's.
QLineEdit* lineEditOf(QWidget* widget)
{
    if (auto* combo = qobject_cast<QComboBox*>(widget))
        return combo->lineEdit();
    return qobject_cast<QLineEdit*>(widget);
}

bool clipboardHasText()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    return data && data->hasText();
}

unsigned lineEditAbilities(const QLineEdit& field)
{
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
    if (writable && field.hasSelectedText())
        abilities |= DQTextCanDelete;
    if (!field.text().isEmpty())
        abilities |= DQTextCanSelectAll;
    return abilities;
}

// QTextEdit and QPlainTextEdit share these calls without a common base that has them.
template <class View>
unsigned textViewAbilities(const View& view)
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
    if (writable && view.canPaste())
        abilities |= DQTextCanPaste;
    if (!view.document()->isEmpty())
        abilities |= DQTextCanSelectAll;
    return abilities;
}

template <class View>
void editTextView(View& view, DQTextAbility ability)
{
    switch (ability) {
    case DQTextCanUndo: view.undo(); break;
    case DQTextCanRedo: view.redo(); break;
    case DQTextCanCut: view.cut(); break;
    case DQTextCanCopy: view.copy(); break;
    case DQTextCanPaste: view.paste(); break;
    case DQTextCanDelete: view.textCursor().removeSelectedText(); break;
    case DQTextCanSelectAll: view.selectAll(); break;
    }
}

void editLine(QLineEdit& field, DQTextAbility ability)
{
    switch (ability) {
    case DQTextCanUndo: field.undo(); break;
    case DQTextCanRedo: field.redo(); break;
    case DQTextCanCut: field.cut(); break;
    case DQTextCanCopy: field.copy(); break;
    case DQTextCanPaste: field.paste(); break;
    case DQTextCanDelete: field.del(); break;
    case DQTextCanSelectAll: field.selectAll(); break;
    }
}

} // namespace

DQMainWndTextCommands::DQMainWndTextCommands(QObject* parent)
    : QObject(parent)
{
    // A menu opened over the field, or the window losing the focus, leaves the field the one
    // the Edit menu acts on.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && !qobject_cast<QMenu*>(now))
            follow(now);
    });
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &DQMainWndTextCommands::abilitiesChanged);
    follow(QApplication::focusWidget());
}

unsigned DQMainWndTextCommands::abilitiesOf(QWidget* widget)
{
    if (QLineEdit* field = lineEditOf(widget))
        return lineEditAbilities(*field);
    if (const auto* view = qobject_cast<QTextEdit*>(widget))
        return textViewAbilities(*view);
    if (const auto* view = qobject_cast<QPlainTextEdit*>(widget))
        return textViewAbilities(*view);
    return 0;
}

void DQMainWndTextCommands::follow(QWidget* focused)
{
    for (const QMetaObject::Connection& connection : std::as_const(m_watching))
        disconnect(connection);
    m_watching.clear();
    m_field = focused;
    const auto watch = [this](auto* sender, auto signal) {
        m_watching.append(connect(sender, signal, this, &DQMainWndTextCommands::abilitiesChanged));
    };
    if (QLineEdit* field = lineEditOf(focused)) {
        watch(field, &QLineEdit::textChanged);
        watch(field, &QLineEdit::selectionChanged);
    } else if (auto* view = qobject_cast<QTextEdit*>(focused)) {
        watch(view, &QTextEdit::textChanged);
        watch(view, &QTextEdit::selectionChanged);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(focused)) {
        watch(plain, &QPlainTextEdit::textChanged);
        watch(plain, &QPlainTextEdit::selectionChanged);
    }
    emit abilitiesChanged();
}

void DQMainWndTextCommands::edit(DQTextAbility ability)
{
    if (!(abilities() & ability))
        return;
    if (QLineEdit* field = lineEditOf(m_field))
        editLine(*field, ability);
    else if (auto* view = qobject_cast<QTextEdit*>(m_field))
        editTextView(*view, ability);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(m_field))
        editTextView(*plain, ability);
}

DQCommandTable DQMainWndTextCommands::commands()
{
    using Rule = DQCommandRule;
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
        const DQTextAbility ability = row.ability;
        rows.append({{QStringLiteral("Edit/text")}, QString::fromLatin1(row.identifier), QString::fromLatin1(row.title), {},
                     {}, row.key, [this, ability] { edit(ability); }, row.rule});
    }
    return rows;
}

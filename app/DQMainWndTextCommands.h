#pragma once

#include "DQUIKit/DQCommand.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

class QWidget;

// The Edit menu's Undo, Redo, Cut, Copy, Paste, Delete and Select All for the text field that
// has the keyboard focus, with the desktop's keys. The field keeps its own undo history; there
// is none of the files' tags. Each item is enabled exactly while the field allows its edit, so
// that, with no field focused, the keys the library shares (Select All, Delete) reach the
// library's own items.
class DQMainWndTextCommands : public QObject {
    Q_OBJECT
public:
    explicit DQMainWndTextCommands(QObject* parent = nullptr);

    // The edits a widget allows (DQTextAbility flags): line edits, editable combo boxes and
    // text views; none for any other widget or none.
    static unsigned abilitiesOf(QWidget* widget);
    unsigned abilities() const { return abilitiesOf(m_field); }
    DQCommandTable commands();

signals:
    // The focus moved, or the focused field's text, selection, history or the clipboard changed.
    void abilitiesChanged();

private:
    void follow(QWidget* focused);
    // Runs the edit on the focused field when it allows it.
    void edit(DQTextAbility ability);

    QPointer<QWidget> m_field;
    QList<QMetaObject::Connection> m_watching;
};

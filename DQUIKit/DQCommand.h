#pragma once

#include "DQUIKit/DQMenuPlan.h"

#include <QKeySequence>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <functional>

// What the text field that has the keyboard focus allows, as flags; none without such a field.
enum DQTextAbility : unsigned {
    DQTextCanUndo = 1,
    DQTextCanRedo = 2,
    DQTextCanCut = 4,
    DQTextCanCopy = 8,
    DQTextCanPaste = 16,
    DQTextCanDelete = 32,
    DQTextCanSelectAll = 64,
};

// When a command can run.
enum class DQCommandRule {
    WithLibrary, // the library holds a file
    Always,
    WithFile,    // a file is selected
    WithChanges, // a file is selected and a shown file has changes
    WithSeveral, // the library holds more than one file
    // The focused text field allows the edit of that name.
    TextUndo,
    TextRedo,
    TextCut,
    TextCopy,
    TextPaste,
    TextDelete,
    TextSelectAll,
};

// Each text rule stands for the flag of its place after TextUndo.
static_assert(DQTextCanSelectAll == 1u << (int(DQCommandRule::TextSelectAll) - int(DQCommandRule::TextUndo)));

// What the rules are judged on.
struct DQCommandState {
    qsizetype libraryCount = 0;
    bool hasFile = false;
    bool hasChanges = false;
    unsigned textAbilities = 0; // DQTextAbility flags

    static bool isTextRule(DQCommandRule rule) { return rule >= DQCommandRule::TextUndo; }

    bool allows(DQCommandRule rule) const
    {
        if (isTextRule(rule))
            return textAbilities & (1u << (int(rule) - int(DQCommandRule::TextUndo)));
        switch (rule) {
        case DQCommandRule::WithLibrary:
            return libraryCount > 0;
        case DQCommandRule::Always:
            return true;
        case DQCommandRule::WithFile:
            return hasFile;
        case DQCommandRule::WithChanges:
            return hasChanges;
        case DQCommandRule::WithSeveral:
            return libraryCount > 1;
        default:
            return false;
        }
    }
};

// One row of a command table: where the window offers the command (see DQPlace) and what it is.
struct DQCommand {
    QList<DQPlace> places;
    // Also the item's object name: validation and tests find it by it.
    QString identifier;
    QString title;
    // A name of the desktop's icon theme; the bundled picture of that name stands in.
    QString icon = {};
    // The title when empty.
    QString tip = {};
    QKeySequence key = {};
    std::function<void()> handler = {};
    DQCommandRule rule = DQCommandRule::WithLibrary;
    // The bottom bar's segment of a Segment row.
    int segment = -1;
};
using DQCommandTable = QList<DQCommand>;

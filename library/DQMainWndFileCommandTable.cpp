/*
 * Builds the command table that connects the main window's toolbar, buttons and menus to methods
 * of the window. The rows do no file work: triggering one runs a small closure that calls a window
 * method, so the effect on files is decided there. Commands offered in several places repeat the
 * same call, while a menu row can list two places at once. The case-conversion rows differ only in
 * identifier, title and transform, so a loop generates them from a local array. The closures hold
 * a plain pointer to the window, so the returned table must not be used after the window is gone.
 */
#include "library/DQMainWndFileCommands.h"

#include "library/DQFileCommandsMainCtl.h"

using namespace Qt::Literals::StringLiterals;

DQCommandTable DQMainWndFileCommands::commands(DQFileCommandsMainCtl& window)
{
    using Rule = DQCommandRule;
    DQFileCommandsMainCtl* w = &window;
    // Any sender but the Save As item saves in place.
    const auto saveAll = [w] { w->saveToFileDown(nullptr); };
    // Used twice: as the row's identifier and, copied into the closure, to look the menu item up
    // when the command runs. Passing that item as the sender is what sets Save As apart from the
    // null sender of Save All.
    const QString saveAs = QLatin1String(SaveAsAction);
    // One command a row.
    // clang-format off
    DQCommandTable rows{
        {{DQPlace::Toolbar}, u"saveAllTbItem"_s, u"Save All"_s, u"document-save-all"_s, u"Save every shown file"_s, {}, saveAll, Rule::WithFile},
        {{DQPlace::Toolbar}, u"restoreAllDown:"_s, u"Restore All"_s, u"document-revert"_s, u"Restore every changed file to the tags on disk"_s,
         {}, [w] { w->restoreAllDown(); }, Rule::WithChanges},
        {{DQPlace::Button}, u"restoreDown:"_s, u"Restore"_s, u"document-revert"_s, u"Restore the selected files to the tags on disk"_s, {},
         [w] { w->restoreDown(); }, Rule::WithChanges},
        {{DQPlace::Button}, u"clearTagsDown:"_s, u"Clear"_s, u"edit-clear"_s, u"Clear every tag of the selected files"_s, {},
         [w] { w->clearTagsDown(); }, Rule::WithFile},
        {{DQPlace::Button}, u"saveCurrentFile:"_s, u"Save"_s, u"document-save"_s, u"Save the selected file"_s, {},
         [w] { w->saveCurrentFile(); }, Rule::WithFile},

        {{DQPlace::FileSave, DQPlace::RowsFile}, u"saveCurrentFile:"_s, u"Save"_s, {}, {}, QKeySequence::Save, [w] { w->saveCurrentFile(); }},
        {{DQPlace::FileSave}, u"saveToFileDown:"_s, u"Save All"_s, {}, {}, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S), saveAll},
        {{DQPlace::FileSave}, saveAs, u"Save As..."_s, {}, {}, QKeySequence::SaveAs,
         [w, saveAs] { w->saveToFileDown(w->menuItem(saveAs)); }},
        {{DQPlace::FileRestore, DQPlace::RowsFile}, u"restoreDown:"_s, u"Restore"_s, {}, {}, {}, [w] { w->restoreDown(); }},
        {{DQPlace::FileRestore}, u"restoreAllDown:"_s, u"Restore All..."_s, {}, {}, {}, [w] { w->restoreAllDown(); }},
        {{DQPlace::EditClear, DQPlace::RowsFile}, u"clearTagsDown:"_s, u"Clear Tags"_s, {}, {}, {}, [w] { w->clearTagsDown(); }},
        {{DQPlace::EditClear}, u"clearAllTagsClicked:"_s, u"Clear All Tags..."_s, {}, {}, {}, [w] { w->clearAllTagsClicked(); }},
        {{DQPlace::EditApplyAll}, u"checkallApplytoAll:"_s, u"Check All Apply to All"_s, {}, {}, {}, [w] { w->checkallApplytoAll(); }},
        {{DQPlace::EditApplyAll}, u"unCheckallApplytoAll:"_s, u"Uncheck All Apply to All"_s, {}, {}, {},
         [w] { w->unCheckallApplytoAll(); }},
    };
    // clang-format on
    const struct {
        // Identifier and title are read as Latin-1 below, so these literals have to stay within
        // ASCII.
        const char* identifier;
        const char* title;
        ZORCaseModifyType type;
    } cases[] = {
        {"removeExtraSpaces:", "Remove Extra Spaces", ZORCaseModifyTrim},
        {"capitalizeEveryWords:", "Capitalize Every Word", ZORCaseModifyCapitalizeEveryWord},
        {"sentenceCase:", "Sentence case", ZORCaseModifySentenceCase},
        {"lowercaseClicked:", "lowercase", ZORCaseModifyLowerCase},
        {"uppercaseClicked:", "UPPERCASE", ZORCaseModifyUpperCase},
    };
    // The type is copied into the closure because the row refers to the local array, which is gone
    // once the table has been returned. Appending keeps the array's order, after the fixed rows.
    for (const auto& row : cases)
        rows.append({{DQPlace::EditCase},
                     QLatin1String(row.identifier),
                     QLatin1String(row.title),
                     {},
                     {},
                     {},
                     [w, type = row.type] { w->modifyShownTags(type); }});
    return rows;
}

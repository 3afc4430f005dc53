#include "library/DQMainWndFileCommands.h"

#include "library/DQFileCommandsMainCtl.h"

DQCommandTable DQMainWndFileCommands::commands(DQFileCommandsMainCtl& window)
{
    using Rule = DQCommandRule;
    DQFileCommandsMainCtl* w = &window;
    // Any sender but the Save As item saves in place.
    const auto saveAll = [w] { w->saveToFileDown(nullptr); };
    const QString saveAs = QLatin1String(SaveAsAction);
    DQCommandTable rows{
        {{DQPlace::Toolbar}, "saveAllTbItem", "Save All", "document-save-all", "Save every shown file", {}, saveAll, Rule::WithFile},
        {{DQPlace::Toolbar}, "restoreAllDown:", "Restore All", "document-revert", "Restore every changed file to the tags on disk",
         {}, [w] { w->restoreAllDown(); }, Rule::WithChanges},
        {{DQPlace::Button}, "restoreDown:", "Restore", "document-revert", "Restore the selected files to the tags on disk", {},
         [w] { w->restoreDown(); }, Rule::WithChanges},
        {{DQPlace::Button}, "clearTagsDown:", "Clear", "edit-clear", "Clear every tag of the selected files", {},
         [w] { w->clearTagsDown(); }, Rule::WithFile},
        {{DQPlace::Button}, "saveCurrentFile:", "Save", "document-save", "Save the selected file", {},
         [w] { w->saveCurrentFile(); }, Rule::WithFile},

        {{DQPlace::FileSave, DQPlace::RowsFile}, "saveCurrentFile:", "Save", {}, {}, QKeySequence::Save, [w] { w->saveCurrentFile(); }},
        {{DQPlace::FileSave}, "saveToFileDown:", "Save All", {}, {}, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S), saveAll},
        {{DQPlace::FileSave}, saveAs, "Save As...", {}, {}, QKeySequence::SaveAs,
         [w, saveAs] { w->saveToFileDown(w->menuItem(saveAs)); }},
        {{DQPlace::FileRestore, DQPlace::RowsFile}, "restoreDown:", "Restore", {}, {}, {}, [w] { w->restoreDown(); }},
        {{DQPlace::FileRestore}, "restoreAllDown:", "Restore All...", {}, {}, {}, [w] { w->restoreAllDown(); }},
        {{DQPlace::EditClear, DQPlace::RowsFile}, "clearTagsDown:", "Clear Tags", {}, {}, {}, [w] { w->clearTagsDown(); }},
        {{DQPlace::EditClear}, "clearAllTagsClicked:", "Clear All Tags...", {}, {}, {}, [w] { w->clearAllTagsClicked(); }},
        {{DQPlace::EditApplyAll}, "checkallApplytoAll:", "Check All Apply to All", {}, {}, {}, [w] { w->checkallApplytoAll(); }},
        {{DQPlace::EditApplyAll}, "unCheckallApplytoAll:", "Uncheck All Apply to All", {}, {}, {},
         [w] { w->unCheckallApplytoAll(); }},
    };
    const struct {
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
    for (const auto& row : cases)
        rows.append({{DQPlace::EditCase}, row.identifier, row.title, {}, {}, {}, [w, type = row.type] { w->modifyShownTags(type); }});
    return rows;
}

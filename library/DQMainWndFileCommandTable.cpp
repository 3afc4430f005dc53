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
        {{"toolbar"}, "saveAllTbItem", "Save All", "document-save-all", "Save every shown file", {}, saveAll, Rule::WithFile},
        {{"toolbar"}, "restoreAllDown:", "Restore All", "document-revert", "Restore every changed file to the tags on disk",
         {}, [w] { w->restoreAllDown(); }, Rule::WithChanges},
        {{"button"}, "restoreDown:", "Restore", "document-revert", "Restore the selected files to the tags on disk", {},
         [w] { w->restoreDown(); }, Rule::WithChanges},
        {{"button"}, "clearTagsDown:", "Clear", "edit-clear", "Clear every tag of the selected files", {},
         [w] { w->clearTagsDown(); }, Rule::WithFile},
        {{"button"}, "saveCurrentFile:", "Save", "document-save", "Save the selected file", {},
         [w] { w->saveCurrentFile(); }, Rule::WithFile},

        {{"File/save", "rows/file"}, "saveCurrentFile:", "Save", {}, {}, QKeySequence::Save, [w] { w->saveCurrentFile(); }},
        {{"File/save"}, "saveToFileDown:", "Save All", {}, {}, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S), saveAll},
        {{"File/save"}, saveAs, "Save As...", {}, {}, QKeySequence::SaveAs,
         [w, saveAs] { w->saveToFileDown(w->menuItem(saveAs)); }},
        {{"File/restore", "rows/file"}, "restoreDown:", "Restore", {}, {}, {}, [w] { w->restoreDown(); }},
        {{"File/restore"}, "restoreAllDown:", "Restore All...", {}, {}, {}, [w] { w->restoreAllDown(); }},
        {{"Edit/clear", "rows/file"}, "clearTagsDown:", "Clear Tags", {}, {}, {}, [w] { w->clearTagsDown(); }},
        {{"Edit/clear"}, "clearAllTagsClicked:", "Clear All Tags...", {}, {}, {}, [w] { w->clearAllTagsClicked(); }},
        {{"Edit/applyall"}, "checkallApplytoAll:", "Check All Apply to All", {}, {}, {}, [w] { w->checkallApplytoAll(); }},
        {{"Edit/applyall"}, "unCheckallApplytoAll:", "Uncheck All Apply to All", {}, {}, {},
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
        rows.append({{"Edit/case"}, row.identifier, row.title, {}, {}, {}, [w, type = row.type] { w->modifyShownTags(type); }});
    return rows;
}

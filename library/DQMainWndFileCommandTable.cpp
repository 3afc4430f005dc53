#include "library/DQMainWndFileCommands.h"

#include "library/DQFileCommandsMainCtl.h"

using namespace Qt::Literals::StringLiterals;

DQCommandTable DQMainWndFileCommands::commands(DQFileCommandsMainCtl& window)
{
    using Rule = DQCommandRule;
    DQFileCommandsMainCtl* w = &window;
    // Any sender but the Save As item saves in place.
    const auto saveAll = [w] { w->saveToFileDown(nullptr); };
    const QString saveAs = QLatin1String(SaveAsAction);
    // One command a row.
    // clang-format off
    DQCommandTable rows{
        {{u"toolbar"_s}, u"saveAllTbItem"_s, u"Save All"_s, u"document-save-all"_s, u"Save every shown file"_s, {}, saveAll, Rule::WithFile},
        {{u"toolbar"_s}, u"restoreAllDown:"_s, u"Restore All"_s, u"document-revert"_s, u"Restore every changed file to the tags on disk"_s,
         {}, [w] { w->restoreAllDown(); }, Rule::WithChanges},
        {{u"button"_s}, u"restoreDown:"_s, u"Restore"_s, u"document-revert"_s, u"Restore the selected files to the tags on disk"_s, {},
         [w] { w->restoreDown(); }, Rule::WithChanges},
        {{u"button"_s}, u"clearTagsDown:"_s, u"Clear"_s, u"edit-clear"_s, u"Clear every tag of the selected files"_s, {},
         [w] { w->clearTagsDown(); }, Rule::WithFile},
        {{u"button"_s}, u"saveCurrentFile:"_s, u"Save"_s, u"document-save"_s, u"Save the selected file"_s, {},
         [w] { w->saveCurrentFile(); }, Rule::WithFile},

        {{u"File/save"_s, u"rows/file"_s}, u"saveCurrentFile:"_s, u"Save"_s, {}, {}, QKeySequence::Save, [w] { w->saveCurrentFile(); }},
        {{u"File/save"_s}, u"saveToFileDown:"_s, u"Save All"_s, {}, {}, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S), saveAll},
        {{u"File/save"_s}, saveAs, u"Save As..."_s, {}, {}, QKeySequence::SaveAs,
         [w, saveAs] { w->saveToFileDown(w->menuItem(saveAs)); }},
        {{u"File/restore"_s, u"rows/file"_s}, u"restoreDown:"_s, u"Restore"_s, {}, {}, {}, [w] { w->restoreDown(); }},
        {{u"File/restore"_s}, u"restoreAllDown:"_s, u"Restore All..."_s, {}, {}, {}, [w] { w->restoreAllDown(); }},
        {{u"Edit/clear"_s, u"rows/file"_s}, u"clearTagsDown:"_s, u"Clear Tags"_s, {}, {}, {}, [w] { w->clearTagsDown(); }},
        {{u"Edit/clear"_s}, u"clearAllTagsClicked:"_s, u"Clear All Tags..."_s, {}, {}, {}, [w] { w->clearAllTagsClicked(); }},
        {{u"Edit/applyall"_s}, u"checkallApplytoAll:"_s, u"Check All Apply to All"_s, {}, {}, {}, [w] { w->checkallApplytoAll(); }},
        {{u"Edit/applyall"_s}, u"unCheckallApplytoAll:"_s, u"Uncheck All Apply to All"_s, {}, {}, {},
         [w] { w->unCheckallApplytoAll(); }},
    };
    // clang-format on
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
        rows.append({{u"Edit/case"_s},
                     QLatin1String(row.identifier),
                     QLatin1String(row.title),
                     {},
                     {},
                     {},
                     [w, type = row.type] { w->modifyShownTags(type); }});
    return rows;
}

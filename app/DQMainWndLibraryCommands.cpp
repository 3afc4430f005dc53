#include "app/DQMainWndLibraryCommands.h"

#include "app/MainWndController.h"

#include "DQUIKit/JKDropInTipsView.h"
#include "DQUIKit/MyTableView.h"
#include "library/DQLibraryViewController.h"
#include "platform/core/DQLocalizedString.h"

#include <QLineEdit>

DQCommandTable DQMainWndLibraryCommands::commands(MainWndController& window)
{
    using Rule = DQCommandRule;
    MainWndController* w = &window;
    // The library is made after the commands: each handler asks for it when it runs.
    const auto library = [w](void (DQLibraryViewController::*action)()) {
        return [w, action] { (w->libViewCtl()->*action)(); };
    };
    const auto import = [w] { w->importDown(); };
    DQCommandTable rows{
        {{"toolbar"}, "libAddFilesDown:", "Add", "list-add", "Add files and folders to the library", {}, import, Rule::Always},
        {{"toolbar"}, "segAddRemoveClicked:", "Remove", "list-remove", "Remove the selected files from the library", {},
         library(&DQLibraryViewController::removeDown), Rule::WithFile},
        {{"button"}, "previousDown:", {}, "go-previous", "Previous file", {}, [w] { w->previousDown(); }, Rule::WithSeveral},
        {{"button"}, "nextDown:", {}, "go-next", "Next file", {}, [w] { w->nextDown(); }, Rule::WithSeveral},

        {{"File/open"}, "importFilesDown:", "Import...", {}, {}, QKeySequence::Open, import, Rule::Always},
        {{"File/open"}, "libAddFilesDown:", "Add Files...", {}, {}, {}, import, Rule::Always},
        {{"File/export"}, "exportCSV:", "Export to CSV...", {}, {}, {}, [w] { w->exportCSV(); }},
        // Ctrl+A and Delete belong to the Edit menu's text items; in the library's list they
        // select all rows and remove the selected ones all the same (the list takes them itself).
        {{"Edit/select"}, "selectAllFiles:", "Select All Files", {}, {}, {},
         [w] { w->libViewCtl()->tableView()->selectAll(); }},
        {{"Edit/select"}, "searchLibrary:", "Search the Library", {}, {}, {},
         [w] { w->libViewCtl()->searchField()->setFocus(Qt::ShortcutFocusReason); }},
        {{"Edit/select"}, "findAndReplaceClicked:", "Find and Replace...", {}, {}, QKeySequence::Find,
         [w] { w->findAndReplaceClicked(); }},
        {{"Edit/library"}, "removeFilesDown:", "Remove from Library", {}, {}, {},
         library(&DQLibraryViewController::removeDown)},
        {{"Edit/library"}, "clearLibraryDown:", "Clear Library", {}, {}, {}, [w] { w->clearLibraryDown(); }},
        {{"View/files"}, "previousDown:", "Previous File", {}, {}, QKeySequence(Qt::ALT | Qt::Key_Up), [w] { w->previousDown(); }},
        {{"View/files"}, "nextDown:", "Next File", {}, {}, QKeySequence(Qt::ALT | Qt::Key_Down), [w] { w->nextDown(); }},
    };

    // The Library menu, and the same items (without their keys) in the rows' context menu.
    const QStringList both{QStringLiteral("Library/library"), QStringLiteral("rows/library")};
    const struct {
        const char* identifier;
        const char* title;
        QKeySequence key;
        std::function<void()> handler;
    } items[] = {
        {"tableViewDoubleClicked:", "Play", {}, [w] { w->playCurrentFile(); }},
        {"quicklookDown:", "Quick Look", QKeySequence(Qt::CTRL | Qt::Key_Y), library(&DQLibraryViewController::quicklookDown)},
        {"revealFinderDown:", "Show in File Manager", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R),
         library(&DQLibraryViewController::revealFinderDown)},
        {"showFileInfo:", "File Info", QKeySequence(Qt::CTRL | Qt::Key_I), [w] { w->showFileInfo(); }},
        {"goUpDown:", "Move Up", QKeySequence(Qt::CTRL | Qt::Key_Up), library(&DQLibraryViewController::goUpDown)},
        {"goDownDown:", "Move Down", QKeySequence(Qt::CTRL | Qt::Key_Down), library(&DQLibraryViewController::goDownDown)},
        {"convertUseKTR:", "Convert with Sorvane", {}, [w] { w->convertUseKTR(); }},
        {"removeDown:", "Remove from Library", {}, library(&DQLibraryViewController::removeDown)},
    };
    for (const auto& item : items)
        rows.append({both, item.identifier, DQLocalizedString(QLatin1String(item.title)), {}, {}, item.key, item.handler});

    // The bottom bar: the library reads which segment was chosen.
    const std::function<void()> segmentAction = library(&DQLibraryViewController::bottomSegmentDown);
    const struct {
        const char* identifier;
        const char* title;
        const char* icon;
        std::function<void()> handler;
    } segments[] = {
        {"importDown:", "Import", "list-add", segmentAction},
        {"removeDown:", "Remove", "list-remove", segmentAction},
        {"clearLibraryDown:", "Clear Library", "edit-clear-all", segmentAction},
        {"revealFinderDown:", "Show in File Manager", "system-file-manager", segmentAction},
        {"quicklookDown:", "Quick Look", "document-print-preview", segmentAction},
        {"showInfoDown:", "File Info", "dialog-information", segmentAction},
        {"exportCSV:", "Export CSV", "x-office-spreadsheet", [w] { w->exportCSV(); }},
    };
    for (const auto& segment : segments) {
        const QString title = DQLocalizedString(QLatin1String(segment.title));
        rows.append({{"segment"}, segment.identifier, title, segment.icon, title, {}, segment.handler, Rule::Always});
    }
    return rows;
}

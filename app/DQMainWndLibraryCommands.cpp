#include "app/DQMainWndLibraryCommands.h"

#include "DQUIKit/JKDropInTipsView.h"
#include "DQUIKit/MyTableView.h"
#include "library/DQLibraryViewController.h"
#include "platform/core/DQLocalizedString.h"

#include <QLineEdit>

DQCommandTable DQMainWndLibraryCommands::commands(DQLibraryCommandsContext& window)
{
    using Rule = DQCommandRule;
    DQLibraryCommandsContext* w = &window;
    const auto library = [w](void (DQLibraryViewController::*action)()) {
        return [w, action] { (w->libViewCtl()->*action)(); };
    };
    const auto import = library(&DQLibraryViewController::importDown);
    const auto previous = library(&DQLibraryViewController::selectPrevFile);
    const auto next = library(&DQLibraryViewController::selectNextFile);
    DQCommandTable rows{
        {{DQPlace::Toolbar}, "libAddFilesDown:", "Add", "list-add", "Add files and folders to the library", {}, import, Rule::Always},
        {{DQPlace::Toolbar}, "segAddRemoveClicked:", "Remove", "list-remove", "Remove the selected files from the library", {},
         library(&DQLibraryViewController::removeDown), Rule::WithFile},
        {{DQPlace::Button}, "previousDown:", {}, "go-previous", "Previous file", {}, previous, Rule::WithSeveral},
        {{DQPlace::Button}, "nextDown:", {}, "go-next", "Next file", {}, next, Rule::WithSeveral},

        {{DQPlace::FileOpen}, "importFilesDown:", "Import...", {}, {}, QKeySequence::Open, import, Rule::Always},
        {{DQPlace::FileOpen}, "libAddFilesDown:", "Add Files...", {}, {}, {}, import, Rule::Always},
        {{DQPlace::FileExport}, "exportCSV:", "Export to CSV...", {}, {}, {}, [w] { w->exportCSV(); }},
        // Ctrl+A and Delete belong to the Edit menu's text items; in the library's list they
        // select all rows and remove the selected ones all the same (the list takes them itself).
        {{DQPlace::EditSelect}, "selectAllFiles:", "Select All Files", {}, {}, {},
         [w] { w->libViewCtl()->tableView()->selectAll(); }},
        {{DQPlace::EditSelect}, "searchLibrary:", "Search the Library", {}, {}, {},
         [w] { w->libViewCtl()->searchField()->setFocus(Qt::ShortcutFocusReason); }},
        {{DQPlace::EditSelect}, "findAndReplaceClicked:", "Find and Replace...", {}, {}, QKeySequence::Find,
         [w] { w->findAndReplaceClicked(); }},
        {{DQPlace::EditLibrary}, "removeFilesDown:", "Remove from Library", {}, {}, {},
         library(&DQLibraryViewController::removeDown)},
        {{DQPlace::EditLibrary}, "clearLibraryDown:", "Clear Library", {}, {}, {}, library(&DQLibraryViewController::clearLibraryDown)},
        {{DQPlace::ViewFiles}, "previousDown:", "Previous File", {}, {}, QKeySequence(Qt::ALT | Qt::Key_Up), previous},
        {{DQPlace::ViewFiles}, "nextDown:", "Next File", {}, {}, QKeySequence(Qt::ALT | Qt::Key_Down), next},
    };

    // The Library menu, and the same items (without their keys) in the rows' context menu.
    const QList<DQPlace> both{DQPlace::LibraryLibrary, DQPlace::RowsLibrary};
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
        {"convertUseKTR:", "Convert with Sorvane", {}, library(&DQLibraryViewController::convertUseKTR)},
        {"removeDown:", "Remove from Library", {}, library(&DQLibraryViewController::removeDown)},
    };
    for (const auto& item : items)
        rows.append({both, item.identifier, DQLocalizedString(QLatin1String(item.title)), {}, {}, item.key, item.handler});

    // The bottom bar: the library reads which segment was chosen.
    const std::function<void()> segmentAction = library(&DQLibraryViewController::bottomSegmentDown);
    using Library = DQLibraryViewController;
    const struct {
        Library::Segment segment;
        const char* identifier;
        const char* title;
        const char* icon;
        std::function<void()> handler;
    } segments[] = {
        {Library::ImportSegment, "importDown:", "Import", "list-add", segmentAction},
        {Library::RemoveSegment, "removeDown:", "Remove", "list-remove", segmentAction},
        {Library::ClearSegment, "clearLibraryDown:", "Clear Library", "edit-clear-all", segmentAction},
        {Library::RevealSegment, "revealFinderDown:", "Show in File Manager", "system-file-manager", segmentAction},
        {Library::PreviewSegment, "quicklookDown:", "Quick Look", "document-print-preview", segmentAction},
        {Library::InfoSegment, "showInfoDown:", "File Info", "dialog-information", segmentAction},
        {Library::ExportSegment, "exportCSV:", "Export CSV", "x-office-spreadsheet", [w] { w->exportCSV(); }},
    };
    for (const auto& segment : segments) {
        const QString title = DQLocalizedString(QLatin1String(segment.title));
        rows.append({{DQPlace::Segment}, segment.identifier, title, segment.icon, title, {}, segment.handler, Rule::Always,
                     segment.segment});
    }
    return rows;
}

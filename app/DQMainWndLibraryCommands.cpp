/*
 * Builds the library's commands as a table of rows, each telling where a command appears, what it
 * is called and what runs when it is chosen. The rows come from three sources in turn: a literal
 * table for the toolbar, the buttons and the main menus, a list for the Library menu and the
 * context menu, and a list for the bottom bar. A handler goes either to the library's view
 * controller or back to the window. Building the table calls neither of them, so it can happen
 * before the view controller exists.
 */
#include "app/DQMainWndLibraryCommands.h"

#include "DQUIKit/JKDropInTipsView.h"
#include "DQUIKit/MyTableView.h"
#include "library/DQLibraryViewController.h"
#include "platform/core/DQLocalizedString.h"

#include <QLineEdit>

using namespace Qt::Literals::StringLiterals;

DQCommandTable DQMainWndLibraryCommands::commands(DQLibraryCommandsContext& window)
{
    using Rule = DQCommandRule;
    // The handlers copy this pointer, so the window has to outlive the table and whatever keeps a
    // handler from it.
    DQLibraryCommandsContext* w = &window;
    // Turns a member function of the view controller into a handler. The inner lambda holds just
    // the window and the function, and calls libViewCtl() at each run; fetching the controller
    // here would bind the handlers to one that is not made yet.
    const auto library = [w](void (DQLibraryViewController::*action)()) {
        return [w, action] { (w->libViewCtl()->*action)(); };
    };
    // A handler used by several rows is made once: this one serves the toolbar's Add and both
    // FileOpen rows, which therefore do the same thing.
    const auto import = library(&DQLibraryViewController::importDown);
    const auto previous = library(&DQLibraryViewController::selectPrevFile);
    // Stepping runs under two rules: the buttons ask for WithSeveral, while the menu rows name no
    // rule and get the row type's default.
    const auto next = library(&DQLibraryViewController::selectNextFile);
    // One command a row.
    // clang-format off
    DQCommandTable rows{
        {{DQPlace::Toolbar}, u"libAddFilesDown:"_s, u"Add"_s, u"list-add"_s, u"Add files and folders to the library"_s, {}, import, Rule::Always},
        {{DQPlace::Toolbar}, u"segAddRemoveClicked:"_s, u"Remove"_s, u"list-remove"_s, u"Remove the selected files from the library"_s, {},
         library(&DQLibraryViewController::removeDown), Rule::WithFile},
        {{DQPlace::Button}, u"previousDown:"_s, {}, u"go-previous"_s, u"Previous file"_s, {}, previous, Rule::WithSeveral},
        {{DQPlace::Button}, u"nextDown:"_s, {}, u"go-next"_s, u"Next file"_s, {}, next, Rule::WithSeveral},

        {{DQPlace::FileOpen}, u"importFilesDown:"_s, u"Import..."_s, {}, {}, QKeySequence::Open, import, Rule::Always},
        {{DQPlace::FileOpen}, u"libAddFilesDown:"_s, u"Add Files..."_s, {}, {}, {}, import, Rule::Always},
        {{DQPlace::FileExport}, u"exportCSV:"_s, u"Export to CSV..."_s, {}, {}, {}, [w] { w->exportCSV(); }},
        // Ctrl+A and Delete belong to the Edit menu's text items; in the library's list they
        // select all rows and remove the selected ones all the same (the list takes them itself).
        {{DQPlace::EditSelect}, u"selectAllFiles:"_s, u"Select All Files"_s, {}, {}, {},
         [w] { w->libViewCtl()->tableView()->selectAll(); }},
        {{DQPlace::EditSelect}, u"searchLibrary:"_s, u"Search the Library"_s, {}, {}, {},
         [w] { w->libViewCtl()->searchField()->setFocus(Qt::ShortcutFocusReason); }},
        {{DQPlace::EditSelect}, u"findAndReplaceClicked:"_s, u"Find and Replace..."_s, {}, {}, QKeySequence::Find,
         [w] { w->findAndReplaceClicked(); }},
        {{DQPlace::EditLibrary}, u"removeFilesDown:"_s, u"Remove from Library"_s, {}, {}, {},
         library(&DQLibraryViewController::removeDown)},
        {{DQPlace::EditLibrary}, u"clearLibraryDown:"_s, u"Clear Library"_s, {}, {}, {}, library(&DQLibraryViewController::clearLibraryDown)},
        {{DQPlace::ViewFiles}, u"previousDown:"_s, u"Previous File"_s, {}, {}, QKeySequence(Qt::ALT | Qt::Key_Up), previous},
        {{DQPlace::ViewFiles}, u"nextDown:"_s, u"Next File"_s, {}, {}, QKeySequence(Qt::ALT | Qt::Key_Down), next},
    };
    // clang-format on

    // The Library menu, and the same items (without their keys) in the rows' context menu.
    const QList<DQPlace> both{DQPlace::LibraryLibrary, DQPlace::RowsLibrary};
    const struct {
        const char* identifier;
        const char* title;
        QKeySequence key;
        // One type for two kinds of handler: the closures library() returns and the lambdas that
        // call the window.
        std::function<void()> handler;
    } items[] = {
        {"tableViewDoubleClicked:", "Play", {}, [w] { w->playCurrentFile(); }},
        {"quicklookDown:", "Quick Look", QKeySequence(Qt::CTRL | Qt::Key_Y),
         library(&DQLibraryViewController::quicklookDown)},
        {"revealFinderDown:", "Show in File Manager", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R),
         library(&DQLibraryViewController::revealFinderDown)},
        {"showFileInfo:", "File Info", QKeySequence(Qt::CTRL | Qt::Key_I), [w] { w->showFileInfo(); }},
        {"goUpDown:", "Move Up", QKeySequence(Qt::CTRL | Qt::Key_Up), library(&DQLibraryViewController::goUpDown)},
        {"goDownDown:", "Move Down", QKeySequence(Qt::CTRL | Qt::Key_Down),
         library(&DQLibraryViewController::goDownDown)},
        {"convertUseKTR:", "Convert with Sorvane", {}, library(&DQLibraryViewController::convertUseKTR)},
        {"removeDown:", "Remove from Library", {}, library(&DQLibraryViewController::removeDown)},
    };
    // An item becomes one row with two places, not two rows, so both menus share its title and
    // handler. The English title is also the key for its translation.
    for (const auto& item : items)
        rows.append({both,
                     QLatin1String(item.identifier),
                     DQLocalizedString(QLatin1String(item.title)),
                     {},
                     {},
                     item.key,
                     item.handler});

    // The bottom bar: the library reads which segment was chosen.
    const std::function<void()> segmentAction = library(&DQLibraryViewController::bottomSegmentDown);
    using Library = DQLibraryViewController;
    // Six segments share segmentAction and differ in their segment value; Export goes straight to
    // the window, as the FileExport row does. Identifiers recur across places with different
    // handlers: revealFinderDown: calls revealFinderDown() from the Library menu but
    // bottomSegmentDown() from the bar. An identifier alone therefore does not tell what runs.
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
        // Translated once and used twice, as the title and as the row's longer text.
        const QString title = DQLocalizedString(QLatin1String(segment.title));
        // Rows are filled by position, so the rule has to be written out here for the segment to
        // follow it.
        rows.append({{DQPlace::Segment},
                     QLatin1String(segment.identifier),
                     title,
                     QLatin1String(segment.icon),
                     title,
                     {},
                     segment.handler,
                     Rule::Always,
                     segment.segment});
    }
    // The order is fixed: 14 literal rows, then 8 menu items, then 7 segments, 29 in all.
    return rows;
}

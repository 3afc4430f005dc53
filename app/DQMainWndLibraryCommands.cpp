#include "app/DQMainWndLibraryCommands.h"

#include "app/MainWndController.h"

#include "DQUIKit/JKDropInTipsView.h"
#include "DQUIKit/MyTableView.h"
#include "library/DQLibraryViewController.h"
#include "platform/core/DQLocalizedString.h"

#include <QLineEdit>

using namespace Qt::Literals::StringLiterals;

DQCommandTable DQMainWndLibraryCommands::commands(MainWndController& window)
{
    using Rule = DQCommandRule;
    MainWndController* w = &window;
    // The library is made after the commands: each handler asks for it when it runs.
    const auto library = [w](void (DQLibraryViewController::*action)()) {
        return [w, action] { (w->libViewCtl()->*action)(); };
    };
    const auto import = [w] { w->importDown(); };
    // One command a row.
    // clang-format off
    DQCommandTable rows{
        {{u"toolbar"_s}, u"libAddFilesDown:"_s, u"Add"_s, u"list-add"_s, u"Add files and folders to the library"_s, {}, import, Rule::Always},
        {{u"toolbar"_s}, u"segAddRemoveClicked:"_s, u"Remove"_s, u"list-remove"_s, u"Remove the selected files from the library"_s, {},
         library(&DQLibraryViewController::removeDown), Rule::WithFile},
        {{u"button"_s}, u"previousDown:"_s, {}, u"go-previous"_s, u"Previous file"_s, {}, [w] { w->previousDown(); }, Rule::WithSeveral},
        {{u"button"_s}, u"nextDown:"_s, {}, u"go-next"_s, u"Next file"_s, {}, [w] { w->nextDown(); }, Rule::WithSeveral},

        {{u"File/open"_s}, u"importFilesDown:"_s, u"Import..."_s, {}, {}, QKeySequence::Open, import, Rule::Always},
        {{u"File/open"_s}, u"libAddFilesDown:"_s, u"Add Files..."_s, {}, {}, {}, import, Rule::Always},
        {{u"File/export"_s}, u"exportCSV:"_s, u"Export to CSV..."_s, {}, {}, {}, [w] { w->exportCSV(); }},
        // Ctrl+A and Delete belong to the Edit menu's text items; in the library's list they
        // select all rows and remove the selected ones all the same (the list takes them itself).
        {{u"Edit/select"_s}, u"selectAllFiles:"_s, u"Select All Files"_s, {}, {}, {},
         [w] { w->libViewCtl()->tableView()->selectAll(); }},
        {{u"Edit/select"_s}, u"searchLibrary:"_s, u"Search the Library"_s, {}, {}, {},
         [w] { w->libViewCtl()->searchField()->setFocus(Qt::ShortcutFocusReason); }},
        {{u"Edit/select"_s}, u"findAndReplaceClicked:"_s, u"Find and Replace..."_s, {}, {}, QKeySequence::Find,
         [w] { w->findAndReplaceClicked(); }},
        {{u"Edit/library"_s}, u"removeFilesDown:"_s, u"Remove from Library"_s, {}, {}, {},
         library(&DQLibraryViewController::removeDown)},
        {{u"Edit/library"_s}, u"clearLibraryDown:"_s, u"Clear Library"_s, {}, {}, {}, [w] { w->clearLibraryDown(); }},
        {{u"View/files"_s}, u"previousDown:"_s, u"Previous File"_s, {}, {}, QKeySequence(Qt::ALT | Qt::Key_Up), [w] { w->previousDown(); }},
        {{u"View/files"_s}, u"nextDown:"_s, u"Next File"_s, {}, {}, QKeySequence(Qt::ALT | Qt::Key_Down), [w] { w->nextDown(); }},
    };
    // clang-format on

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
        rows.append({both,
                     QLatin1String(item.identifier),
                     DQLocalizedString(QLatin1String(item.title)),
                     {},
                     {},
                     item.key,
                     item.handler});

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
        rows.append({{u"segment"_s},
                     QLatin1String(segment.identifier),
                     title,
                     QLatin1String(segment.icon),
                     title,
                     {},
                     segment.handler,
                     Rule::Always});
    }
    return rows;
}

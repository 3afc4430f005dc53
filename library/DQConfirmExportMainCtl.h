#pragma once

#include <QString>

#include <functional>

class DQLibraryViewController;
class DQLoadingWndCtl;
class DQSummaryWndCtl;
class QWidget;

// What the save worker needs of the main window: the edits still on their way, the apply-to-all
// merge, the library, the progress sheet, the status line, the encoding menu, the File Info
// window and the after-save step. Main thread.
class DQConfirmExportMainCtl {
public:
    virtual ~DQConfirmExportMainCtl() = default;

    // Edits asked for that have not reached the files yet (a replace waiting for its search, an
    // auto-tag or download run): a save waits for them, so that it writes what they change.
    virtual bool hasPendingEdits() const = 0;
    virtual bool isAnyApplyallSelected() const = 0;
    // The apply-to-all merge of the boxes and values the panels show now, to be run later on
    // this thread: a save takes it when asked for and runs it once the pending edits landed,
    // whatever a refresh of the panels unticked meanwhile.
    virtual std::function<void()> applyAllMerge() const = 0;
    virtual DQLibraryViewController* libViewCtl() const = 0;
    virtual DQLoadingWndCtl* loadWndCtl() const = 0;
    // The window the sheets are shown on.
    virtual QWidget* sheetParentWindow() const = 0;
    virtual void postBottomNotification(const QString& text) = 0;
    // The name the status line gives the menu that chooses the encoding of 8-bit tag text.
    virtual QString encodingMenuName() const = 0;
    // The window's step after a save; done runs once it is over, in a later turn of the event
    // loop where the step refreshes much.
    virtual void doSomethingAfterSave(bool clearLibrary, const std::function<void()>& done) = 0;
    // Null until the File Info window was first asked for.
    virtual DQSummaryWndCtl* summaryWndCtl() const = 0;
};

#pragma once

#include "engine/ZORAudioFile.h"

#include "platform/core/Workers.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <atomic>
#include <memory>

class DQConfirmExportWndCtl;
class DQLibraryViewController;
class DQLoadingWndCtl;
class QAction;
class QWidget;

// The main window's file commands over the selected or the shown files: saving, restoring,
// clearing and the case conversion, each refreshing the window after it. The window gives the
// files, its refresh and its sheets. A restore of more than one file reads them on workers
// under the progress sheet, whose Cancel leaves the files not restored yet as they are.
// Main thread.
class DQFileCommandsMainCtl {
public:
    using Files = QList<ZORAudioFilePtr>;

    virtual ~DQFileCommandsMainCtl() = default;

    // The window's menu item of that action, or null.
    virtual QAction* menuItem(const QString& action) const = 0;
    virtual DQLibraryViewController* libViewCtl() const = 0;
    virtual DQConfirmExportWndCtl* confirmWndCtl() const = 0;
    virtual DQLoadingWndCtl* loadWndCtl() const = 0;
    virtual QWidget* sheetParentWindow() const = 0;
    virtual Files shownFiles() const = 0;
    virtual Files selectedFiles() const = 0;
    virtual ZORAudioFilePtr selectedFile() const = 0;
    virtual qint64 getLibraryDirtyCount() const = 0;
    virtual void flushEditPanelWithItem(const ZORAudioFilePtr& file) = 0;
    virtual void postBottomNotification(const QString& text) = 0;
    // Tells the status line and the panels what a conversion changed.
    virtual void postNotificationTagChangeCount(qint64 files, qint64 tags) = 0;
    virtual void checkallApplytoAll() = 0;
    virtual void unCheckallApplytoAll() = 0;
    // Save All of the shown files, or Save As when the sender is the Save As item.
    virtual void saveToFileDown(const QAction* sender) = 0;

    void saveCurrentFile();
    void restoreDown();
    void restoreAllDown();
    void doRestoreAllFiles();
    // Whether a restore is under way, and the progress sheet's Cancel for it.
    bool isRestoring() const { return m_restoring; }
    void cancelRestore() { m_restoreCanceled->store(true); }
    void clearTagsDown();
    void clearAllTagsClicked();
    // Case conversion over the shown files.
    void modifyShownTags(qint64 type);
    void removeExtraSpaces() { modifyShownTags(ZORCaseModifyTrim); }
    void capitalizeEveryWords() { modifyShownTags(ZORCaseModifyCapitalizeEveryWord); }
    void sentenceCase() { modifyShownTags(ZORCaseModifySentenceCase); }
    void lowercaseClicked() { modifyShownTags(ZORCaseModifyLowerCase); }
    void uppercaseClicked() { modifyShownTags(ZORCaseModifyUpperCase); }

private:
    void restoreFiles(const Files& files);
    // The panels, the table and the status line after a restore.
    void restoreFinished(qint64 restored);

    bool m_restoring = false;
    platform::Workers::CancelFlag m_restoreCanceled = std::make_shared<std::atomic<bool>>(false);
};

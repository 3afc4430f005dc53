/*
 * Carries out the main window's commands on the selected or shown files, reaching the window only
 * through the virtual methods it implements. Restores all end in restoreFinished, whether done at
 * once or by a background job. m_restoring is set for the length of such a job and
 * m_restoreCanceled is the flag shared with it. The tag commands run directly and then refresh the
 * edit panel or report their counts.
 */
#include "library/DQFileCommandsMainCtl.h"

#include "DQUIKit/DQLoadingWndCtl.h"
#include "library/DQConfirmExportWndCtl.h"
#include "library/DQLibraryRestorer.h"
#include "library/DQLibraryViewController.h"
#include "library/DQMainWndFileCommands.h"
#include "platform/core/DQLocalizedString.h"

void DQFileCommandsMainCtl::saveCurrentFile()
{
    if (const ZORAudioFilePtr file = selectedFile())
        confirmWndCtl()->startWithItems({file}, false, false);
}

void DQFileCommandsMainCtl::restoreFiles(const Files& files)
{
    // A second request during a running job is ignored, since both would share the one cancel flag
    // and progress sheet.
    if (m_restoring)
        return;
    const Files dirty = DQLibraryRestorer::dirtyFiles(files);
    // One changed file is restored at once without the sheet. With none, the panel and table are
    // still refreshed, but no status text is posted unless the restore count is above zero.
    if (dirty.size() <= 1) {
        restoreFinished(DQLibraryRestorer::restoreNow(dirty));
        return;
    }
    m_restoring = true;
    // Cleared before the job starts, or a Cancel from the previous restore would still be set and
    // stop this one.
    m_restoreCanceled->store(false);
    DQLoadingWndCtl* progress = loadWndCtl();
    DQLibraryRestorer::Callbacks callbacks;
    callbacks.progressed = [progress](double fraction, const QString& path) {
        if (progress)
            progress->updateProgress(fraction, path);
    };
    callbacks.finished = [this, progress](qint64 restored) {
        if (progress)
            progress->endLoading();
        // Cleared before the refresh, so isRestoring() already answers false to whatever
        // restoreFinished calls.
        m_restoring = false;
        restoreFinished(restored);
    };
    // The job's steps are dropped once the library is gone.
    DQLibraryRestorer::start(dirty, m_restoreCanceled, libViewCtl(), std::move(callbacks));
    if (progress)
        progress->startLoading(DQLocalizedString(QStringLiteral("RestoringPrgTip")), sheetParentWindow());
}

void DQFileCommandsMainCtl::restoreFinished(qint64 restored)
{
    flushEditPanelWithItem(selectedFile());
    libViewCtl()->reloadData();
    if (restored > 0)
        postBottomNotification(DQMainWndFileCommands::restoredStatusText(restored));
}

void DQFileCommandsMainCtl::restoreDown()
{
    restoreFiles(selectedFiles());
}

void DQFileCommandsMainCtl::doRestoreAllFiles()
{
    restoreFiles(shownFiles());
}

void DQFileCommandsMainCtl::restoreAllDown()
{
    if (DQMainWndFileCommands::confirmRestoreAll(getLibraryDirtyCount(), sheetParentWindow()))
        doRestoreAllFiles();
}

void DQFileCommandsMainCtl::clearTagsDown()
{
    const ZORAudioFilePtr file = selectedFile();
    if (!file)
        return;
    DQMainWndFileCommands::clearTags(selectedFiles());
    flushEditPanelWithItem(file);
}

void DQFileCommandsMainCtl::clearAllTagsClicked()
{
    // Taken before the question is asked, and the same file is used for the refresh afterwards.
    const ZORAudioFilePtr file = selectedFile();
    if (!file || !DQMainWndFileCommands::confirmClearAllTags(sheetParentWindow()))
        return;
    DQMainWndFileCommands::clearTags(shownFiles());
    flushEditPanelWithItem(file);
}

void DQFileCommandsMainCtl::modifyShownTags(qint64 type)
{
    qint64 files = 0;
    qint64 tags = 0;
    DQMainWndFileCommands::modifyTags(shownFiles(), type, &files, &tags);
    postNotificationTagChangeCount(files, tags);
}

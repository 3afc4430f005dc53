#include "library/DQFileCommandsMainCtl.h"

#include "library/DQConfirmExportWndCtl.h"
#include "library/DQLibraryViewController.h"
#include "library/DQMainWndFileCommands.h"

void DQFileCommandsMainCtl::saveCurrentFile()
{
    if (const ZORAudioFilePtr file = selectedFile())
        confirmWndCtl()->startWithItems({file}, false, false);
}

qint64 DQFileCommandsMainCtl::restoreFiles(const Files& files)
{
    const qint64 restored = DQMainWndFileCommands::restoreFiles(files);
    flushEditPanelWithItem(selectedFile());
    libViewCtl()->reloadData();
    if (restored > 0)
        postBottomNotification(DQMainWndFileCommands::restoredStatusText(restored));
    return restored;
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

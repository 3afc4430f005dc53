#pragma once

#include "engine/ZORAudioFile.h"
#include "library/DQLibraryViewController.h"

class DQLoadingWndCtl;
class QAction;
class QWidget;

// What the library's tool sheets (rename, file name to tag) and their commands need of the main
// window: the library, the window they are shown on, the progress sheet, stepping through the
// library, the file the general tag panel shows and saving the shown files. Main thread.
class DQLibraryToolMainCtl {
public:
    virtual ~DQLibraryToolMainCtl() = default;

    virtual DQLibraryViewController* libViewCtl() const = 0;
    virtual QWidget* sheetParentWindow() const = 0;
    virtual DQLoadingWndCtl* loadWndCtl() const = 0;
    virtual void previousDown() = 0;
    virtual void nextDown() = 0;
    // False when a shown file has unsaved changes or a pending write.
    virtual bool appShouldTerminate() const = 0;
    // Save All of the shown files, or Save As when the sender is the Save As item.
    virtual void saveToFileDown(const QAction* sender) = 0;

    // Selects the previous or the next file of the library; answers the selected file.
    ZORAudioFilePtr stepSelection(bool forward)
    {
        forward ? nextDown() : previousDown();
        return libViewCtl()->selectedItem();
    }
};

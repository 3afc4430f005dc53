#pragma once

#include "DQUIKit/DQCommand.h"

class DQLibraryViewController;

// What the library's commands use of the window. Main thread.
class DQLibraryCommandsContext {
public:
    virtual ~DQLibraryCommandsContext() = default;

    // Made after the commands: each handler asks for it when it runs.
    virtual DQLibraryViewController* libViewCtl() const = 0;
    // The library's selected file in the mini player; nothing without one.
    virtual void playCurrentFile() = 0;
    virtual void showFileInfo() = 0;
    virtual void exportCSV() = 0;
    // Shows the find-and-replace page with its Find field focused.
    virtual void findAndReplaceClicked() = 0;
};

// The library's commands in the main window: adding and removing files, selecting, searching
// and stepping through them, the Library menu, its rows' context menu and the bottom bar.
class DQMainWndLibraryCommands {
public:
    DQMainWndLibraryCommands() = delete;

    static DQCommandTable commands(DQLibraryCommandsContext& window);
};

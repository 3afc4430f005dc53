#pragma once

#include "DQUIKit/DQCommand.h"

class MainWndController;

// The library's commands in the main window: adding and removing files, selecting, searching
// and stepping through them, the Library menu, its rows' context menu and the bottom bar.
class DQMainWndLibraryCommands {
public:
    DQMainWndLibraryCommands() = delete;

    static DQCommandTable commands(MainWndController& window);
};

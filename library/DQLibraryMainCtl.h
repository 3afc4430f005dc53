#pragma once

#include "player/DQMiniPlayerMainCtl.h"

class QWidget;

// What the library's actions need of the main window, beside what its mini player needs:
// the File Info window and the window its sheets are shown on. Main thread.
class DQLibraryMainCtl : public DQMiniPlayerMainCtl {
public:
    virtual void showFileInfo() = 0;
    virtual QWidget* sheetParentWindow() const = 0;
};

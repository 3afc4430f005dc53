#pragma once

#include "engine/ZORAudioFile.h"

class DQLibraryViewController;

// The library's listener (the main window). Both methods are optional.
class DQLibraryViewCtlDelegate {
public:
    virtual ~DQLibraryViewCtlDelegate() = default;

    // The selection changed or was announced again; file is null with no selection.
    virtual void libraryDidSelectObj(DQLibraryViewController* library, const ZORAudioFilePtr& file)
    {
        Q_UNUSED(library);
        Q_UNUSED(file);
    }
    // Files were added or removed.
    virtual void libraryContentDidChanged(DQLibraryViewController* library) { Q_UNUSED(library); }
};

#pragma once

#include "engine/ZORAudioFile.h"

class DQMusicBrainzSearchWndCtl;

// Which file the MusicBrainz sheet searches for and writes into.
class DQMusicBrainzSearchWndCtlDataSource {
public:
    virtual ~DQMusicBrainzSearchWndCtlDataSource() = default;
    // Null when no file is selected.
    virtual ZORAudioFilePtr mbSearchWndCtlGetSelectedAudioFile(DQMusicBrainzSearchWndCtl* sheet) = 0;
};

// Moves the sheet to another file.
class DQMusicBrainzSearchWndCtlDelegate {
public:
    virtual ~DQMusicBrainzSearchWndCtlDelegate() = default;
    virtual void mbSearchWndCtlDidClickNext(DQMusicBrainzSearchWndCtl*) {}
    virtual void mbSearchWndCtlDidClickPrev(DQMusicBrainzSearchWndCtl*) {}
};

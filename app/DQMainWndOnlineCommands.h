#pragma once

#include "DQUIKit/DQCommand.h"

class DQAmazonSearchWndCtl;
class DQMusicBrainzSearchWndCtl;
class MainWndController;

// The online look-ups of the main window: the MusicBrainz and Amazon sheets, each made on first
// use and following the library's selection, and the automatic identification of tags.
class DQMainWndOnlineCommands {
public:
    DQMainWndOnlineCommands() = delete;

    // The rows of the Online menu's look-ups, their toolbar item and the rows' context menu.
    static DQCommandTable commands(MainWndController& window);
    // Opens the sheet on the selected file and starts its search.
    static void searchFromMusicBrainz(MainWndController& window, DQMusicBrainzSearchWndCtl*& sheet);
    static void searchFromAmazon(MainWndController& window, DQAmazonSearchWndCtl*& sheet);
    // Steps the library's selection by one (step -1 or 1) and searches the file then selected.
    static void stepMusicBrainz(MainWndController& window, DQMusicBrainzSearchWndCtl* sheet, int step);
    static void stepAmazon(MainWndController& window, int step);
    // Queues the selected files, or all of the library's.
    static void identifyTags(MainWndController& window, bool all);
};

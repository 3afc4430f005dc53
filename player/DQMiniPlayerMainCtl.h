#pragma once

#include "engine/ZORAudioFile.h"

#include <QList>

class DQStatusTipsLabel;

// What the mini player needs of the window around it: the library's shown list, the lyric
// editor's state, playing the selected file and the status line. Main thread.
class DQMiniPlayerMainCtl {
public:
    virtual ~DQMiniPlayerMainCtl() = default;

    // Whether the lyric editor sheet is open.
    virtual bool isEdittingLyric() const = 0;
    // Plays the library's selected file in the mini player; nothing without one.
    virtual void playCurrentFile() = 0;
    virtual DQStatusTipsLabel* bottomTipsLbl() const = 0;
    // The files the library shows, in their order.
    virtual QList<ZORAudioFilePtr> filteredItems() const = 0;
    // The file after this one in the shown list; none for the last, an empty list or without
    // a selection.
    virtual ZORAudioFilePtr nextItem(const ZORAudioFilePtr& file) = 0;
};

#pragma once

// What the lyric editor asks of the main window: play the library's selected file in the mini
// player, move the library selection, and take back a lyric the editor has written (which
// refreshes the lyrics panel and the mini player). Main thread.
class DQQuenlitMainCtl {
public:
    virtual ~DQQuenlitMainCtl() = default;

    virtual void playCurrentFile() = 0;
    virtual void previousDown() = 0;
    virtual void nextDown() = 0;
    virtual void currentLyricChanged() = 0;
};

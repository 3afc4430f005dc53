#pragma once

#include "engine/ZORAudioFile.h"

#include "platform/core/NotificationCenter.h"

#include <vector>

// Collects the file status notifications posted from its creation on (those still queued from
// earlier work are let through first), with the thread each was delivered on.
class StatusRecorder {
public:
    StatusRecorder();

    // Lets queued notifications arrive.
    static void drain();

    std::vector<ZORAudioFilePtr> objects;
    std::vector<bool> onMainThread;
    // How many notifications brought them.
    int notes = 0;

private:
    platform::ScopedObserver m_observer;
};

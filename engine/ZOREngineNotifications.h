#pragma once

#include <QString>

// Posted on the main thread when a file's dirty state flips; the object is the
// ZORAudioFilePtr whose state changed, with no user information.
extern const QString DQAudioItemStatusChangeNotification;

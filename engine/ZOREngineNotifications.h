#pragma once

#include "platform/core/NotificationCenter.h"

#include <QList>
#include <QString>

#include <memory>

class ZORAudioFile;

// Posted on the main thread when files' dirty states flip, with no user information. A burst
// of changes comes as one notification without an object, carrying the files in order; a
// single file may come as the object. statusChangedFiles() reads both.
extern const QString DQAudioItemStatusChangeNotification;

// The files whose status a DQAudioItemStatusChangeNotification reports, in order.
QList<std::shared_ptr<ZORAudioFile>> statusChangedFiles(const platform::Notification& note);

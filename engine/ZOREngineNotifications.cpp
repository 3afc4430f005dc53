#include "engine/ZOREngineNotifications.h"

const QString DQAudioItemStatusChangeNotification = QStringLiteral("DQAudioItemStatusChangeNotification");

#include "online/DQOnlineLog.h"

Q_LOGGING_CATEGORY(lcOnline, "orrelby.online", QtInfoMsg)

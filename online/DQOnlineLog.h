#pragma once

#include <QLoggingCategory>

// Diagnostics of the online look-ups; quiet unless enabled (QT_LOGGING_RULES="orrelby.online.debug=true").
Q_DECLARE_LOGGING_CATEGORY(lcOnline)

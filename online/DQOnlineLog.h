#pragma once

#include <QLoggingCategory>

// Diagnostics of the online look-ups; quiet unless ORRELBY_DEBUG is set (or QT_LOGGING_RULES enables them).
Q_DECLARE_LOGGING_CATEGORY(lcOnline)

/*
 * Defines the strings that key an apply-to-all record's entries.
 */
#include "app/core/DQApplyAllKeys.h"

const QString DQApplyAllMapKey = QStringLiteral("MapKey");
const QString DQApplyAllStringKey = QStringLiteral("String");
const QString DQApplyAllUseFilenameKey = QStringLiteral("UseFilename");

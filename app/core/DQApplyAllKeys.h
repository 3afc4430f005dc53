#pragma once

#include <QString>

// Keys of an apply-to-all record: the tag key, its value (absent: remove the field), and for
// the title whether each file's own name is to be used instead. The panels write the records,
// the save reads them.
extern const QString DQApplyAllMapKey;
extern const QString DQApplyAllStringKey;
extern const QString DQApplyAllUseFilenameKey;

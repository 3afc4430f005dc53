#pragma once

#include <QString>

// Posted by a field when its restore button is shown or hidden; user info {"tagKey": key}.
extern const QString DQEditorViewItemRestoreStatusChangedNotification;
// Asks every tag tab to recompute its dirty mark; no user info.
extern const QString DQEditorForceUpdateTabViewItemNotification;
// Posted by a tag panel after it wrote a value into its files; user info {"tagKey": key}.
extern const QString DQTagsTransformerValueChangedNotification;

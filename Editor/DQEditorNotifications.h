#pragma once

#include <QString>

// Posted by a field when its restore button is shown or hidden; user info {"tagKey": key}.
extern const QString DQEditorViewItemRestoreStatusChangedNotification;
// Asks every tag tab to recompute its dirty mark; no user info.
extern const QString DQEditorForceUpdateTabViewItemNotification;
// Posted when a picture's cover type changed; the object is the picture, or none when the
// pictures of several files changed.
extern const QString DQAudioArtworkCoverTypeChangedNotification;
// Posted by a tag panel after it wrote a value into its files; user info {"tagKey": key}.
extern const QString DQTagsTransformerValueChangedNotification;

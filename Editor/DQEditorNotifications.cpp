/*
 * Defines the names the editor's notifications are posted under; each text repeats its constant's
 * name, which keeps the four distinct from one another.
 */
#include "Editor/DQEditorNotifications.h"

const QString DQEditorViewItemRestoreStatusChangedNotification =
    QStringLiteral("DQEditorViewItemRestoreStatusChangedNotification");
const QString DQEditorForceUpdateTabViewItemNotification = QStringLiteral("DQEditorForceUpdateTabViewItemNotification");
const QString DQAudioArtworkCoverTypeChangedNotification = QStringLiteral("DQAudioArtworkCoverTypeChangedNotification");
const QString DQTagsTransformerValueChangedNotification = QStringLiteral("DQTagsTransformerValueChangedNotification");

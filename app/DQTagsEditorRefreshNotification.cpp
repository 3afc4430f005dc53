#include "app/DQAppNotifications.h"

// Kept apart from the other names so that an archive that still defines it for itself takes
// precedence without a second definition.
const QString DQTagsEditorViewCtlRefreshViewNotification = QStringLiteral("DQTagsEditorViewCtlRefreshViewNotification");

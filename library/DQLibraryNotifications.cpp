/*
 * Gives the notification name its one definition, shared by all users.
 */
#include "library/DQLibraryNotifications.h"

const QString DQTagsEditorViewCtlRefreshViewNotification = QStringLiteral("DQTagsEditorViewCtlRefreshViewNotification");

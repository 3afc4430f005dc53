/*
 * Defines the names under which notifications are posted and observed, and one user info key; each
 * string repeats its constant's name, which keeps them all distinct.
 */
#include "app/core/DQAppNotifications.h"

const QString DQTagsEditorViewCtlRefreshViewNotification = QStringLiteral("DQTagsEditorViewCtlRefreshViewNotification");
const QString DQCustomListItemsChangedNotification = QStringLiteral("DQCustomListItemsChangedNotification");
const QString DQCustomListNotiUInfoKey = QStringLiteral("DQCustomListNotiUInfoKey");
const QString DQFindReplaceSelectionChangeNotification = QStringLiteral("DQFindReplaceSelectionChangeNotification");
const QString DQFindReplaceDoubleClickNotification = QStringLiteral("DQFindReplaceDoubleClickNotification");

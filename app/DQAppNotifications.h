#pragma once

#include <QString>

// Asks every tag panel to re-read its fields after tag values changed elsewhere; no user info.
extern const QString DQTagsEditorViewCtlRefreshViewNotification;
// Posted after a value list of the "Custom Lists" pane changed; user info
// {DQCustomListNotiUInfoKey: "genre", "mood" or "mediakind"}.
extern const QString DQCustomListItemsChangedNotification;
extern const QString DQCustomListNotiUInfoKey;

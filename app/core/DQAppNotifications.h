#pragma once

#include <QString>

// Asks every tag panel to re-read its fields after tag values changed elsewhere; no user info.
extern const QString DQTagsEditorViewCtlRefreshViewNotification;
// Posted after a value list of the "Custom Lists" pane changed; user info
// {DQCustomListNotiUInfoKey: "genre", "mood" or "mediakind"}.
extern const QString DQCustomListItemsChangedNotification;
extern const QString DQCustomListNotiUInfoKey;
// Posted on the main thread by the find-and-replace pane when its selected row changes to a row
// that stands for something: the object is the DQFRResultItemPtr of a hit row or the
// ZORAudioFilePtr of a file row; no user info.
extern const QString DQFindReplaceSelectionChangeNotification;
// Posted on the main thread when a hit row is double-clicked; the object is the DQFRResultItemPtr.
extern const QString DQFindReplaceDoubleClickNotification;

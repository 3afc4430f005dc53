#pragma once

#include <QString>

// Asks every tag panel to re-read its fields after tag values changed elsewhere; object
// null, no user information.
extern const QString DQTagsEditorViewCtlRefreshViewNotification;

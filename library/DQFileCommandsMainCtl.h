#pragma once

#include <QString>
#include <QtGlobal>

class QAction;

// What the file commands' rows run in the main window: saving, restoring and clearing the
// selected or the shown files, the apply-to-all boxes and the case conversion. Main thread.
class DQFileCommandsMainCtl {
public:
    virtual ~DQFileCommandsMainCtl() = default;

    // The window's menu item of that action, or null.
    virtual QAction* menuItem(const QString& action) const = 0;
    virtual void saveCurrentFile() = 0;
    // Save All of the shown files, or Save As when the sender is the Save As item.
    virtual void saveToFileDown(const QAction* sender) = 0;
    virtual void restoreDown() = 0;
    virtual void restoreAllDown() = 0;
    virtual void clearTagsDown() = 0;
    virtual void clearAllTagsClicked() = 0;
    virtual void checkallApplytoAll() = 0;
    virtual void unCheckallApplytoAll() = 0;
    // One case conversion (a ZORCaseModifyType) over the shown files.
    virtual void modifyShownTags(qint64 type) = 0;
};

#pragma once

#include "engine/ZORAudioFile.h"

#include <QList>
#include <QString>

class QWidget;

// What the file buttons, toolbar items and top texts show for a selection.
struct DQMainButtonState {
    bool hasFile = false;
    bool restoreEnabled = false;
    bool showPathControl = false;
};

// The rules behind the main window's state: what counts as changed, the quit check and its
// question, the button rules and the texts of the top bar and the status line.
class DQMainWndStateCommands {
public:
    using Files = QList<ZORAudioFilePtr>;

    DQMainWndStateCommands() = delete;

    // Files that a save would write: changed values or a pending write.
    static bool hasPendingWrite(const ZORAudioFilePtr& file);
    // The quit check: no shown file has a pending write.
    static bool nothingPending(const Files& shown);
    // Asks Exit or Cancel, telling of the pending files the filter hides; true for Exit.
    static bool confirmExit(qint64 hiddenPending, QWidget* parent);
    // Files with a pending write in the library that the shown list leaves out.
    static qint64 hiddenPendingCount(const Files& library, const Files& shown);
    static DQMainButtonState buttonStateFor(bool hasFile, qsizetype selectedCount, qint64 dirtyCount);
    static QString selectionText(qsizetype selectedCount);
    // The status line for the shown files: their number, how many are changed, their total time.
    static QString statusLineText(qsizetype shown, qint64 dirty, qint64 durationMs);
};

#pragma once

#include "DQUIKit/DQCommand.h"
#include "engine/ZORAudioFile.h"

#include <QList>
#include <QString>

class MainWndController;
class QMenu;

// The text-encoding choice and the window's side of it: the button and its menu.
class DQMainWndEncodingCommands {
public:
    using Files = QList<ZORAudioFilePtr>;

    DQMainWndEncodingCommands() = delete;

    // Makes the named encoding the one tag text is re-read in (UTF-8 for a name the table does
    // not hold) and marks every shown file for writing.
    static void confirmEncoding(const QString& name, const Files& shown);
    // The row of the encoding button, which shows the chosen name.
    static DQCommandTable commands(MainWndController& window);
    // The button's menu, made on first use, with the chosen name marked.
    static QMenu* prepareMenu(MainWndController& window);
    static void popUpMenu(MainWndController& window);
    // Shows the name on the button and re-reads the shown files in it.
    static void choose(MainWndController& window, const QString& name);
    static void reset(MainWndController& window);
    static void confirm(MainWndController& window);
};

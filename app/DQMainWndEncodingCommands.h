#pragma once

#include "DQUIKit/DQCommand.h"
#include "engine/ZORAudioFile.h"

#include <QList>
#include <QString>

#include <functional>

class QMenu;
class QToolButton;

// What the encoding commands use of the window. Main thread.
class DQEncodingCommandsContext {
public:
    using Files = QList<ZORAudioFilePtr>;

    virtual ~DQEncodingCommandsContext() = default;

    // The button that shows the chosen name; its menu pops up under it.
    virtual QToolButton* encodingButton() const = 0;
    // The button's menu, null until made.
    virtual QMenu* encodingMenu() const = 0;
    virtual QMenu* makeEncodingMenu(const std::function<void(const QString& name)>& choose,
                                    const std::function<void()>& reset)
        = 0;
    virtual Files shownFiles() const = 0;
    // Shows the selection and the library again, read in the encoding chosen.
    virtual void encodingChanged() = 0;
};

// The text-encoding choice and the window's side of it: the button and its menu.
class DQMainWndEncodingCommands {
public:
    using Files = QList<ZORAudioFilePtr>;

    DQMainWndEncodingCommands() = delete;

    // Makes the named encoding the one tag text is re-read in (UTF-8 for a name the table does
    // not hold) and marks every shown file for writing.
    static void confirmEncoding(const QString& name, const Files& shown);
    // The row of the encoding button, which shows the chosen name.
    static DQCommandTable commands(DQEncodingCommandsContext& window);
    // The button's menu, made on first use, with the chosen name marked.
    static QMenu* prepareMenu(DQEncodingCommandsContext& window);
    static void popUpMenu(DQEncodingCommandsContext& window);
    // Shows the name on the button and re-reads the shown files in it.
    static void choose(DQEncodingCommandsContext& window, const QString& name);
    static void reset(DQEncodingCommandsContext& window);
    static void confirm(DQEncodingCommandsContext& window);
    // The name by which messages point at the menu: the one its button shows, of the encoding
    // chosen now.
    static QString menuName(const DQEncodingCommandsContext& window);
};

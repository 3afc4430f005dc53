/*
 * Carries a choice of text encoding from the button to the files. The button's text holds the
 * state: choose writes the name there, confirm reads it back, and confirmEncoding looks up its
 * codec, sets it globally and marks the shown files. The window is told to refresh after that. A
 * reset takes the same path with the default name.
 */
#include "app/DQMainWndEncodingCommands.h"

#include "app/MainWndBuilder.h"
#include "app/core/DQTextEncodings.h"
#include "app/core/ZORExtension.h"

#include "platform/core/DQLog.h"

#include <QMenu>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;

void DQMainWndEncodingCommands::confirmEncoding(const QString& name, const Files& shown)
{
    const auto found = gEncodingTable().constFind(name);
    setGEncoding(found != gEncodingTable().constEnd() ? found->codecName : QStringLiteral("UTF-8"));
    for (const ZORAudioFilePtr& file : shown)
        file->setEncodingChanged(true);
}

DQCommandTable DQMainWndEncodingCommands::commands(DQEncodingCommandsContext& window)
{
    DQEncodingCommandsContext* w = &window;
    // One command a row.
    // clang-format off
    return {{{DQPlace::Button}, u"selectEncodingDown:"_s, {}, {}, u"The text encoding tag text is read in"_s, {},
             [w] { popUpMenu(*w); }, DQCommandRule::Always}};
    // clang-format on
}

QMenu* DQMainWndEncodingCommands::prepareMenu(DQEncodingCommandsContext& window)
{
    // On later openings the menu is reused and its mark is set again from the button's text, which
    // may have changed in the meantime.
    if (QMenu* menu = window.encodingMenu()) {
        MainWndBuilder::checkEncodingMenu(menu, window.encodingButton()->text());
        return menu;
    }
    // Both callbacks keep this pointer, so the window has to outlive the menu.
    DQEncodingCommandsContext* w = &window;
    return window.makeEncodingMenu([w](const QString& name) { choose(*w, name); }, [w] { reset(*w); });
}

void DQMainWndEncodingCommands::popUpMenu(DQEncodingCommandsContext& window)
{
    QToolButton* button = window.encodingButton();
    prepareMenu(window)->popup(button->mapToGlobal(QPoint(0, button->height())));
}

void DQMainWndEncodingCommands::choose(DQEncodingCommandsContext& window, const QString& name)
{
    // The text has to be set before confirm, which takes the name from the button and would
    // otherwise apply the previous one.
    window.encodingButton()->setText(name);
    confirm(window);
}

void DQMainWndEncodingCommands::reset(DQEncodingCommandsContext& window)
{
    // The sender is the menu's Reset item, none before the menu was first shown.
    const QAction* sender = window.encodingMenu() ? window.encodingMenu()->actions().constFirst() : nullptr;
    qCDebug(DQLog).noquote() << "reset down:" << sender;
    choose(window, gDefaultEncodingName());
}

void DQMainWndEncodingCommands::confirm(DQEncodingCommandsContext& window)
{
    confirmEncoding(window.encodingButton()->text(), window.shownFiles());
    // Comes last, so that whatever is shown again is read with the codec just set.
    window.encodingChanged();
}

QString DQMainWndEncodingCommands::menuName(const DQEncodingCommandsContext& window)
{
    return window.encodingButton()->text();
}

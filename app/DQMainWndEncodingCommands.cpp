#include "app/DQMainWndEncodingCommands.h"

#include "app/MainWndController.h"
#include "app/core/DQTextEncodings.h"
#include "app/core/ZORExtension.h"

#include "library/DQLibraryViewController.h"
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

DQCommandTable DQMainWndEncodingCommands::commands(MainWndController& window)
{
    MainWndController* w = &window;
    // One command a row.
    // clang-format off
    return {{{u"button"_s}, u"selectEncodingDown:"_s, {}, {}, u"The text encoding tag text is read in"_s, {},
             [w] { w->selectEncodingDown(); }, DQCommandRule::Always}};
    // clang-format on
}

QMenu* DQMainWndEncodingCommands::prepareMenu(MainWndController& window)
{
    MainWndBuilder& builder = window.builder();
    QMenu*& menu = builder.widgets().encodingMenu;
    if (!menu) {
        MainWndController* w = &window;
        menu = builder.buildEncodingMenu([w](const QString& name) { w->ecodingMenuItemDown(name); },
                                         [w] { w->ResetEncodingDown(); });
        return menu;
    }
    MainWndBuilder::checkEncodingMenu(menu, window.btnEncoding()->text());
    return menu;
}

void DQMainWndEncodingCommands::popUpMenu(MainWndController& window)
{
    QToolButton* button = window.btnEncoding();
    prepareMenu(window)->popup(button->mapToGlobal(QPoint(0, button->height())));
}

void DQMainWndEncodingCommands::choose(MainWndController& window, const QString& name)
{
    window.btnEncoding()->setText(name);
    confirm(window);
}

void DQMainWndEncodingCommands::reset(MainWndController& window)
{
    // The sender is the menu's Reset item, none before the menu was first shown.
    const QAction* sender = window.encodingMenu() ? window.encodingMenu()->actions().constFirst() : nullptr;
    qCDebug(DQLog).noquote() << "reset down:" << sender;
    choose(window, gDefaultEncodingName());
}

void DQMainWndEncodingCommands::confirm(MainWndController& window)
{
    confirmEncoding(window.btnEncoding()->text(), window.shownFiles());
    window.flushEditPanelWithEncodeChange();
    if (window.libViewCtl())
        window.libViewCtl()->reloadData();
}

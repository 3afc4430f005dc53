/*
 * Opens the rename and file-name-to-tag sheets for the file selected in the library. Both commands
 * follow the same path: create the controller if needed, load the selected file into it, then show
 * its window. Renaming first passes a check for pending changes, which can end the command before
 * any sheet appears. The controllers are children of this object and are reused, so they must be
 * loaded again before each showing.
 */
#include "library/DQMainWndRenameCommands.h"

#include "DQUIKit/DQPrompter.h"
#include "library/DQFileNameToTagWndCtlV1.h"
#include "library/DQLibraryToolMainCtl.h"
#include "library/DQRenameWndCtl.h"
#include "platform/core/DQLocalizedString.h"
#include "platform/core/Dispatch.h"

#include <QDialog>

using namespace Qt::Literals::StringLiterals;

// The main controller is neither owned nor checked for null later on, so it has to be valid and
// outlive this object.
DQMainWndRenameCommands::DQMainWndRenameCommands(DQLibraryToolMainCtl* mainCtl, QObject* parent)
    : QObject(parent)
    , m_mainCtl(mainCtl)
{
}

DQCommandTable DQMainWndRenameCommands::commands()
{
    // The rename item saves in place, as any sender but the Save As item does.
    // One command a row.
    // clang-format off
    return {
        {{DQPlace::EditTools}, u"renameDown:"_s, u"Rename Files..."_s, {}, {}, QKeySequence(Qt::Key_F2), [this] { renameDown(nullptr); }},
        {{DQPlace::EditTools}, u"filenameToTagDown:"_s, u"File Name to Tag..."_s, {}, {}, {}, [this] { filenameToTagDown(); }},
    };
    // clang-format on
}

void DQMainWndRenameCommands::renameDown(const QAction* sender)
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    // A true answer goes straight to the sheet; the question appears only on false.
    if (!m_mainCtl->appShouldTerminate()) {
        DQPromptRequest request;
        request.title = DQLocalizedString(QStringLiteral("Alert"));
        request.message = DQLocalizedString(QStringLiteral("SaveChangeBeforeRenameTips"));
        request.buttons = {DQLocalizedString(QStringLiteral("Save Changes")), DQLocalizedString(QStringLiteral("Discard")),
                           DQLocalizedString(QStringLiteral("Cancel"))};
        const int answer = DQPrompter::current().runAlert(request, m_mainCtl->sheetParentWindow()).button;
        if (answer == 0)
            m_mainCtl->saveToFileDown(sender);
        // Just Discard, button 1, goes on. Saving ends the command too, so the user has to call it
        // again to rename. Discard itself undoes nothing at this point.
        if (answer != 1)
            return;
    }
    if (!m_renameWndCtl) {
        m_renameWndCtl = new DQRenameWndCtl(m_mainCtl, this);
        m_renameWndCtl->window();
    }
    // With no selection nothing opens, though the controller has been created by then and stays
    // for the next call.
    if (const ZORAudioFilePtr selected = m_mainCtl->libViewCtl()->selectedItem()) {
        m_renameWndCtl->flushWithAudioItem(selected);
        openSheet(m_renameWndCtl->window());
    }
}

// Asks nothing about pending changes, unlike renaming, and goes directly to the sheet.
void DQMainWndRenameCommands::filenameToTagDown()
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    if (!m_filenameToTagWndCtl)
        m_filenameToTagWndCtl = new DQFileNameToTagWndCtlV1(m_mainCtl, this);
    if (const ZORAudioFilePtr selected = m_mainCtl->libViewCtl()->selectedItem()) {
        m_filenameToTagWndCtl->flushWithAudioItem(selected);
        openSheet(m_filenameToTagWndCtl->window());
    }
}

void DQMainWndRenameCommands::openSheet(QDialog* sheet)
{
    // The Dialog flag is needed because setParent() would otherwise turn the sheet into a plain
    // child widget inside the window. Reparenting also hides a widget, so open() has to come last;
    // it returns at once and does not wait for the user's answer.
    if (QWidget* parent = m_mainCtl->sheetParentWindow())
        sheet->setParent(parent, Qt::Dialog);
    sheet->open();
}

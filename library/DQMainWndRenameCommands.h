#pragma once

#include "DQUIKit/DQCommand.h"

#include <QObject>

class DQFileNameToTagWndCtlV1;
class DQLibraryToolMainCtl;
class DQRenameWndCtl;
class QAction;
class QDialog;

// The main window's rename and file-name-to-tag commands: each opens its sheet, made on first
// use and kept, for the library's selected file. Main thread only.
class DQMainWndRenameCommands : public QObject {
    Q_OBJECT
public:
    explicit DQMainWndRenameCommands(DQLibraryToolMainCtl* mainCtl, QObject* parent = nullptr);

    // Pending changes are offered to be saved first (a Save All with the sender, and no sheet),
    // discarded (a renamed file is read again from disk) or kept by cancelling.
    void renameDown(const QAction* sender);
    void filenameToTagDown();
    // The rows of both commands.
    DQCommandTable commands();

    // Null until first used.
    DQRenameWndCtl* renameWndCtl() const { return m_renameWndCtl; }
    DQFileNameToTagWndCtlV1* filenameToTagWndCtl() const { return m_filenameToTagWndCtl; }

private:
    void openSheet(QDialog* sheet);

    DQLibraryToolMainCtl* m_mainCtl;
    DQRenameWndCtl* m_renameWndCtl = nullptr;
    DQFileNameToTagWndCtlV1* m_filenameToTagWndCtl = nullptr;
};

#pragma once

#include "DQUIKit/DQLoadingWndCtl.h"
#include "engine/ZORAudioFile.h"
#include "library/DQConfirmExportMainCtl.h"
#include "library/DQLibraryViewController.h"

#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>

namespace savetest {

// The main window as the save worker sees it, over a real library.
class FakeMainCtl : public DQConfirmExportMainCtl {
public:
    FakeMainCtl();

    bool hasPendingEdits() const override { return pendingEdits(); }
    bool isAnyApplyallSelected() const override { return anyApplyAll; }
    std::function<void()> applyAllMerge() const override;
    DQLibraryViewController* libViewCtl() const override { return library.get(); }
    DQLoadingWndCtl* loadWndCtl() const override { return progress.get(); }
    QWidget* sheetParentWindow() const override { return window.get(); }
    void postBottomNotification(const QString& text) override { notes << text; }
    QString encodingMenuName() const override { return QStringLiteral("Unicode (UTF-8)"); }
    void doSomethingAfterSave(bool clearLibrary, const std::function<void()>& done) override
    {
        afterSaves << clearLibrary;
        done();
    }
    DQSummaryWndCtl* summaryWndCtl() const override { return summary; }

    // Loads the files into the library and waits until they are all listed.
    bool load(const QStringList& paths);

    std::function<bool()> pendingEdits = [] { return false; };
    bool anyApplyAll = false;
    int merges = 0;
    std::function<void()> onMerge;
    QStringList notes;
    QList<bool> afterSaves;
    DQSummaryWndCtl* summary = nullptr;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<DQLibraryViewController> library;
    std::unique_ptr<DQLoadingWndCtl> progress;
};

// Fixture copies in one temporary folder.
class FixtureFolder {
public:
    // Copies the fixture under the name given (its own name when empty); answers the path.
    QString add(const QString& fixture, const QString& name = {});
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

// The file read afresh from disk.
ZORAudioFilePtr reread(const QString& path);

// Records the addresses handed to the desktop while it lives.
class OpenedUrls {
public:
    OpenedUrls();
    ~OpenedUrls();
    QList<QUrl> urls;
};

} // namespace savetest

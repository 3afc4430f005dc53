#pragma once

#include "DQUIKit/DQLoadingWndCtl.h"
#include "library/DQLibraryToolMainCtl.h"
#include "library/DQLibraryViewController.h"

#include <QList>
#include <QStringList>
#include <QWidget>

#include <memory>

namespace tooltest {

// The main window as the rename and file-name-to-tag sheets see it, over a real library.
class FakeToolMainCtl : public DQLibraryToolMainCtl {
public:
    DQLibraryViewController* libViewCtl() const override { return library.get(); }
    QWidget* sheetParentWindow() const override { return window.get(); }
    DQLoadingWndCtl* loadWndCtl() const override { return progress.get(); }
    void previousDown() override { library->selectPrevFile(); }
    void nextDown() override { library->selectNextFile(); }
    bool appShouldTerminate() const override;
    void saveToFileDown(const QAction* sender) override { saveSenders << sender; }

    // Loads the files into the library, waits until they are listed and selects the first.
    bool load(const QStringList& paths);
    ZORAudioFilePtr file(qsizetype index) const { return library->aryItems().at(index); }

    QList<const QAction*> saveSenders;
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    std::unique_ptr<DQLibraryViewController> library = std::make_unique<DQLibraryViewController>();
    std::unique_ptr<DQLoadingWndCtl> progress = std::make_unique<DQLoadingWndCtl>();
};

// Replaces the ID3v2 tag with these text frames (mutagen's easy keys), as another program
// would have written them.
bool writeID3Tags(const QString& path, const QMap<QString, QString>& easyTags);

} // namespace tooltest

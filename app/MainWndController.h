#pragma once

#include "Editor/DQCustomTagsViewCtl.h"
#include "Editor/Quenlit/DQQuenlitMainCtl.h"
#include "app/DQMainWndDefaults.h"
#include "app/DQMainWndDownloadCommands.h"
#include "app/DQMainWndEncodingCommands.h"
#include "app/DQMainWndLayoutCommands.h"
#include "app/DQMainWndLibraryCommands.h"
#include "app/DQMainWndOnlineCommands.h"
#include "app/DQTagPanelRegistry.h"
#include "app/MainWndBuilder.h"
#include "library/DQConfirmExportMainCtl.h"
#include "library/DQFileCommandsMainCtl.h"
#include "library/DQLibraryMainCtl.h"
#include "library/DQLibraryToolMainCtl.h"
#include "library/DQLibraryViewCtlDelegate.h"
#include "library/DQMainWndFileCommands.h"

#include "engine/ZORAudioFile.h"
#include "platform/core/NotificationCenter.h"

#include <QList>
#include <QMainWindow>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class DQAdditinalTagsViewCtl;
class DQAdvancedTagsViewCtl;
class DQArtworkViewController;
class DQBaseTabItemViewCtl;
class DQConfirmExportWndCtl;
class DQEditorViewController;
class DQFindAndReplaceViewCtl;
class DQLibraryViewController;
class DQLoadingWndCtl;
class DQMainWndRenameCommands;
class DQMainWndTextCommands;
class DQMiniPlayerViewController;
class DQStatusTipsLabel;
class DQLyricsViewController;
class DQTVShowSpecificTagsViewCtl;
class QAction;
class QMenu;
class QTimer;
class QSplitter;
class QToolButton;
class QWidget;

// The application's display name.
extern const QString DQAppDisplayName;

// The controller of the one main window and the process-wide way to it: the library on the
// left (or above), find and replace beside it, the tag panels in tabs on the right (or below),
// the toolbar, the encoding choice and the status line. Main thread only.
class MainWndController : public QObject,
                          public DQLibraryViewCtlDelegate,
                          public DQConfirmExportMainCtl,
                          public DQCustomTagsMainCtl,
                          public DQQuenlitMainCtl,
                          public DQLibraryMainCtl,
                          public DQLibraryToolMainCtl,
                          public DQFileCommandsMainCtl,
                          public DQLayoutCommandsContext,
                          public DQEncodingCommandsContext,
                          public DQOnlineCommandsContext,
                          public DQDownloadCommandsContext,
                          public DQLibraryCommandsContext {
    Q_OBJECT
public:
    MainWndController();
    ~MainWndController() override;

    // The controller once its window has loaded, else null.
    static MainWndController* sharedMainWndController();

    // Loads the window (once) and shows it.
    void showWindow();
    QMainWindow* window() const { return m_window; }

    // Children.
    DQLibraryViewController* libViewCtl() const override { return m_libViewCtl; }
    DQEditorViewController* editViewCtl() const { return m_editViewCtl; }
    DQFindAndReplaceViewCtl* frViewCtl() const override { return m_frViewCtl; }
    DQAdvancedTagsViewCtl* advanceTagsCtl() const { return m_advanceTagsCtl; }
    DQArtworkViewController* artworkViewCtl() const { return m_artworkViewCtl; }
    DQCustomTagsViewCtl* customTagsCtl() const { return m_customTagsCtl; }
    DQLyricsViewController* lyricViewCtl() const { return m_lyricViewCtl; }
    DQLoadingWndCtl* loadWndCtl() const override { return m_loadWndCtl; }
    DQStatusTipsLabel* bottomTipsLbl() const override { return ui().bottomTipsLbl; }
    DQMiniPlayerViewController* miniPlayerViewCtl() const;
    // The window's widgets, as its builder made them.
    const MainWndWidgets& widgets() const override { return ui(); }
    // The menu items the window validates, each named by its action.
    const QList<QAction*>& validatedItems() const { return m_builder->validatedItems(); }
    QAction* menuItem(const QString& action) const override { return m_builder->menuItem(action); }
    const DQTagPanelRegistry& panelRegistry() const override { return m_panels; }
    // The action of the Save As menu item.
    static constexpr const char* SaveAsAction = DQMainWndFileCommands::SaveAsAction;

    // Layout.
    qint64 layoutDirection() const override { return m_layoutDirection; }
    void setLayoutDirection(qint64 direction) override
    {
        DQMainWndLayoutCommands::applyDirection(*this, std::exchange(m_layoutDirection, direction));
    }
    void layoutMainUserInterface() { DQMainWndLayoutCommands::layoutMainUserInterface(*this); }
    void layoutBtnClicked(int segment) { DQMainWndLayoutCommands::layoutBtnClicked(*this, segment); }
    void saveLastDividerPosition() override
    {
        DQMainWndLayoutCommands::rememberDivider(m_layoutDirection, ui().leftView->size());
    }
    double getEstimateDividerPostion() const override
    {
        return DQMainWndLayoutCommands::estimatedDivider(m_layoutDirection, m_window->centralWidget()->width());
    }
    double splitViewConstrainMinCoordinate(QSplitter* splitView) const
    {
        return DQMainWndLayoutCommands::minCoordinate(splitView == ui().bottomSplitView, m_layoutDirection);
    }
    double splitViewConstrainMaxCoordinate(QSplitter* splitView) const
    {
        return DQMainWndLayoutCommands::maxCoordinate(splitView == ui().bottomSplitView, m_layoutDirection,
                                                      m_window->centralWidget()->size());
    }

    // Tabs. A tab that refuses the selected files is not shown, however the user picks it
    // (click, keys, wheel, menu): the alert says why.
    void tabViewDidSelectTabViewItem(int index) { DQMainWndLayoutCommands::didSelectTab(*this, m_shownTabIndex, index); }
    int selectedTabItemIndex() const;
    void setSelectedTabItemIndex(int index) { DQMainWndLayoutCommands::selectTab(*this, index); }
    void selectPreviousTab() { setSelectedTabItemIndex(DQMainWndLayoutCommands::neighbourTab(ui().tabView, -1)); }
    void selectNextTab() { setSelectedTabItemIndex(DQMainWndLayoutCommands::neighbourTab(ui().tabView, 1)); }
    DQBaseTabItemViewCtl* tabItemViewCtlWithId(const QString& identifier) const;
    void tabLibraryClicked() { DQMainWndLayoutCommands::showLeftPage(*this, 0); }
    void tabSearchClicked() { DQMainWndLayoutCommands::showLeftPage(*this, 1); }
    void customTagsClicked() { setSelectedTabItemIndex(DQMainWndLayoutCommands::CustomTagsTab); }
    void findAndReplaceClicked() override;
    void updateTabBtnsStatus() override;
    bool validateUserInterfaceItem(const QAction* item) const;
    void updateMenuStates();

    // Settings and notifications.
    void registUserDefaults() { DQMainWndDefaults::registerDefaults(); }
    void registNotifications();
    void audioStatusChanged(const platform::Notification& note);
    void loadingPrgCanceled();
    void frSelectionDidChange(const platform::Notification& note);
    void frDoubleClicked(const platform::Notification& note);
    void resetToolbarTips();

    // Text encoding.
    QMenu* prepareEncodingMenu() { return DQMainWndEncodingCommands::prepareMenu(*this); }
    void selectEncodingDown() { DQMainWndEncodingCommands::popUpMenu(*this); }
    void ecodingMenuItemDown(const QString& title) { DQMainWndEncodingCommands::choose(*this, title); }
    void ResetEncodingDown() { DQMainWndEncodingCommands::reset(*this); }
    void confirmEncoding() { DQMainWndEncodingCommands::confirm(*this); }
    QString encodingMenuName() const override { return DQMainWndEncodingCommands::menuName(*this); }
    void flushEditPanelWithEncodeChange();

    // State, status line and refresh.
    void flushMainButtonState(const ZORAudioFilePtr& file) override;
    void flushEditPanelWithItem(const ZORAudioFilePtr& file) override;
    void updateBottomTipsLbl();
    void postBottomNotification(const QString& text) override;
    QList<ZORAudioFilePtr> shownFiles() const override;
    QList<ZORAudioFilePtr> selectedFiles() const override;
    ZORAudioFilePtr selectedFile() const override;
    qint64 getLibraryDirtyCount() const override;
    bool bDownloadCanceled() const { return *m_download.canceled; }

    // Files.
    void loadMediasWithPaths(const QStringList& paths, qint32 index);
    void importDown();
    // The library's selected file in the mini player; nothing without one.
    void playCurrentFile() override;
    bool isEdittingLyric() const override;
    QList<ZORAudioFilePtr> filteredItems() const override;
    ZORAudioFilePtr nextItem(const ZORAudioFilePtr& file) override;
    void convertUseKTR();
    void previousDown() override;
    void nextDown() override;

    // Downloading covers and lyrics.
    void downloadArtworksForAll() { startDownloadWithIsAll(true, DQDownloadTypeAlbumCovers); }
    void downloadLyricsForAll() { startDownloadWithIsAll(true, DQDownloadTypeLyrics); }
    void downloadArtworkForCurrent() { DQMainWndDownloadCommands::downloadForCurrent(*this, DQDownloadTypeAlbumCovers); }
    void downloadLyricForCurrent() { DQMainWndDownloadCommands::downloadForCurrent(*this, DQDownloadTypeLyrics); }
    void startDownloadWithIsAll(bool all, qint64 downloadType) { DQMainWndDownloadCommands::start(*this, all, downloadType); }
    bool isDownloading() const { return m_download.downloading; }

    // Lyrics: the editor sheet and a lyric the editor has written.
    void quenlitClicked() override;
    void currentLyricChanged() override;

    // Online look-ups.
    DQMainWndOnlineCommands& onlineCommands() const { return *m_onlineCommands; }
    void searchFromMusicBrainz() { m_onlineCommands->searchFromMusicBrainz(); }
    void amazonDown() { m_onlineCommands->searchFromAmazon(); }
    void amazonPrevDown() { m_onlineCommands->amazonPrevDown(); }
    void amazonNextDown() { m_onlineCommands->amazonNextDown(); }
    void identifyTagsForSelected() { m_onlineCommands->identifyTags(false); }
    void identifyTagsForAllFiles() { m_onlineCommands->identifyTags(true); }

    // Quit.
    bool appShouldTerminate() const override;
    // The number of dirty files the search filter hides.
    qint64 hiddenDirtyCount() const;
    // Asks Exit or Cancel; true for Exit.
    bool confirmExit() const;
    bool windowShouldClose();
    // Set once a quit was agreed to: the close box then lets the window go without asking.
    void setTerminationConfirmed(bool confirmed) { m_terminationConfirmed = confirmed; }
    void windowWillClose();
    // How a refused close box ends the process (tests).
    static void setExitHandler(std::function<void(int)> handler);

    // The library's events.
    void libraryDidSelectObj(DQLibraryViewController* library, const ZORAudioFilePtr& file) override;
    void libraryContentDidChanged(DQLibraryViewController* library) override;
    qsizetype libraryShownFileCount() const override { return shownFiles().size(); }

    // Saving and the file commands (save, restore, clear and case conversion come with
    // DQFileCommandsMainCtl).
    DQConfirmExportWndCtl* confirmWndCtl() const override { return m_confirmWndCtl; }
    DQSummaryWndCtl* summaryWndCtl() const override { return m_summaryWndCtl; }
    QWidget* sheetParentWindow() const override;
    bool hasPendingEdits() const override;
    bool isAnyApplyallSelected() const override;
    std::function<void()> applyAllMerge() const override;
    void flushApplyAllAttrib();
    void flushM4AApplyAllAttrib();
    void checkallApplytoAll() override;
    void unCheckallApplytoAll() override;
    void doSomethingAfterSave(bool clearLibrary, const std::function<void()>& done) override;
    // Save As only when the sender is the Save As item (its action is SaveAsAction); any other
    // sender saves all shown files in place.
    void saveToFileDown(const QAction* sender) override;
    void saveAsClicked(const QAction* sender) { saveToFileDown(sender); }
    void clearLibraryDown();
    void showFileInfo() override;
    void exportCSV() override;
    void postNotificationTagChangeCount(qint64 files, qint64 tags) override;

    // Rename from tags and tags from file names.
    DQMainWndRenameCommands* renameCommands() const { return m_renameCommands; }
    void renameDown(const QAction* sender);
    void filenameToTagDown();

signals:
    // The preferences command of the toolbar.
    void preferencesClicked();

private:
    // What the command groups alone ask of the window, through their contexts.
    QToolButton* encodingButton() const override { return ui().btnEncoding; }
    QMenu* encodingMenu() const override { return ui().encodingMenu; }
    QMenu* makeEncodingMenu(const std::function<void(const QString& name)>& choose,
                            const std::function<void()>& reset) override;
    void encodingChanged() override;
    QList<ZORAudioFilePtr> libraryFiles() const override;
    DQDownloadRun& downloadRun() override { return m_download; }
    QObject* jobOwner() override { return this; }
    void reloadLibrary() override;
    void popUpDownloadMenu() override;
    void openPreferences() override { emit preferencesClicked(); }

    void windowDidLoad();
    void installCommands();
    // The library's part of what the commands' rules are judged on.
    DQCommandState libraryState() const;
    void registerPanels();
    void placeTabPanels();
    void flushSummaryWindow(const ZORAudioFilePtr& file);
    void wireWindow();
    const MainWndWidgets& ui() const { return m_builder->widgets(); }
    bool eventFilter(QObject* watched, QEvent* event) override;

    qint64 m_layoutDirection = -1;
    QPointer<QMainWindow> m_window;
    std::unique_ptr<MainWndBuilder> m_builder;
    DQTagPanelRegistry m_panels;
    DQLibraryViewController* m_libViewCtl = nullptr;
    DQEditorViewController* m_editViewCtl = nullptr;
    DQAdditinalTagsViewCtl* m_addtionalTagsCtl = nullptr;
    DQAdvancedTagsViewCtl* m_advanceTagsCtl = nullptr;
    DQTVShowSpecificTagsViewCtl* m_tvShowCtl = nullptr;
    DQArtworkViewController* m_artworkViewCtl = nullptr;
    DQCustomTagsViewCtl* m_customTagsCtl = nullptr;
    DQLyricsViewController* m_lyricViewCtl = nullptr;
    DQLoadingWndCtl* m_loadWndCtl = nullptr;
    std::vector<platform::ScopedObserver> m_observers;
    // The status changes of a turn of the event loop give one refresh of the window's state.
    QTimer* m_statusRefreshTimer = nullptr;
    bool m_terminationConfirmed = false;
    DQDownloadRun m_download;
    // The tab shown last, to go back to when a change of tab is refused.
    int m_shownTabIndex = 0;

    DQConfirmExportWndCtl* m_confirmWndCtl = nullptr;
    DQSummaryWndCtl* m_summaryWndCtl = nullptr;
    DQMainWndRenameCommands* m_renameCommands = nullptr;
    DQMainWndTextCommands* m_textCommands = nullptr;
    DQFindAndReplaceViewCtl* m_frViewCtl = nullptr;
    std::unique_ptr<DQMainWndOnlineCommands> m_onlineCommands;
};

#pragma once

#include "app/DQMainWndDefaults.h"
#include "app/DQMainWndDownloadCommands.h"
#include "app/DQMainWndEncodingCommands.h"
#include "app/DQMainWndLayoutCommands.h"
#include "app/DQMainWndOnlineCommands.h"
#include "app/DQTagPanelRegistry.h"
#include "app/MainWndBuilder.h"
#include "Editor/DQCustomTagsViewCtl.h"
#include "Editor/Quenlit/DQQuenlitMainCtl.h"
#include "library/DQConfirmExportMainCtl.h"
#include "library/DQFileCommandsMainCtl.h"
#include "library/DQLibraryMainCtl.h"
#include "library/DQLibraryToolMainCtl.h"
#include "library/DQLibraryViewCtlDelegate.h"
#include "library/DQMainWndFileCommands.h"
#include "online/DQAmazonSearchWndCtl.h"
#include "online/DQMusicBrainzSearchWndCtlDataSource.h"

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
class DQMyTabViewItem;
class DQPathControl;
class DQSegmentedControl;
class DQStatusTipsLabel;
class DQLyricsViewController;
class DQTVShowSpecificTagsViewCtl;
class MyStyledView;
class QAction;
class QLabel;
class QMenu;
class QTimer;
class QSplitter;
class QStackedWidget;
class QTabWidget;
class QToolButton;
class QWidget;

extern const QString MAIN_WINDOW_LAYOUT_DIRECTION_KEY;
extern const QString DQ_LAST_DIVIDER_VER_POSITION_KEY;
extern const QString DQ_LAST_DIVIDER_HOR_POSITION_KEY;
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
                          public DQMusicBrainzSearchWndCtlDataSource,
                          public DQMusicBrainzSearchWndCtlDelegate,
                          public DQAmazonSearchWndCtlMainCtl {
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
    DQLibraryViewController* libViewCtl() const { return m_libViewCtl; }
    DQEditorViewController* editViewCtl() const { return m_editViewCtl; }
    DQFindAndReplaceViewCtl* frViewCtl() const { return m_frViewCtl; }
    DQAdditinalTagsViewCtl* addtionalTagsCtl() const { return m_addtionalTagsCtl; }
    DQAdvancedTagsViewCtl* advanceTagsCtl() const { return m_advanceTagsCtl; }
    DQTVShowSpecificTagsViewCtl* tvShowCtl() const { return m_tvShowCtl; }
    DQArtworkViewController* artworkViewCtl() const { return m_artworkViewCtl; }
    DQCustomTagsViewCtl* customTagsCtl() const { return m_customTagsCtl; }
    DQLyricsViewController* lyricViewCtl() const { return m_lyricViewCtl; }
    DQLoadingWndCtl* loadWndCtl() const { return m_loadWndCtl; }
    DQStatusTipsLabel* bottomTipsLbl() const override { return ui().bottomTipsLbl; }
    DQMiniPlayerViewController* miniPlayerViewCtl() const;
    DQPathControl* pathControl() const { return ui().pathControl; }
    QLabel* topStatusLabel() const { return ui().topStatusLabel; }
    // The library's segments in the bottom bar.
    DQSegmentedControl* segmentCtl() const { return ui().segmentCtl; }
    QTabWidget* tabView() const { return ui().tabView; }
    QStackedWidget* leftTabView() const { return ui().leftTabView; }
    QSplitter* splitView() const { return ui().splitView; }
    QSplitter* bottomSplitView() const { return ui().bottomSplitView; }
    QWidget* generalBgView() const { return ui().generalBgView; }
    QWidget* leftView() const { return ui().leftView; }
    QToolButton* btnEncoding() const { return ui().btnEncoding; }
    QToolButton* btnTabLibrary() const { return ui().btnTabLibrary; }
    QToolButton* btnTabSearch() const { return ui().btnTabSearch; }
    QAction* toolbarDownLrcMenuItem() const { return ui().toolbarDownLrcMenuItem; }
    // The file buttons and toolbar items that follow the selection.
    QAction* segAddRemoveRemove() const { return ui().removeFiles; }
    QAction* cloudTbItem() const { return ui().cloudTbItem; }
    QAction* actionsTbItem() const { return ui().actionsTbItem; }
    QAction* saveAllTbItem() const { return ui().saveAllTbItem; }
    QAction* restoreAllTbItem() const { return ui().restoreAllTbItem; }
    QToolButton* btnSaveCurrent() const { return ui().btnSaveCurrent; }
    QToolButton* btnRestoreCurrent() const { return ui().btnRestoreCurrent; }
    QToolButton* btnClearTagCurrent() const { return ui().btnClearTagCurrent; }
    // The menu items the window validates, each named by its action.
    const QList<QAction*>& validatedItems() const { return m_builder->validatedItems(); }
    QAction* menuItem(const QString& action) const override { return m_builder->menuItem(action); }
    // The builder of the window's widgets, menus and bars; the registry of its tag panels.
    MainWndBuilder& builder() const { return *m_builder; }
    const DQTagPanelRegistry& panelRegistry() const { return m_panels; }
    // The action of the Save As menu item.
    static constexpr const char* SaveAsAction = DQMainWndFileCommands::SaveAsAction;

    // Layout.
    qint64 layoutDirection() const { return m_layoutDirection; }
    void setLayoutDirection(qint64 direction)
    {
        DQMainWndLayoutCommands::applyDirection(*this, std::exchange(m_layoutDirection, direction));
    }
    void layoutMainUserInterface() { DQMainWndLayoutCommands::layoutMainUserInterface(*this); }
    void layoutBtnClicked(int segment) { DQMainWndLayoutCommands::layoutBtnClicked(*this, segment); }
    void saveLastDividerPosition() { DQMainWndLayoutCommands::rememberDivider(m_layoutDirection, ui().leftView->size()); }
    double getEstimateDividerPostion() const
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
    bool tabViewShouldSelectTabViewItem(int index) { return DQMainWndLayoutCommands::shouldSelectTab(*this, index); }
    void tabViewDidSelectTabViewItem(int index) { DQMainWndLayoutCommands::didSelectTab(*this, m_shownTabIndex, index); }
    int selectedTabItemIndex() const;
    void setSelectedTabItemIndex(int index) { DQMainWndLayoutCommands::selectTab(*this, index); }
    void selectPreviousTab() { setSelectedTabItemIndex(DQMainWndLayoutCommands::neighbourTab(ui().tabView, -1)); }
    void selectNextTab() { setSelectedTabItemIndex(DQMainWndLayoutCommands::neighbourTab(ui().tabView, 1)); }
    DQBaseTabItemViewCtl* tabItemViewCtlWithId(const QString& identifier) const;
    void tabLibraryClicked() { DQMainWndLayoutCommands::showLeftPage(*this, 0); }
    void tabSearchClicked() { DQMainWndLayoutCommands::showLeftPage(*this, 1); }
    // Shows the find-and-replace page with its Find field focused.
    void findAndReplaceClicked();
    void updateTabBtnsStatus();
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
    void flushEditPanelWithEncodeChange();
    QMenu* encodingMenu() const { return ui().encodingMenu; }

    // State, status line and refresh.
    void flushMainButtonState(const ZORAudioFilePtr& file);
    void flushEditPanelWithItem(const ZORAudioFilePtr& file) override;
    void updateBottomTipsLbl();
    void postBottomNotification(const QString& text) override;
    QList<ZORAudioFilePtr> shownFiles() const override;
    QList<ZORAudioFilePtr> selectedFiles() const override;
    ZORAudioFilePtr selectedFile() const override;
    void customTagsClicked() { setSelectedTabItemIndex(3); }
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

    // Downloading covers and lyrics for many files.
    void downloadArtworksForAll() { startDownloadWithIsAll(true, DQDownloadTypeAlbumCovers); }
    void downloadLyricsForAll() { startDownloadWithIsAll(true, DQDownloadTypeLyrics); }
    void downloadArtworkForCurrent() { DQMainWndDownloadCommands::downloadForCurrent(*this, DQDownloadTypeAlbumCovers); }
    void downloadLyricForCurrent() { DQMainWndDownloadCommands::downloadForCurrent(*this, DQDownloadTypeLyrics); }
    void startDownloadWithIsAll(bool all, qint64 downloadType) { DQMainWndDownloadCommands::start(*this, all, downloadType); }
    bool isDownloading() const { return m_download.downloading; }
    DQDownloadRun& downloadRun() { return m_download; }

    // Lyrics: the editor sheet and a lyric the editor has written.
    void quenlitClicked();
    void currentLyricChanged() override;

    // Online look-ups.
    void searchFromMusicBrainz() { DQMainWndOnlineCommands::searchFromMusicBrainz(*this, m_mbWndCtl); }
    void amazonDown() { DQMainWndOnlineCommands::searchFromAmazon(*this, m_amazonWndCtl); }
    void amazonPrevDown() override { DQMainWndOnlineCommands::stepAmazon(*this, -1); }
    void amazonNextDown() override { DQMainWndOnlineCommands::stepAmazon(*this, 1); }
    DQAmazonSearchWndCtl* amazonWndCtl() const { return m_amazonWndCtl; }
    void identifyTagsForSelected() { DQMainWndOnlineCommands::identifyTags(*this, false); }
    void identifyTagsForAllFiles() { DQMainWndOnlineCommands::identifyTags(*this, true); }
    ZORAudioFilePtr mbSearchWndCtlGetSelectedAudioFile(DQMusicBrainzSearchWndCtl*) override { return selectedFile(); }
    void mbSearchWndCtlDidClickNext(DQMusicBrainzSearchWndCtl* sheet) override
    {
        DQMainWndOnlineCommands::stepMusicBrainz(*this, sheet, 1);
    }
    void mbSearchWndCtlDidClickPrev(DQMusicBrainzSearchWndCtl* sheet) override
    {
        DQMainWndOnlineCommands::stepMusicBrainz(*this, sheet, -1);
    }
    DQMusicBrainzSearchWndCtl* mbWndCtl() const { return m_mbWndCtl; }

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
    void doSomethingAfterSave(bool clearLibrary) override;
    // Save As only when the sender is the Save As item (its action is SaveAsAction); any other
    // sender saves all shown files in place.
    void saveToFileDown(const QAction* sender) override;
    void saveAsClicked(const QAction* sender) { saveToFileDown(sender); }
    void clearLibraryDown();
    void showFileInfo() override;
    void postNotificationTagChangeCount(qint64 files, qint64 tags) override;

    // Rename from tags and tags from file names.
    DQMainWndRenameCommands* renameCommands() const { return m_renameCommands; }
    ZORAudioFilePtr generalPanelFile() const override;
    void renameDown(const QAction* sender);
    void filenameToTagDown();

    // The library as a CSV file.
    void exportCSV();

signals:
    // The preferences command of the toolbar.
    void preferencesClicked();

private:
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
    DQMusicBrainzSearchWndCtl* m_mbWndCtl = nullptr;
    DQAmazonSearchWndCtl* m_amazonWndCtl = nullptr;
};

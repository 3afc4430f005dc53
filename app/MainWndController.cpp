/*
 * Runs the main window: it has MainWndBuilder make the widgets, adds the library, the tag panels
 * and the commands, and keeps them in step with the selected files. showWindow triggers
 * windowDidLoad once, and the order of the steps there matters because later ones use what earlier
 * ones made. From then on the library reports changes of selection and content, and
 * flushEditPanelWithItem passes them on to the bars, the mini player, the summary window and the
 * panels. Values marked for all files go the other way, through applyAllMerge onto the shown
 * files. Many methods test m_libViewCtl because refreshes can arrive before the library view
 * exists.
 */
#include "app/MainWndController.h"

#include "app/DQMainWndDefaults.h"
#include "app/DQMainWndLayoutCommands.h"
#include "app/DQMainWndLibraryCommands.h"
#include "app/DQMainWndOnlineCommands.h"
#include "app/DQMainWndStateCommands.h"
#include "app/DQMainWndTextCommands.h"

#include "app/core/DQAppNotifications.h"
#include "app/core/DQFRResultItem.h"
#include "app/controls/DQPathControl.h"
#include "app/controls/DQStatusTipsLabel.h"
#include "app/core/DQTextEncodings.h"

#include "DQBaseCore/Classes/DQConfigManager.h"
#include "DQBaseCore/Classes/DQReportCtlMgr.h"
#include "DQUIKit/DQLoadingWndCtl.h"
#include "DQUIKit/MyStyledView.h"
#include "Editor/DQAdditinalTagsViewCtl.h"
#include "Editor/DQAdvancedTagsViewCtl.h"
#include "Editor/DQArtworkViewController.h"
#include "Editor/DQEditorViewController.h"
#include "Editor/DQLyricsViewController.h"
#include "Editor/DQMyTabViewItem.h"
#include "Editor/DQTVShowSpecificTagsViewCtl.h"
#include "engine/ZOREngineNotifications.h"
#include "player/DQMiniPlayerViewController.h"
#include "library/DQConfirmExportWndCtl.h"
#include "library/DQExportCSVHelper.h"
#include "library/DQFindAndReplaceViewCtl.h"
#include "library/DQLibraryViewController.h"
#include "library/DQMainWndFileCommands.h"
#include "library/DQMainWndRenameCommands.h"
#include "library/DQSummaryViewController.h"
#include "library/DQSummaryWndCtl.h"
#include "online/DQMusicAutoTagManager.h"
#include "platform/core/DQLocalizedString.h"
#include "platform/core/Dispatch.h"
#include "platform/core/UserDefaults.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <cstdlib>

const QString DQAppDisplayName = QStringLiteral("Orrelby");

namespace {

// Set in windowDidLoad and not in the constructor, so it is null until a window has been loaded.
// It does not own the controller.
MainWndController* sharedController = nullptr;

// A static inside the function is created at first use, whatever the order in which globals are
// initialised. The default, _Exit, ends the process without running destructors or atexit
// handlers.
std::function<void(int)>& exitHandler()
{
    static std::function<void(int)> handler = [](int status) { std::_Exit(status); };
    return handler;
}

// Passes the close request to the controller. The controller pointer is not a Qt parent, so the
// controller has to delete the window itself.
class MainWindow : public QMainWindow {
public:
    explicit MainWindow(MainWndController* controller)
        : m_controller(controller)
    {
    }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        // May not return: windowShouldClose can end the process through the exit handler.
        if (!m_controller->windowShouldClose()) {
            event->ignore();
            return;
        }
        m_controller->windowWillClose();
        event->accept();
    }

private:
    MainWndController* m_controller;
};

} // namespace

MainWndController::MainWndController()
{
    // -1 is neither of the two layouts; windowDidLoad replaces it with 0 or 1 once the settings
    // can be read.
    setLayoutDirection(-1);
}

MainWndController::~MainWndController()
{
    // Another controller may have registered itself since, and its pointer must stay.
    if (sharedController == this)
        sharedController = nullptr;
    // Focus moves while the window goes: its items must not be validated half deleted.
    delete m_textCommands;
    delete m_window;
}

MainWndController* MainWndController::sharedMainWndController()
{
    return sharedController;
}

void MainWndController::setExitHandler(std::function<void(int)> handler)
{
    // An empty function brings back the default, so the stored handler can always be called.
    exitHandler() = handler ? std::move(handler) : [](int status) { std::_Exit(status); };
}

void MainWndController::showWindow()
{
    // The first call builds everything; later calls only show the window and place the dividers
    // again.
    if (!m_window)
        windowDidLoad();
    m_window->show();
    // The divider stands where the layout put it once the window has its size.
    DQMainWndLayoutCommands::moveDivider(ui().splitView, getEstimateDividerPostion());
    // Asks for the middle of the bottom splitter, 450 for a width of 900. Layout 0 skips this.
    if (m_layoutDirection != 0)
        DQMainWndLayoutCommands::moveDivider(ui().bottomSplitView, ui().bottomSplitView->width() * 0.5);
}

void MainWndController::windowDidLoad()
{
    m_window = new MainWindow(this);
    m_builder = std::make_unique<MainWndBuilder>(m_window, this);
    m_builder->buildWindow();
    wireWindow();
    // The rename, text and online commands must exist before installCommands, which collects rows
    // from each of them.
    m_renameCommands = new DQMainWndRenameCommands(this, this);
    m_textCommands = new DQMainWndTextCommands(this);
    m_onlineCommands = std::make_unique<DQMainWndOnlineCommands>(*this, this);
    installCommands();
    // The text items follow the focused field at once: their keys are shared with the library's.
    connect(m_textCommands, &DQMainWndTextCommands::abilitiesChanged, this, &MainWndController::updateMenuStates);
    // Set before the views below are made, so code that runs during their construction can already
    // reach the controller.
    sharedController = this;
    prepareEncodingMenu();
    ui().btnEncoding->setText(gDefaultEncodingName());
    // Has to come before the layout direction is read further down.
    DQMainWndDefaults::registerDefaults();
    // Called by hand for the first tab: the builder added the tabs before wireWindow connected
    // currentChanged, so that signal has already passed.
    tabViewDidSelectTabViewItem(ui().tabView->currentIndex());

    m_libViewCtl = new DQLibraryViewController(this);
    m_libViewCtl->setDelegate(this);
    m_libViewCtl->setMainCtl(this);
    // The library view works with widgets the builder made: the bottom segments and the row menu,
    // which installCommands has filled by now.
    m_libViewCtl->setSegmentCtl(ui().segmentCtl);
    m_libViewCtl->setTablePopMenu(ui().rowMenu);
    m_libViewCtl->reloadData();
    connect(m_libViewCtl, &DQLibraryViewController::bottomNotification, this, &MainWndController::postBottomNotification);
    m_confirmWndCtl = new DQConfirmExportWndCtl(this);
    m_confirmWndCtl->setMainCtl(this);

    QColor edge = ui().topActionView->palette().color(QPalette::WindowText);
    // The edge is the text colour at 10 percent opacity, so it suits a light or a dark palette
    // alike.
    edge.setAlphaF(0.1f);
    ui().topActionView->setBottomEdgeColor(edge);

    // The lambda asks for the filtered list at each use, so find and replace works on the current
    // rows and not on a snapshot.
    m_frViewCtl = new DQFindAndReplaceViewCtl([this] { return m_libViewCtl->filteredItems(); }, this);
    // Index 0 has to be the library: updateTabBtnsStatus tints the library button exactly when
    // index 0 is shown.
    ui().leftTabView->insertWidget(0, m_libViewCtl->view());
    ui().leftTabView->insertWidget(1, m_frViewCtl->view());
    ui().leftTabView->setCurrentIndex(0);

    // placeTabPanels reads the entries that registerPanels makes, so the two cannot be swapped.
    registerPanels();
    placeTabPanels();

    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    const qint64 direction = defaults.integerForKey(MAIN_WINDOW_LAYOUT_DIRECTION_KEY);
    DQReportCtlMgr::reportEventID(QStringLiteral("AppUIDirection"), QVariantMap{{QStringLiteral("direction"), direction}});
    // A direction never written by the window would leave it without a layout.
    setLayoutDirection(direction == 1 ? 1 : 0);

    registNotifications();
    m_loadWndCtl = new DQLoadingWndCtl(this);
    // Starts the bars and panels in the state for no selected file.
    flushEditPanelWithItem(nullptr);
    resetToolbarTips();
    m_window->setWindowTitle(DQAppDisplayName);
    updateTabBtnsStatus();
    // Comes after placeTabPanels, so each item already has its panels.
    for (DQMyTabViewItem* item : ui().tabItems)
        item->awakeFromNib();
    // Opening a menu refreshes its items, but a shortcut can be pressed before any menu was
    // opened, so the first state is set here.
    updateMenuStates();
}

// The tab number is the index in tabView and must agree with the order in buildEditorSide. The
// identifier is the key for panelWithId. Three panels share tab 0 and are told apart by their
// place, left or right.
void MainWndController::registerPanels()
{
    // In the order of every refresh: general, artwork, lyrics, additional, advanced, custom, TV.
    m_editViewCtl = new DQEditorViewController(this);
    m_panels.registerPanel({.identifier = QStringLiteral("general"), .panel = m_editViewCtl, .tab = 0,
                            .place = DQTagPanelPlace::GeneralLeft, .followsEncoding = true});
    m_artworkViewCtl = new DQArtworkViewController(this);
    m_panels.registerPanel({.identifier = QStringLiteral("artwork"), .panel = m_artworkViewCtl, .tab = 0,
                            .place = DQTagPanelPlace::GeneralRight, .stretch = 1});
    m_lyricViewCtl = new DQLyricsViewController(this);
    m_lyricViewCtl->setMainCtl(this);
    // The panel has no download code of its own; the controller lends it the command for the
    // current file.
    m_lyricViewCtl->setLrcDownloadAction([this] { downloadLyricForCurrent(); });
    m_panels.registerPanel({.identifier = QStringLiteral("lyrics"), .panel = m_lyricViewCtl, .tab = 0,
                            .place = DQTagPanelPlace::GeneralRight, .stretch = 1});
    m_addtionalTagsCtl = new DQAdditinalTagsViewCtl(this);
    m_panels.registerPanel({.identifier = QStringLiteral("additional"), .panel = m_addtionalTagsCtl, .tab = 1,
                            .followsEncoding = true});
    m_advanceTagsCtl = new DQAdvancedTagsViewCtl(this);
    m_panels.registerPanel({.identifier = QStringLiteral("moreadditional"), .panel = m_advanceTagsCtl, .tab = 2,
                            .followsEncoding = true});
    m_customTagsCtl = new DQCustomTagsViewCtl(this);
    m_customTagsCtl->setMainCtl(this);
    // The URL records come from a callback, so they are read when a merge is prepared and not at
    // registration.
    m_panels.registerPanel({.identifier = QStringLiteral("custom"), .panel = m_customTagsCtl, .tab = 3,
                            .applyAllTarget = DQApplyAllTarget::CustomTags,
                            .urlRecords = [this] { return m_customTagsCtl->getURLCusApplyAllItems(); }});
    m_tvShowCtl = new DQTVShowSpecificTagsViewCtl(this);
    // The separate target keeps these records out of the general tags: applyAllMerge hands them to
    // flushM4AApplyAllAttrib alone.
    m_panels.registerPanel({.identifier = QStringLiteral("tv"), .panel = m_tvShowCtl, .tab = 4, .mp4Only = true,
                            .applyAllTarget = DQApplyAllTarget::Mp4Tags});
}

void MainWndController::placeTabPanels()
{
    // Starts at 1 because the panels of the General tab have the places GeneralLeft and
    // GeneralRight and are not added here.
    for (int index = 1; index < ui().tabItems.size(); ++index) {
        DQMyTabViewItem* item = ui().tabItems.at(index);
        item->setGroupType(quint32(index));
        const QList<DQBaseTabItemViewCtl*> panels = m_panels.panelsOnTab(index);
        for (const DQTagPanelEntry& entry : m_panels.entries()) {
            if (entry.tab == index && entry.place == DQTagPanelPlace::OwnTab)
                ui().tabView->widget(index)->layout()->addWidget(entry.panel->view());
        }
        item->setSubViewCtls(panels);
        // A tab without a panel stays closed.
        ui().tabView->setTabEnabled(index, !panels.isEmpty());
    }
}

// Connects the tab widget and the splitters. It runs before the panels exist, so the slots it
// connects must cope with a window that is only half built.
void MainWndController::wireWindow()
{
    const MainWndWidgets& w = ui();
    // The filter sees a mouse press before the tab bar does, so eventFilter can keep a tab from
    // being selected.
    w.tabView->tabBar()->installEventFilter(this);
    connect(w.tabView, &QTabWidget::currentChanged, this, &MainWndController::tabViewDidSelectTabViewItem);
    // The limits are applied after each move and worked out anew each time, so they can follow the
    // current size of the window.
    for (QSplitter* splitView : {w.splitView, w.bottomSplitView}) {
        connect(splitView, &QSplitter::splitterMoved, this, [this, splitView] {
            DQMainWndLayoutCommands::clampDivider(splitView, splitViewConstrainMinCoordinate(splitView),
                                                  splitViewConstrainMaxCoordinate(splitView));
        });
    }
    DQMainWndLayoutCommands::holdRememberedDivider(*this);
}

void MainWndController::installCommands()
{
    // Rows that share a menu section appear in the order in which the tables are joined here.
    DQCommandTable rows = m_textCommands->commands();
    rows += DQMainWndFileCommands::commands(*this);
    rows += DQMainWndLibraryCommands::commands(*this);
    rows += m_renameCommands->commands();
    rows += DQMainWndLayoutCommands::commands(*this);
    rows += DQMainWndEncodingCommands::commands(*this);
    rows += m_onlineCommands->commands();
    rows += DQMainWndDownloadCommands::commands(*this);
    m_builder->installCommands(rows);
    // The state is worked out just before a menu appears. updateMenuStates covers every placed
    // menu item, so submenus need no connection of their own.
    for (QMenu* menu : m_builder->menus())
        connect(menu, &QMenu::aboutToShow, this, &MainWndController::updateMenuStates);
}

// Tabs.

int MainWndController::selectedTabItemIndex() const
{
    return ui().tabView->currentIndex();
}

// Only these four identifiers can be asked for. The artwork, lyrics and tv panels are registered
// too but give null here, as does an unknown name.
DQBaseTabItemViewCtl* MainWndController::tabItemViewCtlWithId(const QString& identifier) const
{
    static const QStringList named{QStringLiteral("general"), QStringLiteral("additional"),
                                   QStringLiteral("moreadditional"), QStringLiteral("custom")};
    return named.contains(identifier) ? m_panels.panelWithId(identifier) : nullptr;
}

void MainWndController::findAndReplaceClicked()
{
    // The search tab comes to the front first, since a field on a hidden page cannot take the
    // focus.
    tabSearchClicked();
    m_frViewCtl->focusFindField();
}

void MainWndController::updateTabBtnsStatus()
{
    m_builder->tintLeftTabs(ui().leftTabView->currentIndex() == 0);
}

// Holds only what the menu rules need; hasFile and hasChanges keep their defaults, and
// flushMainButtonState adds them for the bars. Both null tests matter while the window is being
// built.
DQCommandState MainWndController::libraryState() const
{
    return {.libraryCount = m_libViewCtl ? m_libViewCtl->aryItems().size() : 0,
            .textAbilities = m_textCommands ? m_textCommands->abilities() : 0u};
}

bool MainWndController::validateUserInterfaceItem(const QAction* item) const
{
    return libraryState().allows(MainWndBuilder::ruleOf(item));
}

void MainWndController::updateMenuStates() { m_builder->enableMenuItems(libraryState()); }

// True swallows the event. Everything that refusesTabPress does not claim goes on to QObject.
bool MainWndController::eventFilter(QObject* watched, QEvent* event)
{
    return DQMainWndLayoutCommands::refusesTabPress(*this, watched, event) || QObject::eventFilter(watched, event);
}

// Settings and notifications.

void MainWndController::registNotifications()
{
    // A single shot with interval 0 fires when control returns to the event loop, so a burst of
    // status changes ends in one refresh.
    m_statusRefreshTimer = new QTimer(this);
    m_statusRefreshTimer->setObjectName(QStringLiteral("statusRefreshTimer"));
    m_statusRefreshTimer->setSingleShot(true);
    m_statusRefreshTimer->setInterval(0);
    // The selected file, not the ones that changed, decides what the top bar shows.
    connect(m_statusRefreshTimer, &QTimer::timeout, this, [this] { flushMainButtonState(selectedFile()); });
    // The entries are kept in m_observers as members of the controller, because the callbacks
    // capture its this pointer.
    const auto observe = [this](const QString& name, platform::NotificationCenter::Observer observer) {
        m_observers.emplace_back(name, nullptr, std::move(observer));
    };
    observe(DQAudioItemStatusChangeNotification, [this](const platform::Notification& note) { audioStatusChanged(note); });
    observe(DQLoadingPrgWndCanceledNotification, [this](const platform::Notification&) { loadingPrgCanceled(); });
    observe(DQFindReplaceSelectionChangeNotification,
            [this](const platform::Notification& note) { frSelectionDidChange(note); });
    observe(DQFindReplaceDoubleClickNotification, [this](const platform::Notification& note) { frDoubleClicked(note); });
    observe(DQExperimentalConfigDidChangeNotificatin, [this](const platform::Notification&) { resetToolbarTips(); });
}

void MainWndController::audioStatusChanged(const platform::Notification&)
{
    // The first change starts the timer and the rest find it running: 200 files changed in one
    // turn cost one refresh of the buttons.
    if (!m_statusRefreshTimer->isActive())
        m_statusRefreshTimer->start();
}

// The notification does not say which job was cancelled, so loading, downloading, restoring and
// saving are all told to stop.
void MainWndController::loadingPrgCanceled()
{
    if (m_libViewCtl)
        m_libViewCtl->setBLoadCanceled(true);
    *m_download.canceled = true;
    cancelRestore();
    if (m_confirmWndCtl)
        m_confirmWndCtl->setBSaveCanceled(true);
}

void MainWndController::frSelectionDidChange(const platform::Notification& note)
{
    // A notification that carries no result item is ignored. Otherwise the tab holding the matched
    // tag comes to the front.
    if (const DQFRResultItemPtr item = note.objectAs<DQFRResultItem>())
        setSelectedTabItemIndex(m_panels.tabForTagKey(item->key()));
}

void MainWndController::frDoubleClicked(const platform::Notification& note)
{
    if (note.objectAs<DQFRResultItem>())
        tabLibraryClicked();
}

void MainWndController::resetToolbarTips()
{
    // The lyrics download is offered only with the experimental setting on. This runs at start and
    // again whenever that setting is announced as changed.
    ui().toolbarDownLrcMenuItem->setVisible(DQConfigManager::sharedInstance()->experimental());
}

// Text encoding.

QMenu* MainWndController::makeEncodingMenu(const std::function<void(const QString& name)>& choose,
                                           const std::function<void()>& reset)
{
    // Stores the new menu among the widgets and returns the same pointer.
    return m_builder->widgets().encodingMenu = m_builder->buildEncodingMenu(choose, reset);
}

void MainWndController::flushEditPanelWithEncodeChange()
{
    m_panels.flushWithEncodeChange(selectedFiles());
    flushSummaryWindow(selectedFile());
}

void MainWndController::encodingChanged()
{
    flushEditPanelWithEncodeChange();
    if (m_libViewCtl)
        m_libViewCtl->reloadData();
}

// State, status line and refresh.

void MainWndController::flushMainButtonState(const ZORAudioFilePtr& file)
{
    const qsizetype selected = m_libViewCtl ? m_libViewCtl->selectedCount() : 0;
    // Without a file the dirty count is passed as 0, so the library is not asked for its totals.
    const DQMainButtonState state =
        DQMainWndStateCommands::buttonStateFor(file != nullptr, selected, file ? getLibraryDirtyCount() : 0);
    // Starts from the library's state and adds the two facts that only the selection decides,
    // since the bar rules look at both.
    DQCommandState bars = libraryState();
    bars.hasFile = state.hasFile;
    bars.hasChanges = state.restoreEnabled;
    m_builder->enableBarItems(bars);
    ui().pathControl->setVisible(state.showPathControl);
    ui().topStatusLabel->setVisible(!state.showPathControl);
    // Returns before the bottom line is updated, so callers that need it fresh without a selection
    // call updateBottomTipsLbl themselves.
    if (!file) {
        ui().topStatusLabel->setText(DQLocalizedString(QStringLiteral("no file selected")));
        return;
    }
    if (state.showPathControl)
        ui().pathControl->setURL(QUrl::fromLocalFile(file->filePath()));
    else
        ui().topStatusLabel->setText(DQMainWndStateCommands::selectionText(selected));
    updateBottomTipsLbl();
}

// The common path for a changed selection. The file given here drives the buttons, the player and
// the summary, while the panels receive all selected files. Null stands for no selection and
// leaves the current tab as it is. Main thread only.
void MainWndController::flushEditPanelWithItem(const ZORAudioFilePtr& file)
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    flushMainButtonState(file);
    // The player is reached through the library view, hence the test.
    if (m_libViewCtl)
        miniPlayerViewCtl()->flushPanelWithItem(file);
    const QList<ZORAudioFilePtr> files = selectedFiles();
    flushSummaryWindow(file);
    m_panels.flushWithAudioItems(files);
    // A tab whose panels refuse the selection gives way to the general tab.
    if (file && !m_panels.tabAcceptsFiles(ui().tabView->currentIndex(), files))
        ui().tabView->setCurrentIndex(0);
}

void MainWndController::flushSummaryWindow(const ZORAudioFilePtr& file)
{
    // A hidden summary window is left stale on purpose: showFileInfo fills it again before showing
    // it.
    if (m_summaryWndCtl && m_summaryWndCtl->window()->isVisible())
        m_summaryWndCtl->summaryViewCtl()->flushWithAudioFile(file);
}

void MainWndController::updateBottomTipsLbl()
{
    const qsizetype shown = m_libViewCtl ? m_libViewCtl->filteredItems().size() : 0;
    // With no rows shown the label leaves lyric mode, so the totals below are set in its normal
    // mode.
    if (shown == 0)
        ui().bottomTipsLbl->setLyricMode(false);
    const DQLibraryList::ShownTotals totals = m_libViewCtl ? m_libViewCtl->shownTotals() : DQLibraryList::ShownTotals{};
    ui().bottomTipsLbl->setStringValue(DQMainWndStateCommands::statusLineText(shown, totals.dirty, totals.durationMs));
}

void MainWndController::postBottomNotification(const QString& text)
{
    ui().bottomTipsLbl->pushNotification(text);
}

// Counts the shown files only; files that a filter hides are the business of hiddenDirtyCount.
qint64 MainWndController::getLibraryDirtyCount() const
{
    return m_libViewCtl ? m_libViewCtl->shownTotals().dirty : 0;
}

// Files.

void MainWndController::loadMediasWithPaths(const QStringList& paths, qint32 index)
{
    m_libViewCtl->loadMediasWithPaths(paths, index);
}

void MainWndController::previousDown()
{
    m_libViewCtl->selectPrevFile();
}

void MainWndController::nextDown()
{
    m_libViewCtl->selectNextFile();
}

// Downloads.

void MainWndController::reloadLibrary() { m_libViewCtl->reloadData(); }

void MainWndController::popUpDownloadMenu() { m_builder->popUpMenuOf(ui().actionsTbItem); }

// Lyrics.

bool MainWndController::isEdittingLyric() const
{
    return m_lyricViewCtl->isEdittingLyric();
}

void MainWndController::quenlitClicked()
{
    m_lyricViewCtl->lyricsettingsClicked();
}

void MainWndController::currentLyricChanged()
{
    m_lyricViewCtl->refreshViewCtl();
    miniPlayerViewCtl()->notifyLyricChanged();
}

// The shown files are the filtered rows, libraryFiles gives the unfiltered list. Both are empty,
// not an error, before the library view exists.
QList<ZORAudioFilePtr> MainWndController::shownFiles() const
{
    return m_libViewCtl ? m_libViewCtl->filteredItems() : QList<ZORAudioFilePtr>{};
}

QList<ZORAudioFilePtr> MainWndController::libraryFiles() const
{
    return m_libViewCtl ? m_libViewCtl->aryItems() : QList<ZORAudioFilePtr>{};
}

QList<ZORAudioFilePtr> MainWndController::selectedFiles() const
{
    return m_libViewCtl ? m_libViewCtl->selectedItems() : QList<ZORAudioFilePtr>{};
}

ZORAudioFilePtr MainWndController::selectedFile() const
{
    return m_libViewCtl ? m_libViewCtl->selectedItem() : nullptr;
}

void MainWndController::renameDown(const QAction* sender)
{
    m_renameCommands->renameDown(sender);
}

void MainWndController::filenameToTagDown()
{
    m_renameCommands->filenameToTagDown();
}

void MainWndController::exportCSV()
{
    DQExportCSVHelper::sharedInstance().exportCSV(m_libViewCtl, m_window);
}

// Quit.

bool MainWndController::appShouldTerminate() const
{
    return DQMainWndStateCommands::nothingPending(shownFiles());
}

// Compares the whole library with the shown rows, for the question that confirmExit asks.
qint64 MainWndController::hiddenDirtyCount() const
{
    return m_libViewCtl ? DQMainWndStateCommands::hiddenPendingCount(m_libViewCtl->aryItems(), shownFiles()) : 0;
}

bool MainWndController::confirmExit() const
{
    return DQMainWndStateCommands::confirmExit(hiddenDirtyCount(), m_window);
}

// True lets the window close. False keeps it open when the user declines. If the user agrees while
// edits are pending, the process ends through the exit handler, and the last return is reached
// only with a handler that comes back.
bool MainWndController::windowShouldClose()
{
    // An exit that was already confirmed is not questioned a second time.
    if (m_terminationConfirmed || appShouldTerminate())
        return true;
    if (!confirmExit())
        return false;
    // An exit from the close box skips the quit steps, so the settings are written first.
    platform::UserDefaults::standard().synchronize();
    exitHandler()(1);
    return false;
}

void MainWndController::windowWillClose()
{
    saveLastDividerPosition();
}

// The library's events.

void MainWndController::libraryDidSelectObj(DQLibraryViewController*, const ZORAudioFilePtr& file)
{
    flushEditPanelWithItem(file);
    // Needed although the flush above may have done it: with no file selected, that path returns
    // before the bottom line.
    updateBottomTipsLbl();
}

void MainWndController::libraryContentDidChanged(DQLibraryViewController*)
{
    // The library announces its first content while the window is still being built.
    if (m_frViewCtl)
        m_frViewCtl->notifyLibraryContentChange();
    flushEditPanelWithItem(selectedFile());
    updateBottomTipsLbl();
    // The number of files in the library may have gone from or to zero, which the menu rules
    // depend on.
    updateMenuStates();
}

// Saving and the file commands.

QWidget* MainWndController::sheetParentWindow() const
{
    return m_window;
}

bool MainWndController::isAnyApplyallSelected() const
{
    return m_panels.isAnyApplyallSelected(selectedFiles());
}

// Works in two steps. The marked values are read from the panels now, with the present selection,
// and the returned function writes them when it is called. It captures this, so it must not
// outlive the controller.
std::function<void()> MainWndController::applyAllMerge() const
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    const QList<ZORAudioFilePtr> selected = selectedFiles();
    return [this, tags = m_panels.applyAllRecords(DQApplyAllTarget::Tags, selected),
            custom = m_panels.applyAllRecords(DQApplyAllTarget::CustomTags, selected),
            urls = m_panels.urlApplyAllRecords(selected),
            mp4 = m_panels.applyAllRecords(DQApplyAllTarget::Mp4Tags, selected),
            trackNumAuto = m_editViewCtl->isTrackNumAutoIncrease()] {
        // The save job waits on the main queue for this merge; the shown list changes only here.
        Q_ASSERT(platform::Dispatch::isMainThread());
        // Read when the function runs and not when it is made, so rows added or filtered out in
        // between are respected.
        const QList<ZORAudioFilePtr> shown = shownFiles();
        DQMainWndFileCommands::flushApplyAllAttrib(tags, trackNumAuto, shown);
        // Custom and URL records share one routine; the flag is false for the first and true for
        // the second.
        DQMainWndFileCommands::flushCustomApplyAllAttrib(custom, false, shown);
        DQMainWndFileCommands::flushCustomApplyAllAttrib(urls, true, shown);
        DQMainWndFileCommands::flushM4AApplyAllAttrib(mp4, shown);
    };
}

// Collects and writes in one go, for callers that do not have to wait for a job.
void MainWndController::flushApplyAllAttrib() { applyAllMerge()(); }

// Covers work that has yet to reach the files: an open replace, a running download or an automatic
// tagging operation. The null test is for calls made before find and replace exists.
bool MainWndController::hasPendingEdits() const
{
    return (m_frViewCtl && m_frViewCtl->hasPendingReplace()) || isDownloading()
        || DQMusicAutoTagManager::sharedInstance().operationCount() > 0;
}

// Merges the MP4 records alone, with the same source and target lists as applyAllMerge.
void MainWndController::flushM4AApplyAllAttrib()
{
    DQMainWndFileCommands::flushM4AApplyAllAttrib(m_panels.applyAllRecords(DQApplyAllTarget::Mp4Tags, selectedFiles()),
                                                  shownFiles());
}

void MainWndController::checkallApplytoAll()
{
    m_panels.switchAllApplyToAllCheckboxState(1);
}

void MainWndController::unCheckallApplytoAll()
{
    m_panels.switchAllApplyToAllCheckboxState(0);
}

// Clears the marks and rename tokens at once and leaves the slower refresh to a timer. done is
// copied into the timer's lambda and runs last, after the panels are up to date; it is not called
// if the controller is destroyed first.
void MainWndController::doSomethingAfterSave(bool clearLibrary, const std::function<void()>& done)
{
    if (clearLibrary)
        clearLibraryDown();
    // Marks left on would be collected again by the next merge.
    unCheckallApplytoAll();
    for (const ZORAudioFilePtr& file : shownFiles())
        file->setRenameTokenStr(QString());
    m_libViewCtl->reloadData();
    // The saved files are clean now: the panels, buttons and status line say so in a later
    // turn, since over a large selection each of these steps takes a while. A timer, not a
    // queued call: queued calls run in one pass with the layout the steps above asked for,
    // and the window would get no turn between them.
    QTimer::singleShot(std::chrono::milliseconds(1), this, [this, done] {
        flushEditPanelWithItem(selectedFile());
        updateBottomTipsLbl();
        done();
    });
}

// Works on all shown files, not just the selected ones. A null sender counts as a plain save, and
// an empty list does nothing.
void MainWndController::saveToFileDown(const QAction* sender)
{
    const QList<ZORAudioFilePtr> shown = shownFiles();
    if (shown.isEmpty())
        return;
    // Told apart by the action the item stands for, never by its (translatable) title.
    const bool saveAs = sender && sender->objectName() == QLatin1String(SaveAsAction);
    m_confirmWndCtl->startWithItems(shown, true, saveAs);
}

void MainWndController::clearLibraryDown()
{
    m_libViewCtl->clearLibraryDown();
}

void MainWndController::importDown()
{
    m_libViewCtl->importDown();
}

// Requires the library view; callers that may run earlier test m_libViewCtl first.
DQMiniPlayerViewController* MainWndController::miniPlayerViewCtl() const
{
    return m_libViewCtl->miniPlayerViewCtl();
}

void MainWndController::playCurrentFile()
{
    if (const ZORAudioFilePtr file = selectedFile())
        miniPlayerViewCtl()->playFile(file);
}

// The same list as shownFiles but without the null test, so it is valid only once the library view
// exists.
QList<ZORAudioFilePtr> MainWndController::filteredItems() const
{
    return m_libViewCtl->filteredItems();
}

ZORAudioFilePtr MainWndController::nextItem(const ZORAudioFilePtr& file)
{
    return m_libViewCtl->nextItem(file);
}

void MainWndController::convertUseKTR()
{
    m_libViewCtl->convertUseKTR();
}

void MainWndController::showFileInfo()
{
    // Made at first use and then kept, so later calls reuse the same window.
    if (!m_summaryWndCtl) {
        m_summaryWndCtl = new DQSummaryWndCtl(this);
        m_summaryWndCtl->window();
    }
    // Without a selection the window is not shown. Otherwise it is filled first, so the previous
    // file never flashes up, and raise brings a window that was already open to the front.
    if (const ZORAudioFilePtr file = selectedFile()) {
        m_summaryWndCtl->summaryViewCtl()->flushWithAudioFile(file);
        m_summaryWndCtl->window()->show();
        m_summaryWndCtl->window()->raise();
    }
}

void MainWndController::postNotificationTagChangeCount(qint64 files, qint64 tags)
{
    // With 3 files and 0 tags nothing was changed, so there is neither a message nor a refresh of
    // the editors.
    if (files <= 0 || tags <= 0)
        return;
    postBottomNotification(DQMainWndFileCommands::tagChangeStatusText(files, tags));
    platform::NotificationCenter::defaultCenter().post(DQTagsEditorViewCtlRefreshViewNotification, nullptr, {});
}

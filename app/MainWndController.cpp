#include "app/MainWndController.h"

#include "app/DQAppNotifications.h"
#include "app/DQFRResultItem.h"
#include "app/DQPathControl.h"
#include "app/DQStatusTipsLabel.h"
#include "app/DQTextEncodings.h"
#include "app/ZORExtension.h"

#include "DQBaseCore/Classes/DQConfigManager.h"
#include "DQBaseCore/Classes/DQReportCtlMgr.h"
#include "DQBaseCore/Classes/GlobalFun.h"
#include "DQUIKit/DQLoadingWndCtl.h"
#include "DQUIKit/DQPrompter.h"
#include "DQUIKit/DQSegmentedControl.h"
#include "DQUIKit/DQTemplateImage.h"
#include "DQUIKit/MyStyledView.h"
#include "Editor/DQAdditinalTagsViewCtl.h"
#include "Editor/DQAdvancedTagsViewCtl.h"
#include "Editor/DQEditorViewController.h"
#include "Editor/DQMyTabViewItem.h"
#include "Editor/DQTVShowSpecificTagsViewCtl.h"
#include "engine/ZORM4AAudioFile.h"
#include "engine/ZOREngineNotifications.h"
#include "library/DQConfirmExportWndCtl.h"
#include "library/DQLibraryViewController.h"
#include "library/DQMainWndFileCommands.h"
#include "library/DQSummaryViewController.h"
#include "library/DQSummaryWndCtl.h"
#include "platform/core/DQLocalizedString.h"
#include "platform/core/UserDefaults.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QPainter>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdlib>

const QString MAIN_WINDOW_LAYOUT_DIRECTION_KEY = QStringLiteral("MAIN_WINDOW_LAYOUT_DIRECTION_KEY");
const QString DQ_LAST_DIVIDER_VER_POSITION_KEY = QStringLiteral("DQ_LAST_DIVIDER_VER_POSITION_KEY");
const QString DQ_LAST_DIVIDER_HOR_POSITION_KEY = QStringLiteral("DQ_LAST_DIVIDER_HOR_POSITION_KEY");
const QString DQAppDisplayName = QStringLiteral("Orrelby");

namespace {

MainWndController* sharedController = nullptr;

std::function<void(int)>& exitHandler()
{
    static std::function<void(int)> handler = [](int status) { std::_Exit(status); };
    return handler;
}

const QColor kTabTint = QColor::fromRgbF(0.118f, 0.663f, 0.337f, 1.0f);
const QString kTVTabIdentifier = QStringLiteral("iTunesSpecific");
constexpr int kBottomBarHeight = 36;

// The actions that stay enabled with an empty library.
const QStringList kAlwaysEnabledActions{
    QStringLiteral("setSearchCategoryFrom:"), QStringLiteral("rateDown:"), QStringLiteral("importFilesDown:"),
    QStringLiteral("selectPreviousTab:"), QStringLiteral("selectNextTab:"), QStringLiteral("libAddFilesDown:"),
    QStringLiteral("getHelpDown:")};

// The main window: its close box asks the controller first.
class MainWindow : public QMainWindow {
public:
    explicit MainWindow(MainWndController* controller)
        : m_controller(controller)
    {
    }

protected:
    void closeEvent(QCloseEvent* event) override
    {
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

QWidget* container(QWidget* parent = nullptr)
{
    auto* widget = new QWidget(parent);
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return widget;
}

QToolButton* toolButton(const QString& title, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setText(title);
    button->setAutoRaise(true);
    return button;
}

QIcon tabImage(const QString& name)
{
    // A plain glyph stands in for each tab's picture: a sheet for the library, a lens for search.
    QPixmap pixmap(18, 18);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1.6));
    if (name == QStringLiteral("tab_wenjian1")) {
        painter.drawRect(QRectF(4, 2, 10, 14));
        painter.drawLine(QLineF(6.5, 6, 11.5, 6));
        painter.drawLine(QLineF(6.5, 9, 11.5, 9));
        painter.drawLine(QLineF(6.5, 12, 11.5, 12));
    } else {
        painter.drawEllipse(QRectF(3, 3, 9, 9));
        painter.drawLine(QLineF(10.5, 10.5, 15.5, 15.5));
    }
    return QIcon(pixmap);
}

} // namespace

MainWndController::MainWndController()
{
    setLayoutDirection(-1);
}

MainWndController::~MainWndController()
{
    if (sharedController == this)
        sharedController = nullptr;
    delete m_window;
}

MainWndController* MainWndController::sharedMainWndController()
{
    return sharedController;
}

void MainWndController::setExitHandler(std::function<void(int)> handler)
{
    exitHandler() = handler ? std::move(handler) : [](int status) { std::_Exit(status); };
}

void MainWndController::showWindow()
{
    if (!m_window)
        windowDidLoad();
    m_window->show();
    // The divider stands where the layout put it once the window has its size.
    moveDivider(m_splitView, getEstimateDividerPostion());
    if (m_layoutDirection != 0)
        moveDivider(m_bottomSplitView, m_bottomSplitView->width() * 0.5);
}

void MainWndController::windowDidLoad()
{
    buildWindow();
    sharedController = this;
    prepareEncodingMenu();
    m_btnEncoding->setText(gDefaultEncodingName());
    registUserDefaults();
    tabViewDidSelectTabViewItem(m_tabView->currentIndex());

    m_libViewCtl = new DQLibraryViewController(this);
    m_libViewCtl->setDelegate(this);
    m_libViewCtl->setSegmentCtl(m_segmentCtl);
    m_libViewCtl->reloadData();
    connect(m_libViewCtl, &DQLibraryViewController::bottomNotification, this, &MainWndController::postBottomNotification);
    m_confirmWndCtl = new DQConfirmExportWndCtl(this);
    m_confirmWndCtl->setMainCtl(this);
    connect(m_btnSaveCurrent, &QToolButton::clicked, this, &MainWndController::saveCurrentFile);
    connect(m_btnRestoreCurrent, &QToolButton::clicked, this, &MainWndController::restoreDown);
    connect(m_btnClearTagCurrent, &QToolButton::clicked, this, &MainWndController::clearTagsDown);
    connect(m_saveAllTbItem, &QAction::triggered, this, [this] { saveToFileDown(m_saveAllTbItem); });
    connect(m_restoreAllTbItem, &QAction::triggered, this, &MainWndController::restoreAllDown);

    QColor edge = m_topActionView->palette().color(QPalette::WindowText);
    edge.setAlphaF(0.1f);
    m_topActionView->setBottomEdgeColor(edge);

    // Find and replace is not built yet: its page stays empty and its button disabled.
    m_leftTabView->insertWidget(0, m_libViewCtl->view());
    m_leftTabView->setCurrentIndex(0);

    m_editViewCtl = new DQEditorViewController(this);
    m_addtionalTagsCtl = new DQAdditinalTagsViewCtl(this);
    m_advanceTagsCtl = new DQAdvancedTagsViewCtl(this);
    m_tvShowCtl = new DQTVShowSpecificTagsViewCtl(this);

    const QList<DQBaseTabItemViewCtl*> tabPanels{nullptr, m_addtionalTagsCtl, m_advanceTagsCtl, nullptr, m_tvShowCtl};
    for (int index = 1; index < tabPanels.size(); ++index) {
        DQMyTabViewItem* item = m_tabItems.at(index);
        DQBaseTabItemViewCtl* panel = tabPanels.at(index);
        item->setGroupType(quint32(index));
        if (!panel)
            continue;
        m_tabView->widget(index)->layout()->addWidget(panel->view());
        item->setSubViewCtls({panel});
    }

    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    const qint64 direction = defaults.integerForKey(MAIN_WINDOW_LAYOUT_DIRECTION_KEY);
    DQReportCtlMgr::reportEventID(QStringLiteral("AppUIDirection"), QVariantMap{{QStringLiteral("direction"), direction}});
    // A direction never written by the window would leave it without a layout.
    setLayoutDirection(direction == 1 ? 1 : 0);

    registNotifications();
    m_loadWndCtl = new DQLoadingWndCtl(this);
    flushEditPanelWithItem(nullptr);
    resetToolbarTips();
    m_window->setWindowTitle(DQAppDisplayName);
    updateTabBtnsStatus();
    for (DQMyTabViewItem* item : m_tabItems)
        item->awakeFromNib();
    validateMenuItems();
}

void MainWndController::buildWindow()
{
    m_window = new MainWindow(this);
    m_window->setObjectName(QStringLiteral("MainWindow"));
    m_window->resize(1200, 800);
    m_window->setMinimumSize(1000, 600);

    auto* toolbar = m_window->addToolBar(QStringLiteral("Main"));
    toolbar->setMovable(false);
    toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_addFiles = toolbar->addAction(QStringLiteral("Add"));
    m_addFiles->setObjectName(QStringLiteral("libAddFilesDown:"));
    m_removeFiles = toolbar->addAction(QStringLiteral("Remove"), this, [this] { m_libViewCtl->removeDown(); });
    toolbar->addSeparator();
    m_saveAllTbItem = toolbar->addAction(QStringLiteral("Save All"));
    m_restoreAllTbItem = toolbar->addAction(QStringLiteral("Restore All"));
    m_cloudTbItem = toolbar->addAction(QStringLiteral("Online"));
    m_actionsTbItem = toolbar->addAction(QStringLiteral("Actions"));
    auto* downloadMenu = new QMenu(m_window);
    m_toolbarDownLrcMenuItem = downloadMenu->addAction(QStringLiteral("Download Lyrics"));
    m_actionsTbItem->setMenu(downloadMenu);
    toolbar->addSeparator();
    auto* layoutGroup = new QActionGroup(m_window);
    for (const QString& title : {QStringLiteral("Side by Side"), QStringLiteral("Stacked")}) {
        QAction* segment = toolbar->addAction(title);
        segment->setCheckable(true);
        layoutGroup->addAction(segment);
        const int index = int(m_layoutSegment.size());
        connect(segment, &QAction::triggered, this, [this, index] { layoutBtnClicked(index); });
        m_layoutSegment.append(segment);
    }
    toolbar->addSeparator();
    m_btnEncoding = new QToolButton(toolbar);
    m_btnEncoding->setToolButtonStyle(Qt::ToolButtonTextOnly);
    connect(m_btnEncoding, &QToolButton::clicked, this, &MainWndController::selectEncodingDown);
    toolbar->addWidget(m_btnEncoding);
    QAction* preferences = toolbar->addAction(QStringLiteral("Preferences"));
    connect(preferences, &QAction::triggered, this, &MainWndController::preferencesClicked);
    // The commands of the parts still to come stay disabled.
    for (QAction* item : {m_addFiles, m_cloudTbItem, m_actionsTbItem})
        m_unavailable.insert(item);

    auto* central = container();
    m_window->setCentralWidget(central);
    m_splitView = new QSplitter(central);
    m_splitView->setChildrenCollapsible(false);
    central->layout()->addWidget(m_splitView);

    m_leftView = container();
    auto* tabButtons = new QHBoxLayout;
    m_btnTabLibrary = toolButton(QStringLiteral("Library"), m_leftView);
    m_btnTabSearch = toolButton(QStringLiteral("Find"), m_leftView);
    connect(m_btnTabLibrary, &QToolButton::clicked, this, &MainWndController::tabLibraryClicked);
    connect(m_btnTabSearch, &QToolButton::clicked, this, &MainWndController::tabSearchClicked);
    m_btnTabSearch->setEnabled(false);
    tabButtons->addWidget(m_btnTabLibrary);
    tabButtons->addWidget(m_btnTabSearch);
    tabButtons->addStretch();
    static_cast<QVBoxLayout*>(m_leftView->layout())->addLayout(tabButtons);
    m_leftTabView = new QStackedWidget(m_leftView);
    m_leftTabView->addWidget(new QWidget);
    m_leftView->layout()->addWidget(m_leftTabView);
    m_splitView->addWidget(m_leftView);

    m_editorSide = container();
    m_topActionView = new MyStyledView(m_editorSide);
    m_topActionView->setFixedHeight(34);
    auto* topBar = new QHBoxLayout(m_topActionView);
    topBar->setContentsMargins(8, 2, 8, 2);
    m_btnPrevFile = toolButton(QStringLiteral("<"), m_topActionView);
    m_btnNextFile = toolButton(QStringLiteral(">"), m_topActionView);
    connect(m_btnPrevFile, &QToolButton::clicked, this, &MainWndController::previousDown);
    connect(m_btnNextFile, &QToolButton::clicked, this, &MainWndController::nextDown);
    m_pathControl = new DQPathControl(m_topActionView);
    m_topStatusLabel = new QLabel(m_topActionView);
    m_btnRestoreCurrent = toolButton(QStringLiteral("Restore"), m_topActionView);
    m_btnClearTagCurrent = toolButton(QStringLiteral("Clear"), m_topActionView);
    m_btnSaveCurrent = toolButton(QStringLiteral("Save"), m_topActionView);
    topBar->addWidget(m_btnPrevFile);
    topBar->addWidget(m_btnNextFile);
    topBar->addWidget(m_pathControl, 1);
    topBar->addWidget(m_topStatusLabel, 1);
    topBar->addWidget(m_btnRestoreCurrent);
    topBar->addWidget(m_btnClearTagCurrent);
    topBar->addWidget(m_btnSaveCurrent);
    m_editorSide->layout()->addWidget(m_topActionView);

    m_tabView = new QTabWidget(m_editorSide);
    m_tabView->setDocumentMode(true);
    auto* generalPage = new QStackedWidget;
    m_generalBgView = new QWidget;
    auto* general = new QHBoxLayout(m_generalBgView);
    general->setContentsMargins(0, 0, 0, 0);
    m_bottomLeftView = container(m_generalBgView);
    m_bottomRightView = container(m_generalBgView);
    general->addWidget(m_bottomLeftView, 1);
    general->addWidget(m_bottomRightView, 1);
    m_bottomSplitView = new QSplitter;
    m_bottomSplitView->setChildrenCollapsible(false);
    m_splitBottomLeftView = container();
    m_splitBottomRightView = container();
    m_bottomSplitView->addWidget(m_splitBottomLeftView);
    m_bottomSplitView->addWidget(m_splitBottomRightView);
    generalPage->addWidget(m_generalBgView);
    generalPage->addWidget(m_bottomSplitView);
    m_tabView->addTab(generalPage, QStringLiteral("General"));
    for (const QString& title : {QStringLiteral("Additional"), QStringLiteral("Advanced"), QStringLiteral("Custom"),
                                 QStringLiteral("iTunes Specific")})
        m_tabView->addTab(container(), title);
    m_tabView->widget(4)->setObjectName(kTVTabIdentifier);
    m_tabView->widget(3)->setObjectName(QStringLiteral("custom"));
    // The custom panel is not built yet.
    m_tabView->setTabEnabled(3, false);
    for (int index = 0; index < m_tabView->count(); ++index)
        m_tabItems.append(new DQMyTabViewItem(m_tabView, m_tabView->widget(index), this));
    m_tabView->tabBar()->installEventFilter(this);
    connect(m_tabView, &QTabWidget::currentChanged, this, &MainWndController::tabViewDidSelectTabViewItem);
    m_editorSide->layout()->addWidget(m_tabView);
    m_splitView->addWidget(m_editorSide);
    m_splitView->setStretchFactor(1, 1);
    connect(m_splitView, &QSplitter::splitterMoved, this, [this] { clampDivider(m_splitView); });
    connect(m_bottomSplitView, &QSplitter::splitterMoved, this, [this] { clampDivider(m_bottomSplitView); });

    auto* bottomBar = new QWidget(central);
    bottomBar->setFixedHeight(kBottomBarHeight);
    auto* bottom = new QHBoxLayout(bottomBar);
    bottom->setContentsMargins(8, 0, 8, 0);
    m_segmentCtl = new DQSegmentedControl(bottomBar);
    m_segmentCtl->setSegmentCount(7);
    m_bottomTipsLbl = new DQStatusTipsLabel(bottomBar);
    bottom->addWidget(m_segmentCtl);
    bottom->addWidget(m_bottomTipsLbl, 1);
    central->layout()->addWidget(bottomBar);

    buildMenus();
    m_window->centralWidget()->layout()->activate();
}

QAction* MainWndController::addMenuItem(QMenu* menu, const QString& title, const QString& action, std::function<void()> handler)
{
    QAction* item = menu->addAction(title);
    item->setObjectName(action);
    if (handler)
        connect(item, &QAction::triggered, this, std::move(handler));
    else
        m_unavailable.insert(item);
    m_validatedItems.append(item);
    return item;
}

void MainWndController::buildMenus()
{
    QMenuBar* bar = m_window->menuBar();
    QMenu* file = bar->addMenu(QStringLiteral("File"));
    addMenuItem(file, QStringLiteral("Import..."), QStringLiteral("importFilesDown:"), nullptr);
    addMenuItem(file, QStringLiteral("Add Files..."), QStringLiteral("libAddFilesDown:"), nullptr);
    addMenuItem(file, QStringLiteral("Save"), QStringLiteral("saveCurrentFile:"), [this] { saveCurrentFile(); });
    addMenuItem(file, QStringLiteral("Save All"), QStringLiteral("saveToFileDown:"), [this] { saveToFileDown(m_saveAllTbItem); });
    addMenuItem(file, QStringLiteral("Save As..."), QLatin1String(SaveAsAction), [this] { saveAsClicked(menuItem(QLatin1String(SaveAsAction))); });
    addMenuItem(file, QStringLiteral("Export to CSV..."), QStringLiteral("exportCSV:"), nullptr);
    QMenu* edit = bar->addMenu(QStringLiteral("Edit"));
    addMenuItem(edit, QStringLiteral("Find and Replace"), QStringLiteral("findAndReplaceClicked:"), nullptr);
    QMenu* view = bar->addMenu(QStringLiteral("View"));
    addMenuItem(view, QStringLiteral("Previous Tab"), QStringLiteral("selectPreviousTab:"), [this] { selectPreviousTab(); });
    addMenuItem(view, QStringLiteral("Next Tab"), QStringLiteral("selectNextTab:"), [this] { selectNextTab(); });
    addMenuItem(view, QStringLiteral("Previous File"), QStringLiteral("previousDown:"), [this] { previousDown(); });
    addMenuItem(view, QStringLiteral("Next File"), QStringLiteral("nextDown:"), [this] { nextDown(); });
    addMenuItem(view, QStringLiteral("Custom Tags"), QStringLiteral("customTagsClicked:"), [this] { customTagsClicked(); });
    for (QMenu* menu : {file, edit, view})
        connect(menu, &QMenu::aboutToShow, this, &MainWndController::validateMenuItems);
}

QAction* MainWndController::menuItem(const QString& action) const
{
    for (QAction* item : m_validatedItems) {
        if (item->objectName() == action)
            return item;
    }
    return nullptr;
}

// Layout.

void MainWndController::setLayoutDirection(qint64 direction)
{
    if (direction == -1) {
        m_layoutDirection = -1;
        return;
    }
    const qint64 old = m_layoutDirection;
    m_layoutDirection = direction;
    if (old != direction)
        layoutMainUserInterface();
    const int segment = direction == 0 ? 0 : 1;
    if (segment < m_layoutSegment.size())
        m_layoutSegment.at(segment)->setChecked(true);
}

void MainWndController::placeBottomPanels(QWidget* generalContainer, QWidget* rightContainer)
{
    Q_UNUSED(rightContainer); // the lyrics and artwork panels are not built yet
    if (m_editViewCtl)
        generalContainer->layout()->addWidget(m_editViewCtl->view());
}

void MainWndController::layoutMainUserInterface()
{
    auto* generalPage = static_cast<QStackedWidget*>(m_tabView->widget(0));
    if (m_layoutDirection != 0) {
        m_splitView->setOrientation(Qt::Vertical);
        generalPage->setCurrentWidget(m_bottomSplitView);
        placeBottomPanels(m_splitBottomLeftView, m_splitBottomRightView);
        moveDivider(m_splitView, getEstimateDividerPostion());
        moveDivider(m_bottomSplitView, m_bottomSplitView->width() * 0.5);
    } else {
        m_splitView->setOrientation(Qt::Horizontal);
        generalPage->setCurrentWidget(m_generalBgView);
        placeBottomPanels(m_bottomLeftView, m_bottomRightView);
        moveDivider(m_splitView, getEstimateDividerPostion());
    }
    if (!m_tabItems.isEmpty()) {
        m_tabItems.first()->setSubViewCtls(m_editViewCtl ? QList<DQBaseTabItemViewCtl*>{m_editViewCtl}
                                                         : QList<DQBaseTabItemViewCtl*>{});
        m_tabItems.first()->setGroupType(0);
    }
}

void MainWndController::layoutBtnClicked(int segment)
{
    saveLastDividerPosition();
    const qint64 direction = segment == 1 ? 1 : 0;
    setLayoutDirection(direction);
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    defaults.setInteger(MAIN_WINDOW_LAYOUT_DIRECTION_KEY, direction);
    defaults.synchronize();
}

void MainWndController::saveLastDividerPosition()
{
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    if (m_layoutDirection != 0)
        defaults.setDouble(DQ_LAST_DIVIDER_HOR_POSITION_KEY, m_leftView->height());
    else
        defaults.setDouble(DQ_LAST_DIVIDER_VER_POSITION_KEY, m_leftView->width());
}

double MainWndController::getEstimateDividerPostion() const
{
    const platform::UserDefaults& defaults = platform::UserDefaults::standard();
    // Stored as doubles, read back at single precision.
    if (m_layoutDirection != 0) {
        const float stored = float(defaults.doubleForKey(DQ_LAST_DIVIDER_HOR_POSITION_KEY));
        return stored > 10 ? stored : 360;
    }
    const float stored = float(defaults.doubleForKey(DQ_LAST_DIVIDER_VER_POSITION_KEY));
    if (stored > 10)
        return stored;
    const double width = m_window->centralWidget()->width();
    return (width - 800) * 0.5 + 300 - 10;
}

double MainWndController::splitViewConstrainMinCoordinate(QSplitter* splitView) const
{
    if (splitView == m_bottomSplitView)
        return 350;
    return m_layoutDirection != 0 ? 200 : 300;
}

double MainWndController::splitViewConstrainMaxCoordinate(QSplitter* splitView) const
{
    const QSize content = m_window->centralWidget()->size();
    if (splitView == m_bottomSplitView)
        return content.width() - 450;
    return m_layoutDirection != 0 ? content.height() - 300 : content.width() - 450;
}

void MainWndController::moveDivider(QSplitter* splitView, double position)
{
    const int extent = splitView->orientation() == Qt::Horizontal ? splitView->width() : splitView->height();
    const int first = int(position);
    splitView->setSizes({first, std::max(0, extent - first - splitView->handleWidth())});
}

void MainWndController::clampDivider(QSplitter* splitView)
{
    const int position = splitView->sizes().value(0);
    const double low = splitViewConstrainMinCoordinate(splitView);
    const double high = std::max(low, splitViewConstrainMaxCoordinate(splitView));
    if (position < low)
        moveDivider(splitView, low);
    else if (position > high)
        moveDivider(splitView, high);
}

// Tabs.

bool MainWndController::tabViewShouldSelectTabViewItem(int index)
{
    if (!m_libViewCtl || !m_libViewCtl->selectedItem())
        return true;
    QWidget* page = m_tabView->widget(index);
    if (!page || page->objectName() != kTVTabIdentifier || allFilesIsM4a(selectedFiles()))
        return true;
    DQPromptRequest request;
    request.informative = QStringLiteral("The \"iTunes Specific\" Tags is only available for certain file types : \n"
                                         "\".m4a\", \".mp4\", \".m4p\", \".m4b\"");
    request.buttons = {QStringLiteral("OK")};
    DQPrompter::current().runAlert(request, m_window);
    return false;
}

void MainWndController::tabViewDidSelectTabViewItem(int)
{
    flushMainButtonState(selectedFile());
}

int MainWndController::selectedTabItemIndex() const
{
    return m_tabView->currentIndex();
}

void MainWndController::setSelectedTabItemIndex(int index)
{
    if (index < 0 || index >= m_tabView->count() || index == m_tabView->currentIndex())
        return;
    if (m_tabView->isTabEnabled(index) && tabViewShouldSelectTabViewItem(index))
        m_tabView->setCurrentIndex(index);
}

void MainWndController::selectPreviousTab()
{
    setSelectedTabItemIndex(m_tabView->currentIndex() - 1);
}

void MainWndController::selectNextTab()
{
    setSelectedTabItemIndex(m_tabView->currentIndex() + 1);
}

DQBaseTabItemViewCtl* MainWndController::tabItemViewCtlWithId(const QString& identifier) const
{
    if (identifier == QStringLiteral("general"))
        return m_editViewCtl;
    if (identifier == QStringLiteral("additional"))
        return m_addtionalTagsCtl;
    if (identifier == QStringLiteral("moreadditional"))
        return m_advanceTagsCtl;
    return nullptr;
}

void MainWndController::tabLibraryClicked()
{
    m_leftTabView->setCurrentIndex(0);
    updateTabBtnsStatus();
}

void MainWndController::tabSearchClicked()
{
    m_leftTabView->setCurrentIndex(1);
    updateTabBtnsStatus();
}

void MainWndController::updateTabBtnsStatus()
{
    const bool library = m_leftTabView->currentIndex() == 0;
    const QIcon libraryImage = tabImage(QStringLiteral("tab_wenjian1"));
    const QIcon searchImage = tabImage(QStringLiteral("tab_sousuo"));
    const QSize size(18, 18);
    m_btnTabLibrary->setIcon(library ? DQTemplateImage::tinted(libraryImage, kTabTint, size) : libraryImage);
    m_btnTabSearch->setIcon(library ? searchImage : DQTemplateImage::tinted(searchImage, kTabTint, size));
    m_btnTabLibrary->setProperty("tinted", library);
    m_btnTabSearch->setProperty("tinted", !library);
}

bool MainWndController::validateUserInterfaceItem(const QAction* item) const
{
    if (m_unavailable.contains(item))
        return false;
    if (kAlwaysEnabledActions.contains(item->objectName()))
        return true;
    return m_libViewCtl && !m_libViewCtl->aryItems().isEmpty();
}

void MainWndController::validateMenuItems()
{
    for (QAction* item : m_validatedItems)
        item->setEnabled(validateUserInterfaceItem(item));
}

bool MainWndController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_tabView->tabBar() && event->type() == QEvent::MouseButtonPress) {
        const int index = m_tabView->tabBar()->tabAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        if (index >= 0 && index != m_tabView->currentIndex() && m_tabView->isTabEnabled(index)
            && !tabViewShouldSelectTabViewItem(index))
            return true;
    }
    return QObject::eventFilter(watched, event);
}

// Settings and notifications.

void MainWndController::registUserDefaults()
{
    const QString renameFolder = QStringLiteral("%1/Music/%2").arg(GlobalFun::RealHomeDirectory(), DQAppDisplayName);
    platform::UserDefaults::standard().registerDefaults({
        {QStringLiteral("TrimLRCTime"), false},
        {QStringLiteral("IdentifyAlbumCoverKey"), true},
        {QStringLiteral("IdentifyLyricKey"), true},
        {QStringLiteral("PopLRCWnd"), qint64(1)},
        {QStringLiteral("ServerType1"), qint64(2)},
        {QStringLiteral("bStripAPEINMP3"), qint64(0)},
        {QStringLiteral("bStripID3V1INMP3"), qint64(1)},
        {QStringLiteral("SearchType"), qint64(1)},
        {QStringLiteral("defaultOutPathKey"), qint64(0)},
        {QStringLiteral("DefaultRenamePathOptionKey"), qint64(1)},
        {QStringLiteral("DefaultRenameOutputPathKey"), renameFolder},
        {QStringLiteral("ArtWorkDownloadOptionsKey"), qint64(0)},
        {QStringLiteral("ArtWorkFmtOptionsKey"), qint64(0)},
        {QStringLiteral("DQ_LAST_RENAME_DATE_STYLE"), QStringLiteral("yyyy-MM-dd")},
        {QStringLiteral("CustomColumnsDefKey1"),
         QStringList{QStringLiteral("fileName"), QStringLiteral("duration"), QStringLiteral("artist"),
                     QStringLiteral("track"), QStringLiteral("date")}},
        {QStringLiteral("TrackDiscNumFormatTypeKey"), QStringLiteral("0x")},
        {QStringLiteral("ID3V2SaveTagMajorVersionKey"), qint64(4)},
        {QStringLiteral("bStripID3V1InFlacFileKey"), true},
        {QStringLiteral("PreferedTagFmtInFlacFileKey"), qint64(0)},
        {MAIN_WINDOW_LAYOUT_DIRECTION_KEY, qint64(0)},
    });
}

void MainWndController::registNotifications()
{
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
    // The selected file, not the one that changed, decides what the top bar shows.
    flushMainButtonState(selectedFile());
}

void MainWndController::loadingPrgCanceled()
{
    if (m_libViewCtl)
        m_libViewCtl->setBLoadCanceled(true);
    m_bDownloadCanceled = true;
    if (m_confirmWndCtl)
        m_confirmWndCtl->setBSaveCanceled(true);
}

void MainWndController::frSelectionDidChange(const platform::Notification& note)
{
    const DQFRResultItemPtr item = note.objectAs<DQFRResultItem>();
    if (!item || !m_tvShowCtl)
        return;
    const QString& key = item->key();
    int tab = 3;
    if (m_editViewCtl->containTagKey(key))
        tab = 0;
    else if (m_addtionalTagsCtl->containTagKey(key))
        tab = 1;
    else if (m_advanceTagsCtl->containTagKey(key))
        tab = 2;
    else if (m_tvShowCtl->containTagKey(key))
        tab = 4;
    setSelectedTabItemIndex(tab);
}

void MainWndController::frDoubleClicked(const platform::Notification& note)
{
    if (note.objectAs<DQFRResultItem>())
        tabLibraryClicked();
}

void MainWndController::resetToolbarTips()
{
    m_toolbarDownLrcMenuItem->setVisible(DQConfigManager::sharedInstance()->experimental());
}

// Text encoding.

QMenu* MainWndController::prepareEncodingMenu()
{
    if (!m_encodingMenu) {
        m_encodingMenu = new QMenu(m_window);
        QFont font = m_encodingMenu->font();
        font.setPointSize(12);
        m_encodingMenu->setFont(font);
        m_resetEncodingItem = m_encodingMenu->addAction(QStringLiteral("Reset"), this, &MainWndController::ResetEncodingDown);
        m_encodingMenu->addSeparator();
        const auto choose = [this](QMenu* menu, const QString& name) {
            QAction* item = menu->addAction(name);
            item->setCheckable(true);
            connect(item, &QAction::triggered, this, [this, name] { ecodingMenuItemDown(name); });
        };
        choose(m_encodingMenu, gDefaultEncodingName());
        m_encodingMenu->addSeparator();
        for (const DQEncodingGroup& group : groupEncodingNames(gEncodingTable().keys())) {
            QMenu* submenu = m_encodingMenu->addMenu(group.title);
            for (const QString& name : group.names)
                choose(submenu, name);
        }
        return m_encodingMenu;
    }
    const QString chosen = m_btnEncoding->text();
    m_resetEncodingItem->setEnabled(chosen != gDefaultEncodingName());
    for (QAction* item : m_encodingMenu->actions()) {
        if (QMenu* submenu = item->menu()) {
            for (QAction* name : submenu->actions())
                name->setChecked(name->text() == chosen);
        } else if (item->isCheckable()) {
            item->setChecked(item->text() == chosen);
        }
    }
    return m_encodingMenu;
}

void MainWndController::selectEncodingDown()
{
    prepareEncodingMenu()->popup(m_btnEncoding->mapToGlobal(QPoint(0, m_btnEncoding->height())));
}

void MainWndController::ecodingMenuItemDown(const QString& title)
{
    m_btnEncoding->setText(title);
    confirmEncoding();
}

void MainWndController::ResetEncodingDown()
{
    qDebug().noquote() << "reset down:" << m_resetEncodingItem;
    m_btnEncoding->setText(gDefaultEncodingName());
    confirmEncoding();
}

void MainWndController::confirmEncoding()
{
    const auto found = gEncodingTable().constFind(m_btnEncoding->text());
    setGEncoding(found != gEncodingTable().constEnd() ? found->codecName : QStringLiteral("UTF-8"));
    for (const ZORAudioFilePtr& file : shownFiles())
        file->setEncodingChanged(true);
    flushEditPanelWithEncodeChange();
    if (m_libViewCtl)
        m_libViewCtl->reloadData();
}

void MainWndController::flushEditPanelWithEncodeChange()
{
    const QList<ZORAudioFilePtr> files = selectedFiles();
    for (DQBaseTabItemViewCtl* panel : panels())
        panel->flushWithAudioItems(files);
}

// State, status line and refresh.

DQMainButtonState MainWndController::buttonStateFor(bool hasFile, qsizetype selectedCount, qint64 dirtyCount)
{
    return DQMainButtonState{hasFile, hasFile && dirtyCount > 0, hasFile && selectedCount < 2};
}

void MainWndController::flushMainButtonState(const ZORAudioFilePtr& file)
{
    const qsizetype selected = selectedFiles().size();
    const DQMainButtonState state = buttonStateFor(file != nullptr, selected, file ? getLibraryDirtyCount() : 0);
    setItemEnabled(m_removeFiles, state.hasFile);
    for (QAction* item : {m_cloudTbItem, m_actionsTbItem, m_saveAllTbItem})
        setItemEnabled(item, state.hasFile);
    setItemEnabled(m_restoreAllTbItem, state.restoreEnabled);
    setItemEnabled(m_btnRestoreCurrent, state.restoreEnabled);
    setItemEnabled(m_btnClearTagCurrent, state.hasFile);
    setItemEnabled(m_btnSaveCurrent, state.hasFile);
    m_pathControl->setVisible(state.showPathControl);
    m_topStatusLabel->setVisible(!state.showPathControl);
    if (!file) {
        m_topStatusLabel->setText(DQLocalizedString(QStringLiteral("no file selected")));
        return;
    }
    if (state.showPathControl)
        m_pathControl->setURL(QUrl::fromLocalFile(file->filePath()));
    else
        m_topStatusLabel->setText(DQLocalizedString(QStringLiteral("%@ files selected <Multiple Editing Mode>"))
                                      .replace(QStringLiteral("%@"), QString::number(selected)));
    updateBottomTipsLbl();
}

void MainWndController::flushEditPanelWithItem(const ZORAudioFilePtr& file)
{
    flushMainButtonState(file);
    // The library speaks before the panels exist while the window loads.
    if (!m_tvShowCtl)
        return;
    const QList<ZORAudioFilePtr> files = selectedFiles();
    for (DQBaseTabItemViewCtl* panel : panels())
        panel->flushWithAudioItems(files);
    if (allFilesIsM4a(files)) {
        m_tvShowCtl->flushWithAudioItems(files);
        return;
    }
    if (file && m_tabView->currentWidget()->objectName() == kTVTabIdentifier)
        m_tabView->setCurrentIndex(0);
    m_tvShowCtl->flushWithAudioItems({});
}

bool MainWndController::allFilesIsM4a(const QList<ZORAudioFilePtr>& files)
{
    return !files.isEmpty() && std::all_of(files.cbegin(), files.cend(), [](const ZORAudioFilePtr& file) {
        return std::dynamic_pointer_cast<ZORM4AAudioFile>(file) != nullptr;
    });
}

void MainWndController::updateBottomTipsLbl()
{
    const QList<ZORAudioFilePtr> files = shownFiles();
    QString text;
    if (!files.isEmpty()) {
        double total = 0;
        for (const ZORAudioFilePtr& file : files)
            total += file->duration();
        text = DQLocalizedString(QStringLiteral("StatusBarInfo"));
        for (const QString& value : {QString::number(files.size()), QString::number(getLibraryDirtyCount()),
                                     GlobalFun::getTimeStringBySecond(total)}) {
            const qsizetype at = text.indexOf(QStringLiteral("%@"));
            if (at >= 0)
                text.replace(at, 2, value);
        }
    } else {
        m_bottomTipsLbl->setLyricMode(false);
    }
    m_bottomTipsLbl->setStringValue(text);
}

void MainWndController::postBottomNotification(const QString& text)
{
    m_bottomTipsLbl->pushNotification(text);
}

qint64 MainWndController::getLibraryDirtyCount() const
{
    const QList<ZORAudioFilePtr> files = shownFiles();
    return std::count_if(files.cbegin(), files.cend(),
                         [](const ZORAudioFilePtr& file) { return file->isDirty() || file->encodingChanged(); });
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

QList<DQBaseTabItemViewCtl*> MainWndController::panels() const
{
    // The panels refreshed with the selection; the TV panel has a rule of its own.
    QList<DQBaseTabItemViewCtl*> panels;
    for (DQBaseTabItemViewCtl* panel : QList<DQBaseTabItemViewCtl*>{m_editViewCtl, m_addtionalTagsCtl, m_advanceTagsCtl}) {
        if (panel)
            panels.append(panel);
    }
    return panels;
}

QList<ZORAudioFilePtr> MainWndController::shownFiles() const
{
    return m_libViewCtl ? m_libViewCtl->filteredItems() : QList<ZORAudioFilePtr>{};
}

QList<ZORAudioFilePtr> MainWndController::selectedFiles() const
{
    return m_libViewCtl ? m_libViewCtl->selectedItems() : QList<ZORAudioFilePtr>{};
}

ZORAudioFilePtr MainWndController::selectedFile() const
{
    return m_libViewCtl ? m_libViewCtl->selectedItem() : nullptr;
}

// Quit.

bool MainWndController::appShouldTerminate() const
{
    const QList<ZORAudioFilePtr> files = shownFiles();
    QStringList paths;
    for (const ZORAudioFilePtr& file : files)
        paths << file->filePath();
    qDebug().noquote() << "filter items :" << paths;
    for (const ZORAudioFilePtr& file : files) {
        qDebug().noquote() << "filter items : enter...";
        if (file->isDirty() || file->encodingChanged()) {
            qDebug().noquote() << "filter items : enter...111";
            return false;
        }
    }
    return true;
}

qint64 MainWndController::hiddenDirtyCount() const
{
    if (!m_libViewCtl)
        return 0;
    const QList<ZORAudioFilePtr> shown = shownFiles();
    const QList<ZORAudioFilePtr>& all = m_libViewCtl->aryItems();
    return std::count_if(all.cbegin(), all.cend(), [&shown](const ZORAudioFilePtr& file) {
        return (file->isDirty() || file->encodingChanged()) && !shown.contains(file);
    });
}

bool MainWndController::confirmExit() const
{
    QString message = DQLocalizedString(QStringLiteral("Exit Confirm Tip"));
    if (const qint64 hidden = hiddenDirtyCount(); hidden > 0)
        message += QLatin1Char('\n')
                   + DQLocalizedString(QStringLiteral("HiddenDirtyFilesTip")).replace(QStringLiteral("%ld"), QString::number(hidden));
    DQPromptRequest request;
    request.title = request.message = DQLocalizedString(QStringLiteral("Warning"));
    request.informative = message;
    request.buttons = {DQLocalizedString(QStringLiteral("Exit")), DQLocalizedString(QStringLiteral("Cancel"))};
    return DQPrompter::current().runAlert(request, m_window).button == 0;
}

bool MainWndController::windowShouldClose()
{
    if (appShouldTerminate())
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
    updateBottomTipsLbl();
}

void MainWndController::libraryContentDidChanged(DQLibraryViewController*)
{
    flushEditPanelWithItem(selectedFile());
    updateBottomTipsLbl();
    validateMenuItems();
}

// Saving and the file commands.

namespace {

const QString RestoreAllTipCheckKey = QStringLiteral("DQ_RESTORE_ALL_TIP_CHECK_KEY1");

} // namespace

QWidget* MainWndController::sheetParentWindow() const
{
    return m_window;
}

bool MainWndController::isAnyApplyallSelected() const
{
    for (DQBaseTabItemViewCtl* panel : panels()) {
        if (!panel->getApplyAllItems().value_or(QList<QVariantMap>()).isEmpty())
            return true;
    }
    return allFilesIsM4a(selectedFiles()) && m_tvShowCtl &&
           !m_tvShowCtl->getApplyAllItems().value_or(QList<QVariantMap>()).isEmpty();
}

void MainWndController::flushApplyAllAttrib()
{
    QList<QVariantMap> records;
    for (DQBaseTabItemViewCtl* panel : panels())
        records << panel->getApplyAllItems().value_or(QList<QVariantMap>());
    const bool trackNumAuto = m_editViewCtl && m_editViewCtl->isTrackNumAutoIncrease();
    DQMainWndFileCommands::flushApplyAllAttrib(records, trackNumAuto, shownFiles());
    flushM4AApplyAllAttrib();
}

void MainWndController::flushM4AApplyAllAttrib()
{
    if (!m_tvShowCtl || !allFilesIsM4a(selectedFiles()))
        return;
    DQMainWndFileCommands::flushM4AApplyAllAttrib(m_tvShowCtl->getApplyAllItems().value_or(QList<QVariantMap>()),
                                                  shownFiles());
}

void MainWndController::checkallApplytoAll()
{
    for (DQBaseTabItemViewCtl* panel : panels())
        panel->switchAllApplyToAllCheckboxState(1);
    if (m_tvShowCtl)
        m_tvShowCtl->switchAllApplyToAllCheckboxState(1);
}

void MainWndController::unCheckallApplytoAll()
{
    for (DQBaseTabItemViewCtl* panel : panels())
        panel->switchAllApplyToAllCheckboxState(0);
    if (m_tvShowCtl)
        m_tvShowCtl->switchAllApplyToAllCheckboxState(0);
}

void MainWndController::doSomethingAfterSave(bool clearLibrary)
{
    if (clearLibrary)
        clearLibraryDown();
    unCheckallApplytoAll();
    for (const ZORAudioFilePtr& file : shownFiles())
        file->setRenameTokenStr(QString());
    m_libViewCtl->reloadData();
}

void MainWndController::saveCurrentFile()
{
    if (const ZORAudioFilePtr file = selectedFile())
        m_confirmWndCtl->startWithItems({file}, false, false);
}

void MainWndController::saveToFileDown(const QAction* sender)
{
    const QList<ZORAudioFilePtr> shown = shownFiles();
    if (shown.isEmpty())
        return;
    // Told apart by the action the item stands for, never by its (translatable) title.
    const bool saveAs = sender && sender->objectName() == QLatin1String(SaveAsAction);
    m_confirmWndCtl->startWithItems(shown, true, saveAs);
}

qint64 MainWndController::restoreFiles(const QList<ZORAudioFilePtr>& files)
{
    const qint64 restored = DQMainWndFileCommands::restoreFiles(files);
    flushEditPanelWithItem(selectedFile());
    m_libViewCtl->reloadData();
    if (restored > 0)
        postBottomNotification(QStringLiteral("%1 file(s) has been restored from local file").arg(restored));
    return restored;
}

void MainWndController::restoreDown()
{
    restoreFiles(selectedFiles());
}

void MainWndController::doRestoreAllFiles()
{
    restoreFiles(shownFiles());
}

void MainWndController::restoreAllDown()
{
    const qint64 dirty = getLibraryDirtyCount();
    if (dirty <= 0)
        return;
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    if (defaults.hasStoredValue(RestoreAllTipCheckKey) && defaults.integerForKey(RestoreAllTipCheckKey) != 0) {
        doRestoreAllFiles();
        return;
    }
    DQPromptRequest request;
    request.message = DQLocalizedString(QStringLiteral("RestoreAllTip")).arg(dirty);
    request.buttons = {DQLocalizedString(QStringLiteral("Confirm")), DQLocalizedString(QStringLiteral("Cancel"))};
    request.checkboxTitle = DQLocalizedString(QStringLiteral("Do not prompt next time"));
    const DQPromptAnswer answer = DQPrompter::current().runAlert(request, m_window);
    if (answer.button != 0)
        return;
    doRestoreAllFiles();
    defaults.setInteger(RestoreAllTipCheckKey, answer.checkboxChecked ? 1 : 0);
}

void MainWndController::clearTagsDown()
{
    const ZORAudioFilePtr file = selectedFile();
    if (!file)
        return;
    DQMainWndFileCommands::clearTags(selectedFiles());
    flushEditPanelWithItem(file);
}

void MainWndController::clearAllTagsClicked()
{
    const ZORAudioFilePtr file = selectedFile();
    if (!file)
        return;
    DQPromptRequest request;
    request.title = DQLocalizedString(QStringLiteral("Warnning!"));
    request.message = DQLocalizedString(QStringLiteral("ClearAllTagsTip"));
    request.buttons = {DQLocalizedString(QStringLiteral("Confirm")), DQLocalizedString(QStringLiteral("Cancel"))};
    if (DQPrompter::current().runAlert(request, m_window).button != 0)
        return;
    DQMainWndFileCommands::clearTags(shownFiles());
    flushEditPanelWithItem(file);
}

void MainWndController::clearLibraryDown()
{
    m_libViewCtl->clearLibraryDown();
}

void MainWndController::showFileInfo()
{
    if (!m_summaryWndCtl) {
        m_summaryWndCtl = new DQSummaryWndCtl(this);
        m_summaryWndCtl->window();
    }
    if (const ZORAudioFilePtr file = selectedFile()) {
        m_summaryWndCtl->summaryViewCtl()->flushWithAudioFile(file);
        m_summaryWndCtl->window()->show();
        m_summaryWndCtl->window()->raise();
    }
}

void MainWndController::modifyShownTags(qint64 type)
{
    qint64 files = 0;
    qint64 tags = 0;
    DQMainWndFileCommands::modifyTags(shownFiles(), type, &files, &tags);
    postNotificationTagChangeCount(files, tags);
}

void MainWndController::removeExtraSpaces()
{
    modifyShownTags(ZORCaseModifyTrim);
}

void MainWndController::capitalizeEveryWords()
{
    modifyShownTags(ZORCaseModifyCapitalizeEveryWord);
}

void MainWndController::sentenceCase()
{
    modifyShownTags(ZORCaseModifySentenceCase);
}

void MainWndController::lowercaseClicked()
{
    modifyShownTags(ZORCaseModifyLowerCase);
}

void MainWndController::uppercaseClicked()
{
    modifyShownTags(ZORCaseModifyUpperCase);
}

void MainWndController::postNotificationTagChangeCount(qint64 files, qint64 tags)
{
    if (files <= 0 || tags <= 0)
        return;
    postBottomNotification(QStringLiteral("%1 file(s) modified, %2 Tags changed").arg(files).arg(tags));
    platform::NotificationCenter::defaultCenter().post(DQTagsEditorViewCtlRefreshViewNotification, nullptr, {});
}

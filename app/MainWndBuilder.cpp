#include "app/MainWndBuilder.h"

#include "app/controls/DQPathControl.h"
#include "app/controls/DQStatusTipsLabel.h"
#include "app/core/DQTextEncodings.h"
#include "app/controls/DQThemeIcon.h"

#include "DQUIKit/DQSegmentedControl.h"
#include "DQUIKit/MyStyledView.h"
#include "Editor/DQMyTabViewItem.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kTVTabIdentifier = QStringLiteral("iTunesSpecific");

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

} // namespace

MainWndBuilder::MainWndBuilder(QMainWindow* window, QObject* context)
    : m_window(window)
    , m_context(context)
{
}

void MainWndBuilder::buildWindow()
{
    m_window->setObjectName(QStringLiteral("MainWindow"));
    m_window->resize(1200, 800);
    m_window->setMinimumSize(1000, 600);
    buildToolbar();

    auto* central = container();
    m_window->setCentralWidget(central);
    m_ui.splitView = new QSplitter(central);
    m_ui.splitView->setChildrenCollapsible(false);
    central->layout()->addWidget(m_ui.splitView);
    buildLeftSide();
    buildEditorSide();
    buildBottomBar(central);
    m_ui.rowMenu = new QMenu(m_window);
    m_window->centralWidget()->layout()->activate();
}

void MainWndBuilder::buildToolbar()
{
    m_ui.toolbar = m_window->addToolBar(QStringLiteral("Main"));
    QToolBar* toolbar = m_ui.toolbar;
    toolbar->setMovable(false);
    toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_ui.addFiles = toolbar->addAction(QString());
    m_ui.removeFiles = toolbar->addAction(QString());
    toolbar->addSeparator();
    m_ui.saveAllTbItem = toolbar->addAction(QString());
    m_ui.restoreAllTbItem = toolbar->addAction(QString());
    m_ui.cloudTbItem = toolbar->addAction(QString());
    m_ui.actionsTbItem = toolbar->addAction(QString());
    auto* downloadMenu = new QMenu(m_window);
    m_ui.toolbarDownArtworkMenuItem = downloadMenu->addAction(QString());
    m_ui.toolbarDownLrcMenuItem = downloadMenu->addAction(QString());
    m_ui.actionsTbItem->setMenu(downloadMenu);
    toolbar->addSeparator();
    auto* layoutGroup = new QActionGroup(m_window);
    for (int segment = 0; segment < 2; ++segment) {
        QAction* item = toolbar->addAction(QString());
        item->setCheckable(true);
        layoutGroup->addAction(item);
        m_ui.layoutSegment.append(item);
    }
    toolbar->addSeparator();
    m_ui.btnEncoding = new QToolButton(toolbar);
    m_ui.btnEncoding->setToolButtonStyle(Qt::ToolButtonTextOnly);
    toolbar->addWidget(m_ui.btnEncoding);
    m_ui.preferencesTbItem = toolbar->addAction(QString());
}

void MainWndBuilder::buildLeftSide()
{
    m_ui.leftView = container();
    auto* tabButtons = new QHBoxLayout;
    m_ui.btnTabLibrary = toolButton(QStringLiteral("Library"), m_ui.leftView);
    m_ui.btnTabSearch = toolButton(QStringLiteral("Find"), m_ui.leftView);
    tabButtons->addWidget(m_ui.btnTabLibrary);
    tabButtons->addWidget(m_ui.btnTabSearch);
    tabButtons->addStretch();
    static_cast<QVBoxLayout*>(m_ui.leftView->layout())->addLayout(tabButtons);
    m_ui.leftTabView = new QStackedWidget(m_ui.leftView);
    m_ui.leftView->layout()->addWidget(m_ui.leftTabView);
    m_ui.splitView->addWidget(m_ui.leftView);
}

void MainWndBuilder::buildEditorSide()
{
    QWidget* editorSide = container();
    m_ui.topActionView = new MyStyledView(editorSide);
    m_ui.topActionView->setFixedHeight(34);
    auto* topBar = new QHBoxLayout(m_ui.topActionView);
    topBar->setContentsMargins(8, 2, 8, 2);
    m_ui.btnPrevFile = toolButton(QString(), m_ui.topActionView);
    m_ui.btnNextFile = toolButton(QString(), m_ui.topActionView);
    m_ui.pathControl = new DQPathControl(m_ui.topActionView);
    m_ui.topStatusLabel = new QLabel(m_ui.topActionView);
    m_ui.btnRestoreCurrent = toolButton(QString(), m_ui.topActionView);
    m_ui.btnClearTagCurrent = toolButton(QString(), m_ui.topActionView);
    m_ui.btnSaveCurrent = toolButton(QString(), m_ui.topActionView);
    topBar->addWidget(m_ui.btnPrevFile);
    topBar->addWidget(m_ui.btnNextFile);
    topBar->addWidget(m_ui.pathControl, 1);
    topBar->addWidget(m_ui.topStatusLabel, 1);
    topBar->addWidget(m_ui.btnRestoreCurrent);
    topBar->addWidget(m_ui.btnClearTagCurrent);
    topBar->addWidget(m_ui.btnSaveCurrent);
    editorSide->layout()->addWidget(m_ui.topActionView);

    m_ui.tabView = new QTabWidget(editorSide);
    m_ui.tabView->setDocumentMode(true);
    auto* generalPage = new QStackedWidget;
    m_ui.generalBgView = new QWidget;
    auto* general = new QHBoxLayout(m_ui.generalBgView);
    general->setContentsMargins(0, 0, 0, 0);
    m_ui.bottomLeftView = container(m_ui.generalBgView);
    m_ui.bottomRightView = container(m_ui.generalBgView);
    general->addWidget(m_ui.bottomLeftView, 1);
    general->addWidget(m_ui.bottomRightView, 1);
    m_ui.bottomSplitView = new QSplitter;
    m_ui.bottomSplitView->setChildrenCollapsible(false);
    m_ui.splitBottomLeftView = container();
    m_ui.splitBottomRightView = container();
    m_ui.bottomSplitView->addWidget(m_ui.splitBottomLeftView);
    m_ui.bottomSplitView->addWidget(m_ui.splitBottomRightView);
    generalPage->addWidget(m_ui.generalBgView);
    generalPage->addWidget(m_ui.bottomSplitView);
    m_ui.tabView->addTab(generalPage, QStringLiteral("General"));
    for (const QString& title : {QStringLiteral("Additional"), QStringLiteral("Advanced"), QStringLiteral("Custom"),
                                 QStringLiteral("iTunes Specific")})
        m_ui.tabView->addTab(container(), title);
    m_ui.tabView->widget(4)->setObjectName(kTVTabIdentifier);
    m_ui.tabView->widget(3)->setObjectName(QStringLiteral("custom"));
    for (int index = 0; index < m_ui.tabView->count(); ++index)
        m_ui.tabItems.append(new DQMyTabViewItem(m_ui.tabView, m_ui.tabView->widget(index), m_context));
    editorSide->layout()->addWidget(m_ui.tabView);
    m_ui.splitView->addWidget(editorSide);
    m_ui.splitView->setStretchFactor(1, 1);
}

void MainWndBuilder::buildBottomBar(QWidget* central)
{
    auto* bottomBar = new QWidget(central);
    bottomBar->setFixedHeight(BottomBarHeight);
    auto* bottom = new QHBoxLayout(bottomBar);
    bottom->setContentsMargins(8, 0, 8, 0);
    m_ui.segmentCtl = new DQSegmentedControl(bottomBar);
    m_ui.segmentCtl->setObjectName(QStringLiteral("segAddRemove"));
    m_ui.segmentCtl->setSegmentCount(BottomSegmentCount);
    m_segmentHandlers.resize(BottomSegmentCount);
    QObject::connect(m_ui.segmentCtl, &DQSegmentedControl::segmentSelected, m_context, [this](int segment) {
        if (segment >= 0 && segment < m_segmentHandlers.size() && m_segmentHandlers.at(segment))
            m_segmentHandlers.at(segment)();
    });
    m_ui.bottomTipsLbl = new DQStatusTipsLabel(bottomBar);
    bottom->addWidget(m_ui.segmentCtl);
    bottom->addWidget(m_ui.bottomTipsLbl, 1);
    central->layout()->addWidget(bottomBar);
}

QMenu* MainWndBuilder::buildEncodingMenu(const std::function<void(const QString& name)>& choose,
                                         const std::function<void()>& reset)
{
    auto* menu = new QMenu(m_window);
    menu->addAction(QStringLiteral("Reset"), m_context, reset);
    menu->addSeparator();
    const auto addName = [this, &choose](QMenu* into, const QString& name) {
        QAction* item = into->addAction(name);
        item->setCheckable(true);
        QObject::connect(item, &QAction::triggered, m_context, [choose, name] { choose(name); });
    };
    addName(menu, gDefaultEncodingName());
    menu->addSeparator();
    for (const DQEncodingGroup& group : groupEncodingNames(gEncodingTable().keys())) {
        QMenu* submenu = menu->addMenu(group.title);
        for (const QString& name : group.names)
            addName(submenu, name);
    }
    return menu;
}

void MainWndBuilder::checkEncodingMenu(QMenu* menu, const QString& chosen)
{
    menu->actions().constFirst()->setEnabled(chosen != gDefaultEncodingName());
    for (QAction* item : menu->actions()) {
        if (QMenu* submenu = item->menu()) {
            for (QAction* name : submenu->actions())
                name->setChecked(name->text() == chosen);
        } else if (item->isCheckable()) {
            item->setChecked(item->text() == chosen);
        }
    }
}

QMenu* MainWndBuilder::menu(const QString& title)
{
    for (QAction* item : m_window->menuBar()->actions()) {
        if (item->menu() && item->text() == title)
            return item->menu();
    }
    return m_window->menuBar()->addMenu(title);
}

void MainWndBuilder::applyCommand(QAction* item, const MainWndCommand& command)
{
    item->setObjectName(command.action);
    item->setText(command.title);
    if (!command.shortcut.isEmpty())
        item->setShortcut(command.shortcut);
    if (!command.icon.isEmpty())
        item->setIcon(DQThemeIcon(command.icon));
    item->setToolTip(command.tip.isEmpty() ? command.title : command.tip);
    Q_ASSERT(command.handler);
    QObject::connect(item, &QAction::triggered, m_context, command.handler);
}

QAction* MainWndBuilder::addMenuItem(const QString& menuTitle, const MainWndCommand& command)
{
    return addMenuItem(menu(menuTitle), command);
}

QAction* MainWndBuilder::addMenuItem(QMenu* menu, const MainWndCommand& command)
{
    QAction* item = menu->addAction(QString());
    applyCommand(item, command);
    // Menu shortcuts work while the window has focus anywhere inside it.
    item->setShortcutContext(Qt::WindowShortcut);
    m_validatedItems.append(item);
    return item;
}

QAction* MainWndBuilder::addRowMenuItem(const MainWndCommand& command)
{
    QAction* item = m_ui.rowMenu->addAction(QString());
    applyCommand(item, command);
    // The same key lives on the window's menu item; here it is only shown.
    item->setShortcutContext(Qt::WidgetShortcut);
    m_validatedItems.append(item);
    return item;
}

void MainWndBuilder::bindToolbarItem(QAction* item, const MainWndCommand& command)
{
    applyCommand(item, command);
}

void MainWndBuilder::setBottomSegment(int segment, const MainWndCommand& command)
{
    QToolButton* button = m_ui.segmentCtl->segmentButton(segment);
    button->setObjectName(command.action);
    m_ui.segmentCtl->setImage(DQThemeIcon(command.icon), segment);
    button->setToolTip(command.tip.isEmpty() ? command.title : command.tip);
    Q_ASSERT(command.handler);
    m_segmentHandlers[segment] = command.handler;
}

void MainWndBuilder::bindButton(QToolButton* button, const MainWndCommand& command)
{
    button->setObjectName(command.action);
    if (!command.title.isEmpty())
        button->setText(command.title);
    if (!command.icon.isEmpty()) {
        button->setIcon(DQThemeIcon(command.icon));
        button->setToolButtonStyle(command.title.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    }
    button->setToolTip(command.tip.isEmpty() ? command.title : command.tip);
    Q_ASSERT(command.handler);
    QObject::connect(button, &QToolButton::clicked, m_context, command.handler);
}

QAction* MainWndBuilder::menuItem(const QString& action) const
{
    for (QAction* item : m_validatedItems) {
        if (item->objectName() == action && !m_ui.rowMenu->actions().contains(item))
            return item;
    }
    return nullptr;
}

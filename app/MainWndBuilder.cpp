/*
 * Builds the main window's widget tree and turns the rows of the command table into menu items,
 * toolbar actions, buttons and bottom segments. buildWindow makes blank actions and buttons that
 * carry object names; installCommands later finds them by comparing those names with each row's
 * identifier, so it has to run second. A placed action or button keeps its enabling rule in a
 * dynamic property, which ruleOf reads back whenever enableMenuItems or enableBarItems is given a
 * new state. Menu items and bar items sit in separate lists because they are refreshed at
 * different moments. Connections use m_context as their receiver and end with it.
 */
#include "app/MainWndBuilder.h"

#include "app/controls/DQPathControl.h"
#include "app/controls/DQStatusTipsLabel.h"
#include "app/core/DQTextEncodings.h"
#include "app/controls/DQThemeIcon.h"

#include "DQUIKit/DQSegmentedControl.h"
#include "DQUIKit/DQTemplateImage.h"
#include "DQUIKit/MyStyledView.h"
#include "Editor/DQCommonValueCache.h"
#include "Editor/DQMyTabViewItem.h"

#include <QActionGroup>
#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Object name of the page at tab index 4. The visible title is set separately, so changing one
// leaves the other alone.
const QString kTVTabIdentifier = QStringLiteral("iTunesSpecific");

// Callers add their content through layout(). It is a QVBoxLayout for every widget made here, and
// the cast in buildLeftSide depends on that.
QWidget* container(QWidget* parent = nullptr)
{
    auto* widget = new QWidget(parent);
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return widget;
}

// The name is a lookup key: buttonSlot compares it with a command's identifier, so the two must
// match character for character.
QToolButton* toolButton(const QString& title, QWidget* parent, const char* name = "")
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(title);
    button->setAutoRaise(true);
    return button;
}

// The action starts with no text, only a name. applyCommand fills in title, tip, rule and handler
// after toolbarSlot has found it by that name. The bar may be a toolbar or a menu.
QAction* slot(QWidget* bar, const char* name)
{
    QAction* item = bar->addAction(QString());
    item->setObjectName(QLatin1String(name));
    return item;
}

// Dynamic property that holds a DQCommandRule as an int. applyCommand and bindButton write it,
// ruleOf reads it.
const char* const kRuleProperty = "commandRule";

// Colour of the shown tab's glyph, about 30, 169, 86 in 8-bit RGB.
const QColor kTabTint = QColor::fromRgbF(0.118f, 0.663f, 0.337f, 1.0f);

// A plain glyph stands in for each left tab's picture: a sheet for the library, a lens for search.
QIcon tabImage(bool library)
{
    QPixmap pixmap(18, 18);
    // A new pixmap holds undefined pixels until it is filled, and the area around the glyph has to
    // stay see-through.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1.6));
    if (library) {
        painter.drawRect(QRectF(4, 2, 10, 14));
        painter.drawLine(QLineF(6.5, 6, 11.5, 6));
        painter.drawLine(QLineF(6.5, 9, 11.5, 9));
        painter.drawLine(QLineF(6.5, 12, 11.5, 12));
    } else {
        painter.drawEllipse(QRectF(3, 3, 9, 9));
        // The handle starts just inside the rim: the circle has its centre at 7.5 and a radius of
        // 4.5, so its edge on the diagonal lies near 10.7.
        painter.drawLine(QLineF(10.5, 10.5, 15.5, 15.5));
    }
    return QIcon(pixmap);
}

} // namespace

// Only stores the pointers and owns neither. The pointers in widgets() stay null until buildWindow
// has run.
MainWndBuilder::MainWndBuilder(QMainWindow* window, QObject* context)
    : m_window(window)
    , m_context(context)
{
}

// The order of the steps counts: the splitter must exist before the two sides add themselves to
// it, and the central layout must already hold the splitter for the bottom bar to land below it.
void MainWndBuilder::buildWindow()
{
    m_window->setObjectName(QStringLiteral("MainWindow"));
    // A window that fits the screen in its frame: at a high scale a small screen holds less than
    // the usual size. The frame's size is the window manager's, unknown here: a tenth is left.
    const QSize room = m_window->screen()->availableGeometry().size() * 0.9;
    // boundedTo takes the smaller value per dimension. With 1280x720 available, room is 1152x648:
    // the window opens at that size and the minimum stays 1000x600. With 1024x600, room is 922x540
    // and the minimum shrinks to it too.
    m_window->resize(QSize(1200, 800).boundedTo(room));
    m_window->setMinimumSize(QSize(1000, 600).boundedTo(room));
    buildToolbar();

    auto* central = container();
    m_window->setCentralWidget(central);
    m_ui.splitView = new QSplitter(central);
    // A drag stops at a side's minimum size instead of folding the side away.
    m_ui.splitView->setChildrenCollapsible(false);
    central->layout()->addWidget(m_ui.splitView);
    // The left side goes in first: insertion order decides which pane stands left, and
    // buildEditorSide sets stretch factors for indexes 0 and 1.
    buildLeftSide();
    buildEditorSide();
    buildBottomBar(central);
    // Left empty here. installCommands fills it from the plan marked rowMenu, in place of a menu
    // in the menu bar.
    m_ui.rowMenu = new QMenu(m_window);
    // Runs the pending layout now, so the children have their geometry before the window is first
    // shown.
    m_window->centralWidget()->layout()->activate();
}

void MainWndBuilder::buildToolbar()
{
    m_ui.toolbar = m_window->addToolBar(QStringLiteral("Main"));
    QToolBar* toolbar = m_ui.toolbar;
    toolbar->setMovable(false);
    toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Each item is named by the command that fills it.
    m_ui.addFiles = slot(toolbar, "libAddFilesDown:");
    m_ui.removeFiles = slot(toolbar, "segAddRemoveClicked:");
    toolbar->addSeparator();
    m_ui.saveAllTbItem = slot(toolbar, "saveAllTbItem");
    m_ui.restoreAllTbItem = slot(toolbar, "restoreAllDown:");
    m_ui.cloudTbItem = slot(toolbar, "cloudTbItem");
    m_ui.actionsTbItem = slot(toolbar, "actionsTbItem");
    // The two download actions live in this menu and not on the toolbar itself, which is why
    // toolbarSlot searches the menu of actionsTbItem as well.
    auto* downloadMenu = new QMenu(m_window);
    m_ui.toolbarDownArtworkMenuItem = slot(downloadMenu, "downloadArtworksForAll:");
    m_ui.toolbarDownLrcMenuItem = slot(downloadMenu, "downloadLyricsForAll:");
    m_ui.actionsTbItem->setMenu(downloadMenu);
    toolbar->addSeparator();
    // A QActionGroup is exclusive by default, so checking one layout item unchecks the other.
    auto* layoutGroup = new QActionGroup(m_window);
    for (const char* name : {"layoutSideBySide", "layoutStacked"}) {
        QAction* item = slot(toolbar, name);
        item->setCheckable(true);
        layoutGroup->addAction(item);
        // Appended in the order of the loop: index 0 is layoutSideBySide, index 1 is
        // layoutStacked.
        m_ui.layoutSegment.append(item);
    }
    toolbar->addSeparator();
    // A real button and not an action, so its command row has to name the Button place: buttonSlot
    // knows it, while toolbarSlot sees only the unnamed action that addWidget makes around it.
    m_ui.btnEncoding = new QToolButton(toolbar);
    m_ui.btnEncoding->setObjectName(QStringLiteral("selectEncodingDown:"));
    m_ui.btnEncoding->setToolButtonStyle(Qt::ToolButtonTextOnly);
    toolbar->addWidget(m_ui.btnEncoding);
    m_ui.preferencesTbItem = slot(toolbar, "preferencesClicked:");
}

void MainWndBuilder::buildLeftSide()
{
    // Has no parent until the splitter takes it over at the end of the method.
    m_ui.leftView = container();
    auto* tabButtons = new QHBoxLayout;
    m_ui.btnTabLibrary = toolButton(QString(), m_ui.leftView, "tabLibraryClicked:");
    m_ui.btnTabSearch = toolButton(QString(), m_ui.leftView, "tabSearchClicked:");
    tabButtons->addWidget(m_ui.btnTabLibrary);
    tabButtons->addWidget(m_ui.btnTabSearch);
    // Takes up the spare width, which keeps both tab buttons at the left edge.
    tabButtons->addStretch();
    // QLayout offers no addLayout, hence the cast; container() guarantees the type.
    static_cast<QVBoxLayout*>(m_ui.leftView->layout())->addLayout(tabButtons);
    // Stays empty here. The controller inserts the library at index 0 and find and replace at
    // index 1.
    m_ui.leftTabView = new QStackedWidget(m_ui.leftView);
    m_ui.leftView->layout()->addWidget(m_ui.leftTabView);
    m_ui.splitView->addWidget(m_ui.leftView);
}

// Builds a bar of fixed height with navigation, path and per-file buttons, and below it the tab
// widget. The pages other than General are empty containers that the controller fills with panels.
void MainWndBuilder::buildEditorSide()
{
    QWidget* editorSide = container();
    m_ui.topActionView = new MyStyledView(editorSide);
    m_ui.topActionView->setFixedHeight(34);
    auto* topBar = new QHBoxLayout(m_ui.topActionView);
    topBar->setContentsMargins(8, 2, 8, 2);
    m_ui.btnPrevFile = toolButton(QString(), m_ui.topActionView, "previousDown:");
    m_ui.btnNextFile = toolButton(QString(), m_ui.topActionView, "nextDown:");
    m_ui.pathControl = new DQPathControl(m_ui.topActionView);
    m_ui.topStatusLabel = new QLabel(m_ui.topActionView);
    m_ui.btnRestoreCurrent = toolButton(QString(), m_ui.topActionView, "restoreDown:");
    m_ui.btnClearTagCurrent = toolButton(QString(), m_ui.topActionView, "clearTagsDown:");
    m_ui.btnSaveCurrent = toolButton(QString(), m_ui.topActionView, "saveCurrentFile:");
    topBar->addWidget(m_ui.btnPrevFile);
    topBar->addWidget(m_ui.btnNextFile);
    // The path control and the status label have the same stretch, but flushMainButtonState shows
    // just one of them at a time, so the visible one gets all the free width.
    topBar->addWidget(m_ui.pathControl, 1);
    topBar->addWidget(m_ui.topStatusLabel, 1);
    topBar->addWidget(m_ui.btnRestoreCurrent);
    topBar->addWidget(m_ui.btnClearTagCurrent);
    topBar->addWidget(m_ui.btnSaveCurrent);
    editorSide->layout()->addWidget(m_ui.topActionView);

    m_ui.tabView = new QTabWidget(editorSide);
    m_ui.tabView->setDocumentMode(true);
    // Every tab stays in sight: the editor side is never narrower than the row of them.
    m_ui.tabView->tabBar()->setUsesScrollButtons(false);
    // The General tab is a stack of two arrangements: page 0 holds two panes of equal stretch
    // without a divider, page 1 holds two panes in a splitter that the user can drag.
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
    // The order is a contract: registerPanels in the controller ties its panels to tabs by number,
    // so a new title in the middle would shift the panels behind it onto the wrong pages.
    for (const QString& title : {QStringLiteral("Additional"), QStringLiteral("Advanced"), QStringLiteral("Custom"),
                                 QStringLiteral("iTunes Specific")})
        m_ui.tabView->addTab(container(), title);
    // General is index 0, so the four titles above land on 1 to 4, with Custom at 3 and iTunes
    // Specific at 4.
    m_ui.tabView->widget(4)->setObjectName(kTVTabIdentifier);
    m_ui.tabView->widget(3)->setObjectName(QStringLiteral("custom"));
    // Runs once all pages are in, so tabItems.at(i) stands for tab i. placeTabPanels uses one
    // index for both.
    for (int index = 0; index < m_ui.tabView->count(); ++index)
        m_ui.tabItems.append(new DQMyTabViewItem(m_ui.tabView, m_ui.tabView->widget(index), m_context));
    editorSide->layout()->addWidget(m_ui.tabView);
    m_ui.splitView->addWidget(editorSide);
    // Both sides grow and shrink with the window, each keeping its share of the width (or the
    // height), so a wider window also widens the library and a dragged divider keeps its place.
    m_ui.splitView->setStretchFactor(0, 1);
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
    // The list starts with empty functions: a segment without a command ignores clicks, and
    // setBottomSegment can assign by index.
    m_segmentHandlers.resize(BottomSegmentCount);
    // The handler is looked up at the click, because this connection is made before
    // installCommands fills the list. The lambda uses the builder itself, so the builder must live
    // as long as m_context can receive clicks.
    QObject::connect(m_ui.segmentCtl, &DQSegmentedControl::segmentSelected, m_context, [this](int segment) {
        if (segment >= 0 && segment < m_segmentHandlers.size() && m_segmentHandlers.at(segment))
            m_segmentHandlers.at(segment)();
    });
    m_ui.bottomTipsLbl = new DQStatusTipsLabel(bottomBar);
    bottom->addWidget(m_ui.segmentCtl);
    bottom->addWidget(m_ui.bottomTipsLbl, 1);
    central->layout()->addWidget(bottomBar);
}

// The item must have a menu. The popup opens at the lower left corner of the item's button, or at
// the mouse pointer if the toolbar has no widget for the item. popup returns at once and does not
// wait for a choice.
void MainWndBuilder::popUpMenuOf(QAction* item) const
{
    QWidget* button = m_ui.toolbar->widgetForAction(item);
    item->menu()->popup(button ? button->mapToGlobal(QPoint(0, button->height())) : QCursor::pos());
}

void MainWndBuilder::tintLeftTabs(bool libraryShown)
{
    const QIcon libraryImage = tabImage(true);
    const QIcon searchImage = tabImage(false);
    const QSize size(18, 18);
    m_ui.btnTabLibrary->setIcon(libraryShown ? DQTemplateImage::tinted(libraryImage, kTabTint, size) : libraryImage);
    m_ui.btnTabSearch->setIcon(libraryShown ? searchImage : DQTemplateImage::tinted(searchImage, kTabTint, size));
    // The property records which tab is tinted, since an icon cannot be asked for its colour.
    m_ui.btnTabLibrary->setProperty("tinted", libraryShown);
    m_ui.btnTabSearch->setProperty("tinted", !libraryShown);
}

// Each call makes a new menu owned by the window; the caller keeps the pointer.
QMenu* MainWndBuilder::buildEncodingMenu(const std::function<void(const QString& name)>& choose,
                                         const std::function<void()>& reset)
{
    auto* menu = new QMenu(m_window);
    // Reset has to stay the first action, because checkEncodingMenu reaches it by position.
    menu->addAction(QStringLiteral("Reset"), m_context, reset);
    menu->addSeparator();
    // The inner lambda copies choose: the reference is valid only during this call, while the item
    // may be triggered much later.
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

// Matches by text, one submenu deep, so a name listed both at the top and in a group is checked in
// both. Reset and the separators are not checkable and are passed over.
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

// A menu place must occur in exactly one section over all menus. With 0 the row would never
// appear, with 2 it would appear twice; both give false.
bool MainWndBuilder::knowsPlace(DQPlace place)
{
    if (!DQMenuPlan::isMenuPlace(place))
        return true;
    qsizetype sections = 0;
    for (const DQMenuPlan& plan : DQMenuPlan::menus())
        sections += std::count_if(plan.sections.cbegin(), plan.sections.cend(),
                                  [place](const DQMenuSection& section) { return section.place == place; });
    return sections == 1;
}

// Meant to run once: a second call would add the menus again. A row that names several places gets
// a separate item in each of them.
void MainWndBuilder::installCommands(const DQCommandTable& rows)
{
    // A place the plan missed would leave its row out of the window.
    for (const DQCommand& row : rows)
        Q_ASSERT_X(std::all_of(row.places.cbegin(), row.places.cend(), knowsPlace), "installCommands",
                   qPrintable(row.identifier));
    // The plan decides the order of menus and sections; inside a section the rows keep the order
    // of the table.
    for (const DQMenuPlan& plan : DQMenuPlan::menus()) {
        QMenu* menu = plan.rowMenu ? m_ui.rowMenu : m_window->menuBar()->addMenu(plan.title);
        // Becomes true with the first section that has rows, so no menu opens with a separator.
        // Sections A, B without rows, and C give A, separator, C.
        bool placed = false;
        for (const DQMenuSection& section : plan.sections) {
            const auto here = [&section](const DQCommand& row) { return row.places.contains(section.place); };
            if (std::none_of(rows.cbegin(), rows.cend(), here))
                continue;
            if (placed && !section.joined)
                menu->addSeparator();
            placed = true;
            // Made only after the check above, so a submenu without rows never shows up.
            QMenu* into = section.submenu.isEmpty() ? menu : menu->addMenu(section.submenu);
            for (const DQCommand& row : rows) {
                if (here(row))
                    addMenuItem(into, row, plan.rowMenu);
            }
        }
        m_menus.append(menu);
    }
    // The slot lookups return null for an unknown identifier, and applyCommand and bindButton
    // assert against that. A Toolbar or Button row therefore needs an item that buildWindow made
    // under the same name.
    for (const DQCommand& row : rows) {
        if (row.places.contains(DQPlace::Toolbar))
            bindBarItem(toolbarSlot(row.identifier), row);
        if (row.places.contains(DQPlace::Button))
            bindButton(buttonSlot(row.identifier), row);
        if (row.places.contains(DQPlace::Segment))
            setBottomSegment(row);
    }
}

namespace {

// Shared by menu items and toolbar actions. The handler is copied into the connection, so the
// command table may be destroyed after installation, as the controller's local one is.
void applyCommand(QAction* item, const DQCommand& command, QObject* context)
{
    Q_ASSERT_X(item, "installCommands", qPrintable(command.identifier));
    // Toolbar actions already bear this name; for a new menu item it is what menuItem searches for
    // later.
    item->setObjectName(command.identifier);
    item->setText(command.title);
    if (!command.icon.isEmpty())
        item->setIcon(DQThemeIcon(command.icon));
    item->setToolTip(command.tip.isEmpty() ? command.title : command.tip);
    item->setProperty(kRuleProperty, int(command.rule));
    Q_ASSERT_X(command.handler, "installCommands", qPrintable(command.identifier));
    // A command sees the files with every edit typed so far in them.
    QObject::connect(item, &QAction::triggered, context, [handler = command.handler] {
        DQCommonValueCache::shared().finishWrites();
        handler();
    });
}

} // namespace

void MainWndBuilder::addMenuItem(QMenu* menu, const DQCommand& command, bool rowMenu)
{
    // Menu items follow the library or the focused text field; the selection is the bars' business.
    Q_ASSERT_X(command.rule == DQCommandRule::WithLibrary || command.rule == DQCommandRule::Always
                   || DQCommandState::isTextRule(command.rule),
               "installCommands", qPrintable(command.identifier));
    QAction* item = menu->addAction(QString());
    applyCommand(item, command, m_context);
    if (!rowMenu)
        item->setShortcut(command.key);
    // Menu shortcuts work while the window has focus anywhere inside it; the row menu shows none.
    item->setShortcutContext(rowMenu ? Qt::WidgetShortcut : Qt::WindowShortcut);
    // Items of the row menu join the list too, so enableMenuItems covers them as well.
    m_validatedItems.append(item);
}

void MainWndBuilder::bindBarItem(QAction* item, const DQCommand& command)
{
    applyCommand(item, command, m_context);
    item->setShortcut(command.key);
    // Kept apart from the menu items, since bar rules are judged with the selection filled in, as
    // flushMainButtonState does.
    m_barItems.append(item);
}

// A segment gets no rule property and joins neither list, so enableBarItems leaves it alone.
void MainWndBuilder::setBottomSegment(const DQCommand& command)
{
    const int segment = command.segment;
    // Also refuses a second command for a segment that already has its handler.
    Q_ASSERT_X(segment >= 0 && segment < BottomSegmentCount && !m_segmentHandlers.at(segment), "installCommands",
               qPrintable(command.identifier));
    QToolButton* button = m_ui.segmentCtl->segmentButton(segment);
    button->setObjectName(command.identifier);
    m_ui.segmentCtl->setImage(DQThemeIcon(command.icon), segment);
    button->setToolTip(command.tip.isEmpty() ? command.title : command.tip);
    Q_ASSERT(command.handler);
    m_segmentHandlers[segment] = command.handler;
}

void MainWndBuilder::bindButton(QToolButton* button, const DQCommand& command)
{
    Q_ASSERT_X(button, "installCommands", qPrintable(command.identifier));
    // An empty title keeps the text the button already has.
    if (!command.title.isEmpty())
        button->setText(command.title);
    if (!command.icon.isEmpty()) {
        button->setIcon(DQThemeIcon(command.icon));
        // An icon without a title shows alone; with a title the text stands beside it.
        button->setToolButtonStyle(command.title.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    }
    button->setToolTip(command.tip.isEmpty() ? command.title : command.tip);
    button->setProperty(kRuleProperty, int(command.rule));
    Q_ASSERT(command.handler);
    QObject::connect(button, &QToolButton::clicked, m_context, command.handler);
    m_barButtons.append(button);
}

QAction* MainWndBuilder::toolbarSlot(const QString& identifier) const
{
    // Works on a copy of the action list, so appending the menu's actions does not change the
    // toolbar. Separators have no name and match no identifier.
    QList<QAction*> items = m_ui.toolbar->actions();
    items += m_ui.actionsTbItem->menu()->actions();
    for (QAction* item : items) {
        if (item->objectName() == identifier)
            return item;
    }
    return nullptr;
}

QToolButton* MainWndBuilder::buttonSlot(const QString& identifier) const
{
    // Only the buttons listed here can be bound; a new one must be added to this list as well as
    // to the layout.
    for (QToolButton* button : {m_ui.btnTabLibrary, m_ui.btnTabSearch, m_ui.btnPrevFile, m_ui.btnNextFile, m_ui.btnRestoreCurrent, m_ui.btnClearTagCurrent,
                                m_ui.btnSaveCurrent, m_ui.btnEncoding}) {
        if (button->objectName() == identifier)
            return button;
    }
    return nullptr;
}

DQCommandRule MainWndBuilder::ruleOf(const QObject* item)
{
    const QVariant rule = item->property(kRuleProperty);
    // Without the validity test a missing property would read as 0 and pass for whichever rule has
    // that value.
    return rule.isValid() ? DQCommandRule(rule.toInt()) : DQCommandRule::WithLibrary;
}

void MainWndBuilder::enableMenuItems(const DQCommandState& state) const
{
    for (QAction* item : m_validatedItems)
        item->setEnabled(state.allows(ruleOf(item)));
}

// The caller must fill in the selection part of the state first; the menus can do without it.
void MainWndBuilder::enableBarItems(const DQCommandState& state) const
{
    for (QAction* item : m_barItems)
        item->setEnabled(state.allows(ruleOf(item)));
    for (QToolButton* button : m_barButtons)
        button->setEnabled(state.allows(ruleOf(button)));
}

QAction* MainWndBuilder::menuItem(const QString& action) const
{
    for (QAction* item : m_validatedItems) {
        // One command may stand in the menu bar and in the row menu under the same name; items
        // placed directly in the row menu are passed over.
        if (item->objectName() == action && !m_ui.rowMenu->actions().contains(item))
            return item;
    }
    return nullptr;
}

#pragma once

#include "DQUIKit/DQCommand.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

class DQMyTabViewItem;
class DQPathControl;
class DQSegmentedControl;
class DQStatusTipsLabel;
class MyStyledView;
class QAction;
class QLabel;
class QMainWindow;
class QMenu;
class QObject;
class QSplitter;
class QStackedWidget;
class QTabWidget;
class QToolBar;
class QToolButton;
class QWidget;

// The widgets of the main window, as the builder made them.
struct MainWndWidgets {
    QSplitter* splitView = nullptr;
    QWidget* leftView = nullptr;
    QStackedWidget* leftTabView = nullptr;
    QTabWidget* tabView = nullptr;
    QWidget* generalBgView = nullptr;
    QWidget* bottomLeftView = nullptr;
    QWidget* bottomRightView = nullptr;
    QSplitter* bottomSplitView = nullptr;
    QWidget* splitBottomLeftView = nullptr;
    QWidget* splitBottomRightView = nullptr;
    QList<QAction*> layoutSegment;
    QToolButton* btnTabLibrary = nullptr;
    QToolButton* btnTabSearch = nullptr;
    DQSegmentedControl* segmentCtl = nullptr;
    MyStyledView* topActionView = nullptr;
    QToolButton* btnEncoding = nullptr;
    QToolButton* btnPrevFile = nullptr;
    QToolButton* btnNextFile = nullptr;
    QToolBar* toolbar = nullptr;
    QAction* toolbarDownArtworkMenuItem = nullptr;
    QAction* toolbarDownLrcMenuItem = nullptr;
    QAction* addFiles = nullptr;
    QAction* removeFiles = nullptr;
    QAction* cloudTbItem = nullptr;
    QAction* actionsTbItem = nullptr;
    QAction* saveAllTbItem = nullptr;
    QAction* restoreAllTbItem = nullptr;
    QAction* preferencesTbItem = nullptr;
    QToolButton* btnSaveCurrent = nullptr;
    QToolButton* btnRestoreCurrent = nullptr;
    QToolButton* btnClearTagCurrent = nullptr;
    DQPathControl* pathControl = nullptr;
    QLabel* topStatusLabel = nullptr;
    DQStatusTipsLabel* bottomTipsLbl = nullptr;
    QList<DQMyTabViewItem*> tabItems;
    QMenu* rowMenu = nullptr;
    QMenu* encodingMenu = nullptr;
};

// Makes the main window's widgets, toolbar, menus and bottom bar, and turns the rows of the
// command tables into their items. It keeps no state of the window beyond the items it made;
// the command tables say what the commands do and by which rule they are enabled.
class MainWndBuilder {
public:
    // context: the object whose lifetime bounds every connection the builder makes.
    MainWndBuilder(QMainWindow* window, QObject* context);

    void buildWindow();
    MainWndWidgets& widgets() { return m_ui; }
    const MainWndWidgets& widgets() const { return m_ui; }

    // Places the rows of the command tables: each menu item in its section, each bar item in
    // the slot of its name, each segment at its index.
    void installCommands(const DQCommandTable& rows);
    // The window's menus, in menu-bar order, and the library rows' context menu.
    const QList<QMenu*>& menus() const { return m_menus; }
    // Enables the menu items (validated when a menu opens) or the bars' items by their rules.
    void enableMenuItems(const DQCommandState& state) const;
    void enableBarItems(const DQCommandState& state) const;
    // Whether a row of that place reaches the window: a bar, or a section of exactly one menu.
    static bool knowsPlace(DQPlace place);
    // The rule a placed item was given; a rule for the library's files for any other.
    static DQCommandRule ruleOf(const QObject* item);

    const QList<QAction*>& validatedItems() const { return m_validatedItems; }
    QAction* menuItem(const QString& action) const;

    // Pops the toolbar item's menu up under it.
    void popUpMenuOf(QAction* item) const;

    // The left side's tab buttons, the shown one tinted.
    void tintLeftTabs(bool libraryShown);

    // The encoding menu: Reset, the default encoding, then one submenu per group of names.
    QMenu* buildEncodingMenu(const std::function<void(const QString& name)>& choose, const std::function<void()>& reset);
    // Marks the chosen name in the menu; Reset is offered only away from the default.
    static void checkEncodingMenu(QMenu* menu, const QString& chosen);

    static constexpr int BottomBarHeight = 36;
    static constexpr int BottomSegmentCount = 7;

private:
    void buildToolbar();
    void buildLeftSide();
    void buildEditorSide();
    void buildBottomBar(QWidget* central);
    void installMenu(QMenu* menu, const QString& title, const DQCommandTable& rows);
    void addMenuItem(QMenu* menu, const DQCommand& command, bool rowMenu);
    void bindBarItem(QAction* item, const DQCommand& command);
    void bindButton(QToolButton* button, const DQCommand& command);
    void setBottomSegment(const DQCommand& command);
    QAction* toolbarSlot(const QString& identifier) const;
    QToolButton* buttonSlot(const QString& identifier) const;

    QMainWindow* m_window;
    QObject* m_context;
    MainWndWidgets m_ui;
    QList<QAction*> m_validatedItems;
    QList<QAction*> m_barItems;
    QList<QToolButton*> m_barButtons;
    QList<QMenu*> m_menus;
    QList<std::function<void()>> m_segmentHandlers;
};

#pragma once

#include <QKeySequence>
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

// A command as the window offers it: a menu item, a toolbar item, a bottom segment or a button.
struct MainWndCommand {
    // The action name, also the item's object name (menu validation and tests find it by it).
    QString action;
    QString title;
    std::function<void()> handler;
    QKeySequence shortcut = {};
    // A name of the desktop's icon theme; the bundled picture of that name stands in.
    QString icon = {};
    QString tip = {};
};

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
};

// Makes the main window's widgets, toolbar, menus and bottom bar, and offers each command a
// place in them. It keeps no state of the window beyond the items it made; the controller
// decides what the commands do and when they are enabled.
class MainWndBuilder {
public:
    // context: the object whose lifetime bounds every connection the builder makes.
    MainWndBuilder(QMainWindow* window, QObject* context);

    void buildWindow();
    MainWndWidgets& widgets() { return m_ui; }
    const MainWndWidgets& widgets() const { return m_ui; }

    // The top-level menu of that title, made at the end of the menu bar on first use.
    QMenu* menu(const QString& title);
    // A menu item validated by the window (enabled only with files, unless listed otherwise).
    QAction* addMenuItem(const QString& menuTitle, const MainWndCommand& command);
    QAction* addMenuItem(QMenu* menu, const MainWndCommand& command);
    // An item of the library rows' context menu.
    QAction* addRowMenuItem(const MainWndCommand& command);
    // Gives a toolbar item, made by the builder, its command.
    void bindToolbarItem(QAction* item, const MainWndCommand& command);
    // Gives a bottom-bar segment its picture, tip and handler.
    void setBottomSegment(int segment, const MainWndCommand& command);
    // Gives a button of the window its command.
    void bindButton(QToolButton* button, const MainWndCommand& command);

    const QList<QAction*>& validatedItems() const { return m_validatedItems; }
    QAction* menuItem(const QString& action) const;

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
    void applyCommand(QAction* item, const MainWndCommand& command);

    QMainWindow* m_window;
    QObject* m_context;
    MainWndWidgets m_ui;
    QList<QAction*> m_validatedItems;
    QList<std::function<void()>> m_segmentHandlers;
};

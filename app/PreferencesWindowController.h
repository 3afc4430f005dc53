#pragma once

#include <QIcon>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

class QAction;
class QDialog;
class QStackedWidget;
class QToolBar;
class QWidget;

// One pane of a preferences window. A pane without a view is shown in the toolbar, disabled.
struct PreferencesPane {
    QString identifier;
    QString label;
    QIcon image;
    std::function<QWidget*()> view;       // made when the pane is first selected
    std::function<bool()> commitEditing;  // asked before another pane is selected or the window closes
    std::function<void()> willShow = {};  // reads the pane's settings each time it is shown
};

// The pane entry of a pane object: its identifier, label, image and view, and its commit and
// settings reading where it has them.
template <class Pane>
PreferencesPane preferencesPaneOf(Pane* pane)
{
    PreferencesPane entry{pane->identifier(), pane->toolbarItemLabel(), pane->toolbarItemImage(),
                          [pane] { return pane->view(); }, nullptr};
    if constexpr (requires { pane->commitEditing(); })
        entry.commitEditing = [pane] { return pane->commitEditing(); };
    if constexpr (requires { pane->awakeFromNib(); })
        entry.willShow = [pane] { pane->awakeFromNib(); };
    return entry;
}

// A preferences window with a toolbar of panes over a stack of their views.
class PreferencesWindowController {
public:
    PreferencesWindowController(QList<PreferencesPane> panes, const QString& title);
    ~PreferencesWindowController();
    PreferencesWindowController(const PreferencesWindowController&) = delete;
    PreferencesWindowController& operator=(const PreferencesWindowController&) = delete;

    // Builds the window once.
    QDialog* window();
    void showWindow();
    // -1 before the first selection.
    int selectedIndex() const { return m_selected; }
    // Loads the pane's view and shows it; an index out of range or a pane without a view
    // selects nothing. A pane that refuses to commit keeps the selection.
    void selectPaneAtIndex(int index);
    bool isPaneLoaded(int index) const;

private:
    QList<PreferencesPane> m_panes;
    QString m_title;
    QPointer<QDialog> m_window;
    QStackedWidget* m_stack = nullptr;
    QList<QAction*> m_items;
    QList<QWidget*> m_views;
    int m_selected = -1;
};



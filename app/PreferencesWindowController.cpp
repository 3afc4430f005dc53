/*
 * Builds a dialog with a toolbar over a stack of pane views, each made at its first selection and
 * kept from then on. Toolbar clicks and outside callers both change panes through
 * selectPaneAtIndex(), which lets the pane being left refuse, then loads or refreshes the new one.
 * The lists of panes, toolbar items and views share one index.
 */
#include "app/PreferencesWindowController.h"

#include <QAction>
#include <QActionGroup>
#include <QDialog>
#include <QStackedWidget>
#include <QToolBar>
#include <QVBoxLayout>

// The view list gets one null slot per pane, counted from m_panes, which is declared earlier and
// so is already filled.
PreferencesWindowController::PreferencesWindowController(QList<PreferencesPane> panes, const QString& title)
    : m_panes(std::move(panes))
    , m_title(title)
    , m_views(m_panes.size(), nullptr)
{
}

PreferencesWindowController::~PreferencesWindowController()
{
    delete m_window;
}

QDialog* PreferencesWindowController::window()
{
    if (m_window)
        return m_window;
    m_window = new QDialog;
    m_window->setWindowTitle(m_title);
    // Room for the wide tables of some panes; the window resizes, the pane follows.
    m_window->setSizeGripEnabled(true);
    m_window->resize(720, 480);
    auto* layout = new QVBoxLayout(m_window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* toolbar = new QToolBar(m_window);
    toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    auto* group = new QActionGroup(m_window);
    for (int index = 0; index < m_panes.size(); ++index) {
        const PreferencesPane& pane = m_panes.at(index);
        QAction* item = toolbar->addAction(pane.image, pane.label);
        item->setCheckable(true);
        item->setEnabled(bool(pane.view));
        group->addAction(item);
        QObject::connect(item, &QAction::triggered, m_window, [this, index] { selectPaneAtIndex(index); });
        m_items.append(item);
    }
    layout->addWidget(toolbar);
    m_stack = new QStackedWidget(m_window);
    layout->addWidget(m_stack);
    // The answer is ignored here, because the dialog has already finished and a pane cannot keep
    // it open.
    QObject::connect(m_window, &QDialog::finished, m_window, [this] {
        if (m_selected >= 0 && m_panes.at(m_selected).commitEditing)
            m_panes.at(m_selected).commitEditing();
    });
    return m_window;
}

void PreferencesWindowController::showWindow()
{
    window();
    if (m_selected >= 0 && m_panes.at(m_selected).willShow)
        m_panes.at(m_selected).willShow();
    m_window->show();
    m_window->raise();
}

void PreferencesWindowController::selectPaneAtIndex(int index)
{
    if (index < 0 || index >= m_panes.size() || !m_panes.at(index).view)
        return;
    window();
    // Selecting the current pane again asks for no commit. A refusal returns before anything has
    // changed, so m_selected stays valid.
    if (m_selected >= 0 && m_selected != index && m_panes.at(m_selected).commitEditing
        && !m_panes.at(m_selected).commitEditing())
        return;
    // The first selection makes the view and does not call willShow; later ones do, including a
    // repeated selection of the current pane.
    if (!m_views.at(index)) {
        m_views[index] = m_panes.at(index).view();
        m_stack->addWidget(m_views.at(index));
    } else if (m_panes.at(index).willShow) {
        m_panes.at(index).willShow();
    }
    m_stack->setCurrentWidget(m_views.at(index));
    m_items.at(index)->setChecked(true);
    m_selected = index;
}

bool PreferencesWindowController::isPaneLoaded(int index) const
{
    return index >= 0 && index < m_views.size() && m_views.at(index) != nullptr;
}



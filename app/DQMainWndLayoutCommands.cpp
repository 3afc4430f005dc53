/*
 * Arranges the main window's split view and guards its tabs. Direction 0 puts the panes side by
 * side and other values stack them, with -1 meaning that no direction is set yet; each arrangement
 * remembers its own divider position. A layout change turns the splitter, moves the tag panels
 * into the containers of that arrangement and then places the divider. Tab changes pass through
 * one test of the selected files, whether they come from a command, a mouse press or the tab bar
 * itself.
 */
#include "app/DQMainWndLayoutCommands.h"

#include "app/DQTagPanelRegistry.h"
#include "app/MainWndBuilder.h"

#include "DQUIKit/DQPrompter.h"
#include "Editor/DQBaseTabItemViewCtl.h"
#include "Editor/DQMyTabViewItem.h"
#include "library/DQFindAndReplaceViewCtl.h"
#include "library/DQLibraryViewController.h"
#include "platform/core/UserDefaults.h"

#include <QBoxLayout>
#include <QEvent>
#include <QMouseEvent>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

// The VER key holds the first pane's width for direction 0, and the HOR key its height for the
// stacked directions.
const QString MAIN_WINDOW_LAYOUT_DIRECTION_KEY = QStringLiteral("MAIN_WINDOW_LAYOUT_DIRECTION_KEY");
const QString DQ_LAST_DIVIDER_VER_POSITION_KEY = QStringLiteral("DQ_LAST_DIVIDER_VER_POSITION_KEY");
const QString DQ_LAST_DIVIDER_HOR_POSITION_KEY = QStringLiteral("DQ_LAST_DIVIDER_HOR_POSITION_KEY");

std::optional<double> DQMainWndLayoutCommands::rememberedDivider(qint64 direction)
{
    const platform::UserDefaults& defaults = platform::UserDefaults::standard();
    // Stored as doubles, read back at single precision.
    const float stored = float(
        defaults.doubleForKey(direction != 0 ? DQ_LAST_DIVIDER_HOR_POSITION_KEY : DQ_LAST_DIVIDER_VER_POSITION_KEY));
    // A value of 10 or less counts as nothing remembered, so a collapsed pane is not restored and
    // callers fall back to their own default.
    return stored > 10 ? std::optional<double>(stored) : std::nullopt;
}

double DQMainWndLayoutCommands::estimatedDivider(qint64 direction, double contentWidth)
{
    // With nothing remembered, a stacked layout starts at 360; side by side, a content width of
    // 1200 gives (1200 - 800) * 0.5 + 300 - 10 = 490.
    return rememberedDivider(direction).value_or(direction != 0 ? 360 : (contentWidth - 800) * 0.5 + 300 - 10);
}

void DQMainWndLayoutCommands::rememberDivider(qint64 direction, const QSize& leftView)
{
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    if (direction != 0)
        defaults.setDouble(DQ_LAST_DIVIDER_HOR_POSITION_KEY, leftView.height());
    else
        defaults.setDouble(DQ_LAST_DIVIDER_VER_POSITION_KEY, leftView.width());
}

void DQMainWndLayoutCommands::storeDirection(qint64 direction)
{
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    defaults.setInteger(MAIN_WINDOW_LAYOUT_DIRECTION_KEY, direction);
    defaults.synchronize();
}

double DQMainWndLayoutCommands::minCoordinate(bool bottomSplit, qint64 direction)
{
    if (bottomSplit)
        return 350;
    return direction != 0 ? 200 : 300;
}

// The room kept for the second pane sets the limit: side by side, a content width of 1000 gives
// 550. In a small window the result can fall below minCoordinate, which clampDivider allows for.
double DQMainWndLayoutCommands::maxCoordinate(bool bottomSplit, qint64 direction, const QSize& content)
{
    if (bottomSplit)
        return content.width() - 450;
    return direction != 0 ? content.height() - 300 : content.width() - 450;
}

void DQMainWndLayoutCommands::moveDivider(QSplitter* splitView, double position)
{
    // The extent is measured along the current orientation, so the orientation has to be set
    // before the divider is moved.
    const int extent = splitView->orientation() == Qt::Horizontal ? splitView->width() : splitView->height();
    const int first = int(position);
    // The handle takes its share of the extent: 1000 wide with a handle of 5 and a position of 300
    // gives 300 and 695. A position past the end leaves the second pane 0 rather than a negative
    // size.
    splitView->setSizes({first, std::max(0, extent - first - splitView->handleWidth())});
}

void DQMainWndLayoutCommands::clampDivider(QSplitter* splitView, double low, double high)
{
    const int position = splitView->sizes().value(0);
    // When the limits cross, the lower one wins: a content width of 700 gives 300 and 250, and the
    // divider goes to 300.
    high = std::max(low, high);
    if (position < low)
        moveDivider(splitView, low);
    else if (position > high)
        moveDivider(splitView, high);
}

namespace {

// Restores the remembered divider after each resize until the user first drags it; from then on
// the splitter's own sharing stands. The splitter owns the object, and the window must outlive it
// because it is held by reference.
class DividerHolder : public QObject {
public:
    DividerHolder(DQLayoutCommandsContext& window, QSplitter* splitView)
        : QObject(splitView)
        , m_window(window)
        , m_splitView(splitView)
    {
        // The signal comes from a drag and not from setSizes, so putBack can move the divider
        // without marking it as dragged or saving the position.
        connect(splitView, &QSplitter::splitterMoved, this, [this] {
            m_dragged = true;
            m_window.saveLastDividerPosition();
        });
        splitView->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The splitter shares out a new width in its own handler: put the divider back after it.
        if (watched == m_splitView && event->type() == QEvent::Resize && !m_dragged)
            QMetaObject::invokeMethod(this, &DividerHolder::putBack, Qt::QueuedConnection);
        // The event is passed on, since the splitter still has to handle its own resize.
        return QObject::eventFilter(watched, event);
    }

private:
    void putBack()
    {
        const qint64 direction = m_window.layoutDirection();
        const std::optional<double> remembered = DQMainWndLayoutCommands::rememberedDivider(direction);
        // The call was queued, so a drag may have come in between and is checked again. A negative
        // direction has no layout to restore.
        if (m_dragged || !remembered || direction < 0)
            return;
        DQMainWndLayoutCommands::moveDivider(m_splitView, *remembered);
        const QSize content = m_splitView->parentWidget()->size();
        // The position may have been saved in a larger window, so it is brought within the limits
        // of the present size.
        DQMainWndLayoutCommands::clampDivider(m_splitView, DQMainWndLayoutCommands::minCoordinate(false, direction),
                                              DQMainWndLayoutCommands::maxCoordinate(false, direction, content));
    }

    DQLayoutCommandsContext& m_window;
    QSplitter* m_splitView;
    bool m_dragged = false;
};

} // namespace

void DQMainWndLayoutCommands::holdRememberedDivider(DQLayoutCommandsContext& window)
{
    // Not leaked: the holder makes the splitter its parent and is deleted with it.
    new DividerHolder(window, window.widgets().splitView);
}

// Returns the current index when no enabled tab lies that way; there is no wrap around the ends.
// With tab 1 current and tab 2 disabled, a step of 1 gives 3 if that tab exists and is enabled.
// The step must not be 0, or the loop could stay on one disabled tab.
int DQMainWndLayoutCommands::neighbourTab(const QTabWidget* tabs, int step)
{
    // Closed tabs are stepped over.
    for (int index = tabs->currentIndex() + step; index >= 0 && index < tabs->count(); index += step) {
        if (tabs->isTabEnabled(index))
            return index;
    }
    return tabs->currentIndex();
}

void DQMainWndLayoutCommands::applyDirection(DQLayoutCommandsContext& window, qint64 previous)
{
    const qint64 direction = window.layoutDirection();
    // Has to be caught here, because the tests below for a value other than 0 would take -1 for
    // the stacked layout.
    if (direction == -1)
        return;
    if (window.frViewCtl())
        window.frViewCtl()->setLayoutDir(direction);
    // Panels are moved only on a real change; the find view and the checked segment are brought in
    // line either way.
    if (previous != direction)
        layoutMainUserInterface(window);
    const QList<QAction*>& segments = window.widgets().layoutSegment;
    const int segment = direction == 0 ? 0 : 1;
    if (segment < segments.size())
        segments.at(segment)->setChecked(true);
}

// Adding a view to a layout takes it out of the one it was in, so the same panels move between the
// two arrangements. They are added in registry order, and the right container must have a box
// layout for the stretch to apply.
void DQMainWndLayoutCommands::placeBottomPanels(const DQTagPanelRegistry& panels, QWidget* generalContainer,
                                                QWidget* rightContainer)
{
    bool rightHasPanels = false;
    for (const DQTagPanelEntry& entry : panels.entries()) {
        if (entry.place == DQTagPanelPlace::GeneralLeft) {
            generalContainer->layout()->addWidget(entry.panel->view());
        } else if (entry.place == DQTagPanelPlace::GeneralRight) {
            static_cast<QBoxLayout*>(rightContainer->layout())->addWidget(entry.panel->view(), entry.stretch);
            rightHasPanels = true;
        }
    }
    // An empty right side would take half the width from the general panel.
    rightContainer->setVisible(rightHasPanels);
}

void DQMainWndLayoutCommands::layoutMainUserInterface(DQLayoutCommandsContext& window)
{
    const MainWndWidgets& ui = window.widgets();
    // The cast relies on the first tab's page being a stacked widget that holds one page for each
    // arrangement.
    auto* generalPage = static_cast<QStackedWidget*>(ui.tabView->widget(0));
    if (window.layoutDirection() != 0) {
        ui.splitView->setOrientation(Qt::Vertical);
        generalPage->setCurrentWidget(ui.bottomSplitView);
        placeBottomPanels(window.panelRegistry(), ui.splitBottomLeftView, ui.splitBottomRightView);
        // Comes after the orientation is set, as moveDivider measures along it.
        moveDivider(ui.splitView, window.getEstimateDividerPostion());
        moveDivider(ui.bottomSplitView, ui.bottomSplitView->width() * 0.5);
    } else {
        ui.splitView->setOrientation(Qt::Horizontal);
        generalPage->setCurrentWidget(ui.generalBgView);
        placeBottomPanels(window.panelRegistry(), ui.bottomLeftView, ui.bottomRightView);
        moveDivider(ui.splitView, window.getEstimateDividerPostion());
    }
    ui.tabItems.first()->setSubViewCtls(window.panelRegistry().panelsOnTab(0));
    ui.tabItems.first()->setGroupType(0);
}

void DQMainWndLayoutCommands::layoutBtnClicked(DQLayoutCommandsContext& window, int segment)
{
    // Saved while the old direction still holds, since the position belongs to that arrangement;
    // after the switch it could be stored under the wrong key.
    window.saveLastDividerPosition();
    const qint64 direction = segment == 1 ? 1 : 0;
    window.setLayoutDirection(direction);
    storeDirection(direction);
}

bool DQMainWndLayoutCommands::tabAcceptsSelection(const DQLayoutCommandsContext& window, int index)
{
    // With no file selected each tab is open; otherwise the registry decides on the whole
    // selection.
    return !window.selectedFile() || window.panelRegistry().tabAcceptsFiles(index, window.selectedFiles());
}

void DQMainWndLayoutCommands::alertTabRefusesSelection(QWidget* parent)
{
    DQPromptRequest request;
    request.style = DQPromptRequest::Informational;
    request.message = QStringLiteral("The \"iTunes Specific\" Tags is only available for certain file types : \n"
                                     "\".m4a\", \".mp4\", \".m4p\", \".m4b\"");
    request.buttons = {QStringLiteral("OK")};
    DQPrompter::current().runAlert(request, parent);
}

// Not a plain query: a refusal also shows the alert, so call it only when a change to that tab is
// really being tried.
bool DQMainWndLayoutCommands::shouldSelectTab(DQLayoutCommandsContext& window, int index)
{
    if (tabAcceptsSelection(window, index))
        return true;
    alertTabRefusesSelection(window.sheetParentWindow());
    return false;
}

// The caller keeps the last accepted index in shown, which is updated here on acceptance and left
// alone on a refusal, so it can serve as the way back. An index of -1, from a tab widget without
// tabs, is accepted.
void DQMainWndLayoutCommands::didSelectTab(DQLayoutCommandsContext& window, int& shown, int index)
{
    // Keys and the wheel change the tab bar's index directly: go back before the alert, so the
    // refused page is never left open behind it.
    if (index >= 0 && index != shown && !tabAcceptsSelection(window, index)) {
        QTabWidget* tabs = window.widgets().tabView;
        // Keeps the step back from being announced as another tab change. Only the tab widget's
        // own signals are blocked, so its tab bar can still make it switch the page.
        const QSignalBlocker blocker(tabs);
        tabs->setCurrentIndex(shown);
        alertTabRefusesSelection(window.sheetParentWindow());
        return;
    }
    shown = index;
    window.flushMainButtonState(window.selectedFile());
}

void DQMainWndLayoutCommands::selectTab(DQLayoutCommandsContext& window, int index)
{
    QTabWidget* tabs = window.widgets().tabView;
    if (index < 0 || index >= tabs->count() || index == tabs->currentIndex())
        return;
    // The selection is tested before the index changes, so a refused tab is not shown even
    // briefly.
    if (tabs->isTabEnabled(index) && shouldSelectTab(window, index))
        tabs->setCurrentIndex(index);
}

// Meant for an event filter, where true swallows the press so that the tab bar does not switch.
bool DQMainWndLayoutCommands::refusesTabPress(DQLayoutCommandsContext& window, const QObject* watched, QEvent* event)
{
    QTabWidget* tabs = window.widgets().tabView;
    if (watched != tabs->tabBar() || event->type() != QEvent::MouseButtonPress)
        return false;
    const int index = tabs->tabBar()->tabAt(static_cast<QMouseEvent*>(event)->position().toPoint());
    // The order matters: shouldSelectTab may show the alert, so it runs last, and a press beside
    // the tabs, on the current tab or on a disabled one passes through without it.
    return index >= 0 && index != tabs->currentIndex() && tabs->isTabEnabled(index) && !shouldSelectTab(window, index);
}

void DQMainWndLayoutCommands::showLeftPage(DQLayoutCommandsContext& window, int page)
{
    window.widgets().leftTabView->setCurrentIndex(page);
    window.updateTabBtnsStatus();
}

DQCommandTable DQMainWndLayoutCommands::commands(DQLayoutCommandsContext& window)
{
    using Rule = DQCommandRule;
    // The actions copy this pointer and may run long after this function returns, so the window
    // must outlive the table.
    DQLayoutCommandsContext* w = &window;
    const auto preferences = [w] { w->openPreferences(); };
    // Builds an action for a given step; the neighbour is worked out when the action runs, from
    // the tab current at that moment. At either end it gets the current index back, which
    // selectTab ignores.
    const auto stepTab
        = [w](int step) { return [w, step] { selectTab(*w, neighbourTab(w->widgets().tabView, step)); }; };
    // One command a row.
    // clang-format off
    return {
        {{DQPlace::Toolbar}, u"layoutSideBySide"_s, u"Side by Side"_s, u"view-split-left-right"_s, u"The library beside the tags"_s, {},
         [w] { layoutBtnClicked(*w, 0); }, Rule::Always},
        {{DQPlace::Toolbar}, u"layoutStacked"_s, u"Stacked"_s, u"view-split-top-bottom"_s, u"The library above the tags"_s, {},
         [w] { layoutBtnClicked(*w, 1); }, Rule::Always},
        {{DQPlace::Button}, u"tabLibraryClicked:"_s, u"Library"_s, {}, {}, {}, [w] { showLeftPage(*w, 0); }, Rule::Always},
        {{DQPlace::Button}, u"tabSearchClicked:"_s, u"Find"_s, {}, {}, {}, [w] { showLeftPage(*w, 1); }, Rule::Always},
        {{DQPlace::Toolbar}, u"preferencesClicked:"_s, u"Preferences"_s, u"preferences-system"_s, u"Open the preferences"_s, {}, preferences,
         Rule::Always},

        {{DQPlace::EditLyrics}, u"quenlitClicked:"_s, u"Edit Timed Lyrics..."_s, {}, {}, QKeySequence(Qt::CTRL | Qt::Key_L),
         [w] { w->quenlitClicked(); }},
        {{DQPlace::EditPreferences}, u"preferencesClicked:"_s, u"Preferences..."_s, {}, {}, QKeySequence::Preferences, preferences,
         Rule::Always},
        {{DQPlace::ViewTabs}, u"selectPreviousTab:"_s, u"Previous Tab"_s, {}, {}, QKeySequence::PreviousChild, stepTab(-1),
         Rule::Always},
        {{DQPlace::ViewTabs}, u"selectNextTab:"_s, u"Next Tab"_s, {}, {}, QKeySequence::NextChild, stepTab(1), Rule::Always},
        {{DQPlace::ViewPanels}, u"customTagsClicked:"_s, u"Custom Tags"_s, {}, {}, {}, [w] { selectTab(*w, CustomTagsTab); }},
    };
    // clang-format on
}

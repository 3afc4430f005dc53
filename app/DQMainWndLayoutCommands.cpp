#include "app/DQMainWndLayoutCommands.h"

#include "app/MainWndController.h"

#include "platform/core/UserDefaults.h"

#include <QSplitter>
#include <QTabWidget>

#include <algorithm>

double DQMainWndLayoutCommands::estimatedDivider(qint64 direction, double contentWidth)
{
    const platform::UserDefaults& defaults = platform::UserDefaults::standard();
    // Stored as doubles, read back at single precision.
    if (direction != 0) {
        const float stored = float(defaults.doubleForKey(DQ_LAST_DIVIDER_HOR_POSITION_KEY));
        return stored > 10 ? stored : 360;
    }
    const float stored = float(defaults.doubleForKey(DQ_LAST_DIVIDER_VER_POSITION_KEY));
    return stored > 10 ? stored : (contentWidth - 800) * 0.5 + 300 - 10;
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

double DQMainWndLayoutCommands::maxCoordinate(bool bottomSplit, qint64 direction, const QSize& content)
{
    if (bottomSplit)
        return content.width() - 450;
    return direction != 0 ? content.height() - 300 : content.width() - 450;
}

void DQMainWndLayoutCommands::moveDivider(QSplitter* splitView, double position)
{
    const int extent = splitView->orientation() == Qt::Horizontal ? splitView->width() : splitView->height();
    const int first = int(position);
    splitView->setSizes({first, std::max(0, extent - first - splitView->handleWidth())});
}

void DQMainWndLayoutCommands::clampDivider(QSplitter* splitView, double low, double high)
{
    const int position = splitView->sizes().value(0);
    high = std::max(low, high);
    if (position < low)
        moveDivider(splitView, low);
    else if (position > high)
        moveDivider(splitView, high);
}

int DQMainWndLayoutCommands::neighbourTab(const QTabWidget* tabs, int step)
{
    // Closed tabs are stepped over.
    for (int index = tabs->currentIndex() + step; index >= 0 && index < tabs->count(); index += step) {
        if (tabs->isTabEnabled(index))
            return index;
    }
    return tabs->currentIndex();
}

DQCommandTable DQMainWndLayoutCommands::commands(MainWndController& window)
{
    using Rule = DQCommandRule;
    MainWndController* w = &window;
    const auto preferences = [w] { emit w->preferencesClicked(); };
    return {
        {{"toolbar"}, "layoutSideBySide", "Side by Side", "view-split-left-right", "The library beside the tags", {},
         [w] { w->layoutBtnClicked(0); }, Rule::Always},
        {{"toolbar"}, "layoutStacked", "Stacked", "view-split-top-bottom", "The library above the tags", {},
         [w] { w->layoutBtnClicked(1); }, Rule::Always},
        {{"button"}, "tabLibraryClicked:", "Library", {}, {}, {}, [w] { w->tabLibraryClicked(); }, Rule::Always},
        {{"button"}, "tabSearchClicked:", "Find", {}, {}, {}, [w] { w->tabSearchClicked(); }, Rule::Always},
        {{"toolbar"}, "preferencesClicked:", "Preferences", "preferences-system", "Open the preferences", {}, preferences,
         Rule::Always},

        {{"Edit/lyrics"}, "quenlitClicked:", "Edit Timed Lyrics...", {}, {}, QKeySequence(Qt::CTRL | Qt::Key_L),
         [w] { w->quenlitClicked(); }},
        {{"Edit/preferences"}, "preferencesClicked:", "Preferences...", {}, {}, QKeySequence::Preferences, preferences,
         Rule::Always},
        {{"View/tabs"}, "selectPreviousTab:", "Previous Tab", {}, {}, QKeySequence::PreviousChild,
         [w] { w->selectPreviousTab(); }, Rule::Always},
        {{"View/tabs"}, "selectNextTab:", "Next Tab", {}, {}, QKeySequence::NextChild, [w] { w->selectNextTab(); },
         Rule::Always},
        {{"View/panels"}, "customTagsClicked:", "Custom Tags", {}, {}, {}, [w] { w->customTagsClicked(); }},
    };
}

#pragma once

#include "DQUIKit/DQCommand.h"

#include <QSize>
#include <QtGlobal>

class DQTagPanelRegistry;
class MainWndController;
class QEvent;
class QObject;
class QSplitter;
class QTabWidget;
class QWidget;

// The main window's layout commands: the direction, where the dividers stand and how far they may
// go, what is remembered of them, the tabs of the panels and the pages of the left side. A
// direction other than 0 counts as 1; -1 is none yet and lays nothing out.
class DQMainWndLayoutCommands {
public:
    DQMainWndLayoutCommands() = delete;

    // The main divider for a direction: the remembered position when above 10, else the
    // first-launch estimate for a content view of that width.
    static double estimatedDivider(qint64 direction, double contentWidth);
    // Remembers the left view's extent for the direction (not synchronized).
    static void rememberDivider(qint64 direction, const QSize& leftView);
    // Stores the direction and writes the settings.
    static void storeDirection(qint64 direction);
    static double minCoordinate(bool bottomSplit, qint64 direction);
    static double maxCoordinate(bool bottomSplit, qint64 direction, const QSize& content);

    // Puts the splitter's divider at the position, the rest to the second view.
    static void moveDivider(QSplitter* splitView, double position);
    // Brings a divider the user dragged back between low and high (low wins).
    static void clampDivider(QSplitter* splitView, double low, double high);
    // The next open tab that way; at either end the current one.
    static int neighbourTab(const QTabWidget* tabs, int step);

    // Lays the window out for its direction when it differs from the previous one.
    static void applyDirection(MainWndController& window, qint64 previous);
    static void layoutMainUserInterface(MainWndController& window);
    // The layout choice: remembers the divider of the direction left, then stores the new one.
    static void layoutBtnClicked(MainWndController& window, int segment);

    // A tab that refuses the selected files is not shown, however the user picks it; the alert
    // says why.
    static bool shouldSelectTab(MainWndController& window, int index);
    // After the tab bar changed its index; shown is the tab shown last, to go back to.
    static void didSelectTab(MainWndController& window, int& shown, int index);
    // Shows an open tab other than the current one when it accepts the selection.
    static void selectTab(MainWndController& window, int index);
    // True when the event is a press on a tab that refuses the selection, which then stays away.
    static bool refusesTabPress(MainWndController& window, const QObject* watched, QEvent* event);
    // The library (0) or find and replace (1) on the left.
    static void showLeftPage(MainWndController& window, int page);

    // The rows of the layout choice, the tabs and panels, and the preferences.
    static DQCommandTable commands(MainWndController& window);

private:
    static void placeBottomPanels(const DQTagPanelRegistry& panels, QWidget* generalContainer, QWidget* rightContainer);
    static bool tabAcceptsSelection(const MainWndController& window, int index);
    static void alertTabRefusesSelection(QWidget* parent);
};

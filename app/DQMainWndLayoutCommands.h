#pragma once

#include "DQUIKit/DQCommand.h"

#include <QSize>
#include <QtGlobal>

class MainWndController;
class QSplitter;
class QTabWidget;

// The main window's layout commands: where the dividers stand and how far they may go, what is
// remembered of them, and the steps between tabs. A direction other than 0 counts as 1.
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

    // The rows of the layout choice, the tabs and panels, and the preferences.
    static DQCommandTable commands(MainWndController& window);
};

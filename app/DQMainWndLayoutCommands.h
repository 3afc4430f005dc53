#pragma once

#include "DQUIKit/DQCommand.h"
#include "engine/ZORAudioFile.h"

#include <QList>
#include <QSize>
#include <QString>
#include <QtGlobal>

#include <optional>

class DQFindAndReplaceViewCtl;
class DQTagPanelRegistry;
struct MainWndWidgets;
class QEvent;
class QObject;
class QSplitter;
class QTabWidget;
class QWidget;

// The settings of the layout: the direction and, for each direction, the divider's position.
extern const QString MAIN_WINDOW_LAYOUT_DIRECTION_KEY;
extern const QString DQ_LAST_DIVIDER_VER_POSITION_KEY;
extern const QString DQ_LAST_DIVIDER_HOR_POSITION_KEY;

// What the layout commands use of the window. Main thread.
class DQLayoutCommandsContext {
public:
    using Files = QList<ZORAudioFilePtr>;

    virtual ~DQLayoutCommandsContext() = default;

    // The widgets laid out, as the window's builder made them.
    virtual const MainWndWidgets& widgets() const = 0;
    virtual const DQTagPanelRegistry& panelRegistry() const = 0;
    // Null until the window has made it.
    virtual DQFindAndReplaceViewCtl* frViewCtl() const = 0;
    virtual QWidget* sheetParentWindow() const = 0;
    virtual qint64 layoutDirection() const = 0;
    // Lays the window out anew when the direction changes.
    virtual void setLayoutDirection(qint64 direction) = 0;
    virtual double getEstimateDividerPostion() const = 0;
    virtual void saveLastDividerPosition() = 0;
    virtual Files selectedFiles() const = 0;
    virtual ZORAudioFilePtr selectedFile() const = 0;
    // The bars' state for the file, after the shown tab changed.
    virtual void flushMainButtonState(const ZORAudioFilePtr& file) = 0;
    // Tints the left side's tab buttons for the page shown.
    virtual void updateTabBtnsStatus() = 0;
    virtual void quenlitClicked() = 0;
    virtual void openPreferences() = 0;
};

// The main window's layout commands: the direction, where the dividers stand and how far they may
// go, what is remembered of them, the tabs of the panels and the pages of the left side. A
// direction other than 0 counts as 1; -1 is none yet and lays nothing out.
class DQMainWndLayoutCommands {
public:
    DQMainWndLayoutCommands() = delete;

    // The tab of the custom tags' panel.
    static constexpr int CustomTagsTab = 3;

    // The main divider for a direction: the remembered position when above 10, else the
    // first-launch estimate for a content view of that width.
    static double estimatedDivider(qint64 direction, double contentWidth);
    // The remembered position for a direction, when one above 10 is stored.
    static std::optional<double> rememberedDivider(qint64 direction);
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
    // From now on a drag of the main divider is remembered at once, and until the first drag a
    // remembered divider keeps its place through the resizes the window gets (the window
    // manager's, its restored size): it is a width, not a share of whatever width the window
    // had when it was put there.
    static void holdRememberedDivider(DQLayoutCommandsContext& window);
    // The next open tab that way; at either end the current one.
    static int neighbourTab(const QTabWidget* tabs, int step);

    // Lays the window out for its direction when it differs from the previous one.
    static void applyDirection(DQLayoutCommandsContext& window, qint64 previous);
    static void layoutMainUserInterface(DQLayoutCommandsContext& window);
    // The layout choice: remembers the divider of the direction left, then stores the new one.
    static void layoutBtnClicked(DQLayoutCommandsContext& window, int segment);

    // A tab that refuses the selected files is not shown, however the user picks it; the alert
    // says why.
    static bool shouldSelectTab(DQLayoutCommandsContext& window, int index);
    // After the tab bar changed its index; shown is the tab shown last, to go back to.
    static void didSelectTab(DQLayoutCommandsContext& window, int& shown, int index);
    // Shows an open tab other than the current one when it accepts the selection.
    static void selectTab(DQLayoutCommandsContext& window, int index);
    // True when the event is a press on a tab that refuses the selection, which then stays away.
    static bool refusesTabPress(DQLayoutCommandsContext& window, const QObject* watched, QEvent* event);
    // The library (0) or find and replace (1) on the left.
    static void showLeftPage(DQLayoutCommandsContext& window, int page);

    // The rows of the layout choice, the tabs and panels, and the preferences.
    static DQCommandTable commands(DQLayoutCommandsContext& window);

private:
    static void placeBottomPanels(const DQTagPanelRegistry& panels, QWidget* generalContainer, QWidget* rightContainer);
    static bool tabAcceptsSelection(const DQLayoutCommandsContext& window, int index);
    static void alertTabRefusesSelection(QWidget* parent);
};

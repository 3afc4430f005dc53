/*
 * Starts the application, or hands its arguments to an instance already running, and routes files
 * and orrelby: addresses to the main window. applicationMain() fixes the order: the menus are
 * built, leftover saves are recovered, the windows are made, and only then are arguments opened,
 * because loading looks up the shared main window controller and does nothing without it.
 * Arguments from a later start come through the channel and take the same path as the command
 * line. The quit command passes the window's checks first, and the workers are stopped after the
 * main loop has ended.
 */
#include "app/OrrelbyAppDelegate.h"

#include "app/DQAppInterfaceBridgeImp.h"
#include "app/DQArtworkSettingViewCtl.h"
#include "app/DQCustomListViewCtl.h"
#include "app/DQMP3SettingViewCtl.h"
#include "app/DQTagMapViewCtl.h"
#include "app/DQSingleInstance.h"
#include "app/MacAppHelper.h"
#include "app/MainWndController.h"
#include "app/PreferencesWindowController.h"

#include "DQBaseCore/Classes/DQConfigManager.h"
#include "DQBaseCore/Classes/DQReportCtlMgr.h"
#include "DQInterfaceConfig/DQInterfaceConfig.h"
#include "DQUIKit/DQPrompter.h"
#include "DQUIKit/DQTrustedPathViewCtl.h"
#include "engine/save/ZORSafeSave.h"
#include "platform/Analytics/Analytics.h"
#include "platform/WindowPlacement/WindowPlacement.h"
#include "platform/core/DQLocalizedString.h"
#include "platform/core/DQLog.h"
#include "platform/core/Dispatch.h"
#include "platform/core/UserDefaults.h"
#include "platform/core/Workers.h"

#include <QAction>
#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QUrlQuery>

#include <mutex>

const QString DQAnalyticsAppSecretKey = QStringLiteral("DQAnalyticsAppSecretKey");
const QString DQURLScheme = QStringLiteral("orrelby");

namespace {

// Both belong to the process, not to a delegate. The flag is atomic because a worker sets it while
// usageReportingStarted() may read it from another thread.
std::once_flag usageOnce;
std::atomic<bool> usageStarted{false};

constexpr double kOpenDelay = 0.1;
constexpr int kGetURLDelayMs = 200;

} // namespace

OrrelbyAppDelegate::OrrelbyAppDelegate(QObject* parent)
    : QObject(parent)
{
    // The main menu comes before everything else, as it does when the application loads.
    m_mainMenu = new QMenuBar;
    m_appHelper = new MacAppHelper(this);
    m_appHelper->awakeFromNib(m_mainMenu);
    connect(m_appHelper->quitMenuItem(), &QAction::triggered, this, &OrrelbyAppDelegate::terminate);
}

OrrelbyAppDelegate::~OrrelbyAppDelegate()
{
    // The menu bar is made without a parent, and launch later hands it to the main window. It is
    // deleted here only when launch never got as far as making the window controller.
    if (!m_mainWndCtl)
        delete m_mainMenu;
}

int OrrelbyAppDelegate::applicationMain(QApplication& application, const QString& serverName)
{
    // The first word is the program's own name, which openArguments() would otherwise take for a
    // path.
    const QStringList arguments = application.arguments().mid(1);
    DQSingleInstance channel(serverName);
    // Forwarding is tried before listening and before any window is made, so a second start ends
    // here with code 0 once its words are delivered.
    if (channel.forwardToRunningInstance(arguments))
        return 0;
    if (!channel.listen())
        qCDebug(DQLog).noquote() << "no single-instance channel: files from another start will open a second window";
    application.setApplicationName(QStringLiteral("Orrelby"));
    application.setQuitOnLastWindowClosed(true);
    platform::WindowPlacement::install();
    // Declared after the channel, so it is destroyed before it. Both outlive the Workers::quit()
    // call at the end, and the windows go with the delegate.
    OrrelbyAppDelegate delegate;
    delegate.applicationWillFinishLaunching();
    delegate.applicationDidFinishLaunching();
    // Connected after both launch steps, so words from another start find the main window
    // controller already made.
    QObject::connect(&channel, &DQSingleInstance::argumentsReceived, &delegate, &OrrelbyAppDelegate::openArguments);
    QObject::connect(&application, &QGuiApplication::applicationStateChanged, &delegate, [&delegate](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            delegate.applicationDidBecomeActive();
    });
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &delegate, &OrrelbyAppDelegate::applicationWillTerminate);
    // This only schedules work: file loads and address handling both wait for a delay inside the
    // calls it makes.
    delegate.openArguments(arguments);
    const int code = application.exec();
    // Before the windows go: a load or a save still running stops, and every worker ends.
    platform::Workers::quit();
    return code;
}

void OrrelbyAppDelegate::applicationWillFinishLaunching()
{
    // Get-URL events reach openArguments() from the command line and the channel.
    DQInterfaceConfig::setBridge(std::make_shared<DQAppInterfaceBridgeImp>());
    // A save killed last time is undone before any file is read; what could not be undone is
    // told once the window is up.
    m_leftSaves = ZORSafeSave::recoverLeftovers();
}

void OrrelbyAppDelegate::reportLeftSaves()
{
    if (m_leftSaves.isEmpty())
        return;
    DQPromptRequest request;
    request.style = DQPromptRequest::Warning;
    request.message = DQLocalizedString(QStringLiteral("Some files were left as they are"));
    request.informative = m_leftSaves.join(QStringLiteral("\n\n"));
    request.buttons = {DQLocalizedString(QStringLiteral("OK"))};
    // The text is already in the request, so the list can be emptied before the alert runs; a
    // second call then finds nothing to tell.
    m_leftSaves.clear();
    DQPrompter::current().runAlert(request, window());
}

void OrrelbyAppDelegate::applicationDidFinishLaunching()
{
    DQConfigManager::sharedInstance()->setConfigType(2);
    m_mainWndCtl = std::make_unique<MainWndController>();
    connect(m_mainWndCtl.get(), &MainWndController::preferencesClicked, this, &OrrelbyAppDelegate::preferenceDown);
    m_mainWndCtl->showWindow();
    // The zero timer fires from the event loop, so the alert does not hold up the rest of this
    // method.
    QTimer::singleShot(0, this, &OrrelbyAppDelegate::reportLeftSaves);
    QMainWindow* main = m_mainWndCtl->window();
    // The application menu goes in front of the window's own menus.
    const QList<QAction*> own = main->menuBar()->actions();
    // The window's own menus were listed before anything was added, so the insertion point stays
    // its first own menu and the inserted ones keep their order: A and B put before File and Edit
    // give A, B, File, Edit. With no own menus value(0) is null and insertAction() appends. Help
    // goes to the end instead.
    for (QAction* menu : m_mainMenu->actions()) {
        if (menu->text() == QStringLiteral("Help"))
            main->menuBar()->addAction(menu);
        else
            main->menuBar()->insertAction(own.value(0), menu);
    }
    // The window now deletes the bar with its other children. The bar itself stays hidden, since
    // its menus are shown in the window's bar.
    m_mainMenu->setParent(main);
    m_mainMenu->hide();
    initPreferenceWndCtl();
    DQConfigManager::sharedInstance()->getOnlineConfig();
    DQReportCtlMgr::reportEventID(QStringLiteral("appStartUp"), std::nullopt);
    startUsageReporting();
}

QMainWindow* OrrelbyAppDelegate::window() const
{
    // Null until applicationDidFinishLaunching() has made the controller.
    return m_mainWndCtl ? m_mainWndCtl->window() : nullptr;
}

void OrrelbyAppDelegate::initPreferenceWndCtl()
{
    // Launch calls this once and preferenceDown() calls it each time, so a repeated call must keep
    // the existing window and panes.
    if (m_preferWndCtl)
        return;
    m_trustedPathViewCtl = new DQTrustedPathViewCtl(this);
    // The order here sets the indices that enterPreferenceWithType() takes: 0 is MP3, 1 artwork, 2
    // trusted paths, 3 the custom list, 4 the tag map. The pane objects are children of this
    // delegate and so outlive the window controller, whose entries call into them through plain
    // pointers.
    const QList<PreferencesPane> panes{
        preferencesPaneOf(new DQMP3SettingViewCtl(this)),
        preferencesPaneOf(new DQArtworkSettingViewCtl(this)),
        preferencesPaneOf(m_trustedPathViewCtl),
        preferencesPaneOf(new DQCustomListViewCtl(this)),
        preferencesPaneOf(new DQTagMapViewCtl(this)),
    };
    m_preferWndCtl = std::make_unique<PreferencesWindowController>(panes, DQLocalizedString(QStringLiteral("Preferences")));
    // Builds the dialog without showing it.
    m_preferWndCtl->window();
    // A new controller answers -1, so this branch runs. A pane's view is made at its first
    // selection: choosing 2 makes the trusted path view at launch, and choosing 0 then leaves the
    // first pane as the one to open with.
    if (m_preferWndCtl->selectedIndex() != 2) {
        m_preferWndCtl->selectPaneAtIndex(2);
        m_preferWndCtl->selectPaneAtIndex(0);
    }
}

void OrrelbyAppDelegate::startUsageReporting()
{
    // A second call, even on another delegate, does nothing. The secret is read on the calling
    // thread and copied into the worker's job. The flag turns true only after start() returns, so
    // usageReportingStarted() can still answer false for a while after this call.
    std::call_once(usageOnce, [] {
        const QString secret = platform::UserDefaults::standard().stringForKey(DQAnalyticsAppSecretKey);
        platform::Workers::start([secret] {
            platform::Analytics::sharedInstance().start(secret, platform::Analytics::AnalyticsService
                                                                    | platform::Analytics::CrashesService);
            usageStarted = true;
        });
    });
}

bool OrrelbyAppDelegate::usageReportingStarted() const
{
    return usageStarted;
}

void OrrelbyAppDelegate::applicationDidBecomeActive()
{
    DQConfigManager::sharedInstance()->getOnlineConfig();
}

void OrrelbyAppDelegate::preferenceDown()
{
    initPreferenceWndCtl();
    m_preferWndCtl->showWindow();
}

void OrrelbyAppDelegate::enterPreferenceWithType(int index)
{
    // Must come first, as it makes the controller used below. An index out of range then leaves
    // the current pane showing.
    preferenceDown();
    m_preferWndCtl->selectPaneAtIndex(index);
}

void OrrelbyAppDelegate::handleGetURLEvent(const QString& text)
{
    // Strict parsing makes a malformed address invalid, and it is dropped without a message.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return;
    // The map holds one value per key, so the last duplicate wins: path=/a&path=/b leaves /b.
    // Values are percent-decoded, so %20 becomes a space.
    QVariantMap query;
    for (const auto& [key, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded))
        query.insert(key, value);
    QPointer<OrrelbyAppDelegate> self = this;
    // The query is copied into the call, which the timer drops if this object is destroyed first.
    QTimer::singleShot(kGetURLDelayMs, this, [self, query] {
        if (self)
            self->handleOuterURLLaunch(query);
    });
}

void OrrelbyAppDelegate::handleOuterURLLaunch(const QVariantMap& query)
{
    // The address loads nothing by itself. Its path only picks the folder where the panel starts,
    // such as /Music for /Music/a.mp3, and what gets loaded is the user's choice there.
    const QString path = query.value(QStringLiteral("path")).toString();
    if (path.isEmpty() || !MainWndController::sharedMainWndController())
        return;
    const QString folder = QFileInfo(path).path();
    showOpenPanel(folder, [this](const QString& chosen) {
        if (chosen.isEmpty())
            return;
        // The choice joins the trusted paths before the load is asked for.
        if (DQTrustedPathViewCtl* trusted = DQTrustedPathViewCtl::sharedInstance())
            trusted->addToBookmarkWithURL(QUrl::fromLocalFile(chosen));
        // Looked up again, because the panel may stay open for long and the window may be gone by
        // then.
        if (MainWndController* main = MainWndController::sharedMainWndController())
            main->loadMediasWithPaths({chosen}, -1);
    });
}

void OrrelbyAppDelegate::showOpenPanel(const QString& folder, std::function<void(const QString&)> done)
{
    // A handler set through setOpenPanel() replaces the dialog and decides when, and with what,
    // done is called.
    if (m_openPanel) {
        m_openPanel(folder, std::move(done));
        return;
    }
    // One file or folder: the non-native dialog accepts either.
    auto* panel = new QFileDialog(window(), QString(), folder);
    panel->setOption(QFileDialog::DontUseNativeDialog);
    panel->setFileMode(QFileDialog::AnyFile);
    panel->setAcceptMode(QFileDialog::AcceptOpen);
    panel->setWindowModality(Qt::WindowModal);
    // open() returns at once and no member keeps the pointer, so the dialog has to delete itself.
    panel->setAttribute(Qt::WA_DeleteOnClose);
    // AnyFile also accepts a typed name that does not exist, hence the check. On cancel, or for
    // such a name, done is not called at all.
    connect(panel, &QFileDialog::accepted, this, [panel, done] {
        const QStringList chosen = panel->selectedFiles();
        if (!chosen.isEmpty() && QFileInfo::exists(chosen.first()))
            done(chosen.first());
    });
    panel->open();
}

void OrrelbyAppDelegate::applicationOpenFiles(const QStringList& paths)
{
    qCDebug(DQLog).noquote() << "open files:" << paths;
    // The paths are copied, and the controller is looked up only when the delay is over, so the
    // request is dropped if there is no main window then.
    platform::Dispatch::after(kOpenDelay, [paths] {
        if (MainWndController* main = MainWndController::sharedMainWndController())
            main->loadMediasWithPaths(paths, -1);
    });
}

void OrrelbyAppDelegate::openArguments(const QStringList& arguments)
{
    // Paths and file addresses make one request, so the files keep their order.
    QStringList paths;
    for (const QString& argument : arguments) {
        if (argument.startsWith(DQURLScheme + QLatin1Char(':'), Qt::CaseInsensitive))
            handleGetURLEvent(argument);
        else if (argument.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive))
            paths.append(QUrl(argument).toLocalFile());
        else if (!argument.startsWith(QLatin1Char('-')))
            paths.append(QFileInfo(argument).absoluteFilePath());
    }
    if (!paths.isEmpty())
        applicationOpenFiles(paths);
}

bool OrrelbyAppDelegate::applicationShouldTerminate()
{
    MainWndController* main = m_mainWndCtl.get();
    // The order matters: confirmExit() is reached only when a window exists and
    // appShouldTerminate() has answered no. Without a window nothing stands in the way of
    // quitting.
    return !main || main->appShouldTerminate() || main->confirmExit();
}

void OrrelbyAppDelegate::terminate()
{
    if (!applicationShouldTerminate())
        return;
    // The user has chosen: the window's own close check must not ask again.
    if (m_mainWndCtl)
        m_mainWndCtl->setTerminationConfirmed(true);
    m_quit();
}

void OrrelbyAppDelegate::applicationWillTerminate()
{
    // Runs on aboutToQuit, so settings are also written when closing the last window ends the loop
    // without terminate().
    platform::UserDefaults::standard().synchronize();
}

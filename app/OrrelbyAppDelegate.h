#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <memory>

class DQSingleInstance;
class DQTrustedPathViewCtl;
class MacAppHelper;
class MainWndController;
class PreferencesWindowController;
class QApplication;
class QMainWindow;
class QMenuBar;

extern const QString DQAnalyticsAppSecretKey; // setting: the analytics service's secret
extern const QString DQURLScheme;             // "orrelby"

// The application: its start-up in a fixed order, the files and addresses handed to it on the
// command line or by a second start, the preferences window and the dirty-file check at quit.
class OrrelbyAppDelegate : public QObject {
    Q_OBJECT
public:
    explicit OrrelbyAppDelegate(QObject* parent = nullptr);
    ~OrrelbyAppDelegate() override;

    // The process entry: hands the arguments to a running instance or starts this one.
    static int applicationMain(QApplication& application, const QString& serverName);

    void applicationWillFinishLaunching();
    void applicationDidFinishLaunching();
    void initPreferenceWndCtl();
    void startUsageReporting();
    void applicationDidBecomeActive();
    void preferenceDown();
    void enterPreferenceWithType(int index);
    // A get-URL event: its query is read 0.2 s later.
    void handleGetURLEvent(const QString& text);
    void handleOuterURLLaunch(const QVariantMap& query);
    void applicationOpenFiles(const QStringList& paths);
    // The command-line words of this or another start: paths, file addresses and orrelby: ones.
    void openArguments(const QStringList& arguments);
    bool applicationShouldTerminate();
    // The quit command: asks as a quit does and, once the user agrees, ends the main loop.
    void terminate();
    // How the main loop is ended (tests).
    void setQuitHandler(std::function<void()> handler) { m_quit = std::move(handler); }
    void applicationWillTerminate();

    MainWndController* mainWndCtl() const { return m_mainWndCtl.get(); }
    QMainWindow* window() const;
    PreferencesWindowController* preferWndCtl() const { return m_preferWndCtl.get(); }
    DQTrustedPathViewCtl* trustedPathViewCtl() const { return m_trustedPathViewCtl; }
    MacAppHelper* appHelper() const { return m_appHelper; }
    bool usageReportingStarted() const;

    // Where the open panel of a get-URL event starts, and what the user confirms in it (tests).
    using OpenPanel = std::function<void(const QString& folder, std::function<void(const QString& chosen)> done)>;
    void setOpenPanel(OpenPanel panel) { m_openPanel = std::move(panel); }

private:
    // Tells the user of the files a save stopped last time left, which start-up could not put back.
    void reportLeftSaves();
    void showOpenPanel(const QString& folder, std::function<void(const QString&)> done);

    std::unique_ptr<MainWndController> m_mainWndCtl;
    std::unique_ptr<PreferencesWindowController> m_preferWndCtl;
    DQTrustedPathViewCtl* m_trustedPathViewCtl = nullptr;
    MacAppHelper* m_appHelper = nullptr;
    QMenuBar* m_mainMenu = nullptr;
    OpenPanel m_openPanel;
    std::function<void()> m_quit = [] { QCoreApplication::quit(); };
    QStringList m_leftSaves;
};

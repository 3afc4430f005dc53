/*
 * Builds the application and Help menus, counts launches in the user settings and runs the menu
 * commands. awakeFromNib() creates the items with plain titles, stores the new count and, 0.1
 * seconds later, has updateAppTitle() put the application's name into them. The web commands share
 * openSetting(), which opens an address from the settings or shows a notice when there is none.
 * sharedInstance() returns a pointer that the constructor sets and the destructor clears.
 */
#include "app/MacAppHelper.h"

#include "app/MainWndController.h"

#include "DQBaseCore/Classes/DQReportCtlMgr.h"
#include "DQUIKit/DQPrompter.h"
#include "platform/Bundle/Bundle.h"
#include "platform/VersionCheck/VersionCheck.h"
#include "platform/Workspace/Workspace.h"
#include "platform/core/DQLocalizedString.h"
#include "platform/core/Dispatch.h"
#include "platform/core/UserDefaults.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>

const QString AppStartUpTimesKey = QStringLiteral("AppStartUpTimesKey");

namespace {

// Not an owner: the helper is deleted by its parent or creator, and this is null while none is
// registered.
MacAppHelper* sharedHelper = nullptr;

const QString kDeveloperPageKey = QStringLiteral("DQDeveloperPageURLKey");
const QString kStorePageKey = QStringLiteral("DQAppStoreURLKey");
const QString kWebSiteKey = QStringLiteral("DQWebSiteURLKey");
const QString kUpdateFeedKey = QStringLiteral("DQUpdateFeedURLKey");

} // namespace

MacAppHelper::MacAppHelper(QObject* parent)
    : QObject(parent)
{
    // The helper created last becomes the shared one.
    sharedHelper = this;
}

MacAppHelper::~MacAppHelper()
{
    // A helper that has since been replaced must not clear the pointer to its successor.
    if (sharedHelper == this)
        sharedHelper = nullptr;
}

MacAppHelper* MacAppHelper::sharedInstance()
{
    return sharedHelper;
}

void MacAppHelper::awakeFromNib(QMenuBar* menuBar)
{
    QMenu* app = menuBar->addMenu(QStringLiteral("Orrelby"));
    m_aboutMenuItem = app->addAction(QStringLiteral("About"), this, &MacAppHelper::aboutDown);
    m_aboutMenuItem->setObjectName(QStringLiteral("aboutDown:"));
    app->addSeparator();
    app->addAction(QStringLiteral("Check for Updates..."), this, &MacAppHelper::checkUpdateClick);
    app->addAction(QStringLiteral("Rate..."), this, &MacAppHelper::rateDown)->setObjectName(QStringLiteral("rateDown:"));
    app->addAction(QStringLiteral("More Products..."), this, &MacAppHelper::moreProductsDown);
    app->addSeparator();
    // The window is looked up at each click, since it may not exist yet when the menu is built.
    m_hideMenuItem = app->addAction(QStringLiteral("Hide"), this, [] {
        if (MainWndController* main = MainWndController::sharedMainWndController())
            main->window()->showMinimized();
    });
    // The application delegate gives the quit item its action.
    m_quitMenuItem = app->addAction(QStringLiteral("Quit"));
    m_quitMenuItem->setShortcut(QKeySequence::Quit);
    QMenu* help = menuBar->addMenu(QStringLiteral("Help"));
    m_helpMenuItem = help->addAction(QStringLiteral("Help"), this, &MacAppHelper::helpClicked);
    m_helpMenuItem->setObjectName(QStringLiteral("getHelpDown:"));
    m_helpMenuItem->setShortcut(QKeySequence::HelpContents);
    help->addAction(QStringLiteral("Website"), this, &MacAppHelper::websiteDown)->setObjectName(QStringLiteral("websiteDown:"));
    help->addAction(QStringLiteral("Feedback"), this, &MacAppHelper::feedbackDown);

    // The pointer can be null here if a helper created after this one has replaced it and then
    // been deleted.
    if (!sharedHelper)
        sharedHelper = this;
    m_bundleID = platform::Bundle::mainBundle().bundleIdentifier();
    platform::VersionCheck::sharedInstance().setAppBundleIdentifier(m_bundleID);
    reportStartup();
    // The helper may be deleted before the delay ends; the QPointer is then null and the call is
    // skipped.
    QPointer<MacAppHelper> self = this;
    platform::Dispatch::after(0.1, [self] {
        if (self)
            self->updateAppTitle();
    });
}

void MacAppHelper::reportStartup()
{
    // The first launch reads 0 and stores 1. Each call adds one, so it belongs to the launch steps
    // alone.
    platform::UserDefaults::standard().setInteger(AppStartUpTimesKey, startupTimes() + 1);
}

qint64 MacAppHelper::startupTimes()
{
    const QVariant value = platform::UserDefaults::standard().objectForKey(AppStartUpTimesKey);
    bool isNumber = false;
    const qint64 times = value.toLongLong(&isNumber);
    // A text such as "7" would convert without error, so the type is tested as well: texts,
    // missing values and other non-numbers count as 0, and the next launch stores 1.
    return value.typeId() == QMetaType::QString || !isNumber ? 0 : times;
}

void MacAppHelper::updateAppTitle()
{
    // Without a main window only this title is skipped; the menu items below are still renamed.
    if (MainWndController* main = MainWndController::sharedMainWndController())
        main->window()->setWindowTitle(DQAppDisplayName);
    // The table holds the addresses of the QPointer members, so an item already deleted with its
    // menu reads as null and is passed over. The %1 marks where the name goes, which differs for
    // Help.
    const std::pair<QPointer<QAction>*, const char*> titles[] = {
        {&m_aboutMenuItem, "About %1"}, {&m_hideMenuItem, "Hide %1"}, {&m_quitMenuItem, "Quit %1"}, {&m_helpMenuItem, "%1 Help"}};
    for (const auto& [item, format] : titles) {
        if (*item)
            (*item)->setText(QString::fromLatin1(format).arg(DQAppDisplayName));
    }
}

void MacAppHelper::checkUpdateClick()
{
    // Only opens the stored address; no versions are compared here.
    openSetting(kUpdateFeedKey, QStringLiteral("the update feed"));
}

void MacAppHelper::feedbackDown()
{
    // Unlike its neighbours, this command needs no stored address.
    DQReportCtlMgr::showFeedBackWindow();
}

void MacAppHelper::moreProductsDown()
{
    openSetting(kDeveloperPageKey, QStringLiteral("the developer page"));
}

void MacAppHelper::rateDown()
{
    openSetting(kStorePageKey, QStringLiteral("the store page"));
}

void MacAppHelper::websiteDown()
{
    openSetting(kWebSiteKey, QStringLiteral("the web site"));
}

void MacAppHelper::helpClicked()
{
    // Uses the same setting as the Website command, with the path of the guide added.
    openSetting(kWebSiteKey, QStringLiteral("the help pages"), QStringLiteral("/index.php/user-guide/orrelby-guide/"));
}

QWidget* MacAppHelper::getMainWindow()
{
    MainWndController* main = MainWndController::sharedMainWndController();
    return main ? main->window() : nullptr;
}

QString MacAppHelper::aboutText()
{
    const platform::Bundle& bundle = platform::Bundle::mainBundle();
    // Both values are filled in by one arg() call, so a "%2" inside the version text would not be
    // replaced. Version 2.1 with build 45 reads "Version 2.1 (build 45)".
    return QStringLiteral("Version %1 (build %2)")
        .arg(bundle.objectForInfoDictionaryKey(platform::BundleShortVersionKey).toString(),
             bundle.objectForInfoDictionaryKey(platform::BundleVersionKey).toString());
}

void MacAppHelper::aboutDown()
{
    DQPromptRequest request;
    request.style = DQPromptRequest::Informational;
    request.title = QStringLiteral("About %1").arg(DQAppDisplayName);
    request.message = DQAppDisplayName;
    request.informative = aboutText();
    request.buttons = {DQLocalizedString(QStringLiteral("OK"))};
    // The parent is null while no main window exists, so the prompter must accept an alert without
    // one.
    DQPrompter::current().runAlert(request, getMainWindow());
}

void MacAppHelper::openSetting(const QString& key, const QString& what, const QString& path)
{
    const QString address = platform::UserDefaults::standard().stringForKey(key);
    if (!address.isEmpty()) {
        // The path is joined as plain text with no slash added, so it has to bring its own, as the
        // help path does.
        platform::Workspace::openURL(QUrl(address + path));
        return;
    }
    DQPromptRequest request;
    request.style = DQPromptRequest::Informational;
    // The second argument completes this sentence, which is why callers pass phrases such as "the
    // store page".
    request.message = QStringLiteral("No web address is set for %1.").arg(what);
    request.informative = QStringLiteral("This installation was set up without one, so there is nothing to open.");
    request.buttons = {DQLocalizedString(QStringLiteral("OK"))};
    DQPrompter::current().runAlert(request, getMainWindow());
}

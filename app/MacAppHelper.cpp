#include "app/MacAppHelper.h"

#include "app/MainWndController.h"

#include "DQBaseCore/Classes/DQReportCtlMgr.h"
#include "platform/Bundle/Bundle.h"
#include "platform/VersionCheck/VersionCheck.h"
#include "platform/Workspace/Workspace.h"
#include "platform/core/Dispatch.h"
#include "platform/core/UserDefaults.h"

#include <QApplication>
#include <QDebug>
#include <QMenu>
#include <QMenuBar>

const QString AppStartUpTimesKey = QStringLiteral("AppStartUpTimesKey");

namespace {

MacAppHelper* sharedHelper = nullptr;

const QString kDeveloperPageKey = QStringLiteral("DQDeveloperPageURLKey");
const QString kStorePageKey = QStringLiteral("DQAppStoreURLKey");
const QString kWebSiteKey = QStringLiteral("DQWebSiteURLKey");
const QString kUpdateFeedKey = QStringLiteral("DQUpdateFeedURLKey");

} // namespace

MacAppHelper::MacAppHelper(QObject* parent)
    : QObject(parent)
{
    sharedHelper = this;
}

MacAppHelper::~MacAppHelper()
{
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
    m_aboutMenuItem = app->addAction(QStringLiteral("About"));
    app->addSeparator();
    app->addAction(QStringLiteral("Check for Updates..."), this, &MacAppHelper::checkUpdateClick);
    app->addAction(QStringLiteral("Rate..."), this, &MacAppHelper::rateDown)->setObjectName(QStringLiteral("rateDown:"));
    app->addAction(QStringLiteral("More Products..."), this, &MacAppHelper::moreProductsDown);
    app->addSeparator();
    m_hideMenuItem = app->addAction(QStringLiteral("Hide"), this, [] {
        if (MainWndController* main = MainWndController::sharedMainWndController())
            main->window()->showMinimized();
    });
    m_quitMenuItem = app->addAction(QStringLiteral("Quit"), qApp, &QApplication::closeAllWindows);
    m_quitMenuItem->setShortcut(QKeySequence::Quit);
    QMenu* help = menuBar->addMenu(QStringLiteral("Help"));
    m_helpMenuItem = help->addAction(QStringLiteral("Help"), this, &MacAppHelper::helpClicked);
    help->addAction(QStringLiteral("Website"), this, &MacAppHelper::websiteDown);
    help->addAction(QStringLiteral("Feedback"), this, &MacAppHelper::feedbackDown);

    if (!sharedHelper)
        sharedHelper = this;
    m_bundleID = platform::Bundle::mainBundle().bundleIdentifier();
    platform::VersionCheck::sharedInstance().setAppBundleIdentifier(m_bundleID);
    reportStartup();
    QPointer<MacAppHelper> self = this;
    platform::Dispatch::after(0.1, [self] {
        if (self)
            self->updateAppTitle();
    });
}

void MacAppHelper::reportStartup()
{
    platform::UserDefaults::standard().setInteger(AppStartUpTimesKey, startupTimes() + 1);
}

qint64 MacAppHelper::startupTimes()
{
    const QVariant value = platform::UserDefaults::standard().objectForKey(AppStartUpTimesKey);
    bool isNumber = false;
    const qint64 times = value.toLongLong(&isNumber);
    return value.typeId() == QMetaType::QString || !isNumber ? 0 : times;
}

void MacAppHelper::updateAppTitle()
{
    if (MainWndController* main = MainWndController::sharedMainWndController())
        main->window()->setWindowTitle(DQAppDisplayName);
    const std::pair<QPointer<QAction>*, const char*> titles[] = {
        {&m_aboutMenuItem, "About %1"}, {&m_hideMenuItem, "Hide %1"}, {&m_quitMenuItem, "Quit %1"}, {&m_helpMenuItem, "%1 Help"}};
    for (const auto& [item, format] : titles) {
        if (*item)
            (*item)->setText(QString::fromLatin1(format).arg(DQAppDisplayName));
    }
}

void MacAppHelper::checkUpdateClick()
{
    if (platform::UserDefaults::standard().stringForKey(kUpdateFeedKey).isEmpty())
        qDebug().noquote() << "no update feed is set: nothing to check";
    else
        openSetting(kUpdateFeedKey);
}

void MacAppHelper::feedbackDown()
{
    DQReportCtlMgr::showFeedBackWindow();
}

void MacAppHelper::moreProductsDown()
{
    openSetting(kDeveloperPageKey);
}

void MacAppHelper::rateDown()
{
    openSetting(kStorePageKey);
}

void MacAppHelper::websiteDown()
{
    openSetting(kWebSiteKey);
}

void MacAppHelper::helpClicked()
{
    openSetting(kWebSiteKey, QStringLiteral("/index.php/user-guide/orrelby-guide/"));
}

void MacAppHelper::openSetting(const QString& key, const QString& path)
{
    const QString address = platform::UserDefaults::standard().stringForKey(key);
    if (address.isEmpty())
        return;
    platform::Workspace::openURL(QUrl(address + path));
}

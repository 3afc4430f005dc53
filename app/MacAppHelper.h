#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QAction;
class QMenuBar;
class QWidget;

extern const QString AppStartUpTimesKey;

// The application menu: the launch counter, the titles that carry the application's name and
// the web, update and feedback commands.
class MacAppHelper : public QObject {
    Q_OBJECT
public:
    explicit MacAppHelper(QObject* parent = nullptr);
    ~MacAppHelper() override;

    static MacAppHelper* sharedInstance();

    // Builds the application menu into the bar and does the launch steps.
    void awakeFromNib(QMenuBar* menuBar);
    void reportStartup();
    static qint64 startupTimes();
    void updateAppTitle();
    void checkUpdateClick();
    void feedbackDown();
    void moreProductsDown();
    void rateDown();
    void websiteDown();
    void helpClicked();
    // Shows the application's name, version and build.
    void aboutDown();
    static QString aboutText();
    // The main window, null before it has loaded.
    static QWidget* getMainWindow();

    const QString& bundleID() const { return m_bundleID; }
    QAction* aboutMenuItem() const { return m_aboutMenuItem; }
    QAction* hideMenuItem() const { return m_hideMenuItem; }
    QAction* quitMenuItem() const { return m_quitMenuItem; }
    QAction* helpMenuItem() const { return m_helpMenuItem; }

private:
    // Opens the address stored under the key, or says that none is set.
    static void openSetting(const QString& key, const QString& what, const QString& path = {});

    QString m_bundleID;
    QPointer<QAction> m_aboutMenuItem;
    QPointer<QAction> m_hideMenuItem;
    QPointer<QAction> m_quitMenuItem;
    QPointer<QAction> m_helpMenuItem;
};

#pragma once

#include <QAbstractTableModel>
#include <QIcon>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QUrl>

#include <functional>

class QTableView;
class QWidget;

// The settings key holding one bookmark per trusted folder, in the order added.
extern const QString BookmarksKey;

// The "Trusted Paths" preferences pane and the store of the folders the user granted.
// Its list is the table's model. It lives on the main thread; additions from other
// threads are handed over to it.
class DQTrustedPathViewCtl : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DQTrustedPathViewCtl(QObject* parent = nullptr);
    ~DQTrustedPathViewCtl() override;

    // The pane created most recently, or null.
    static DQTrustedPathViewCtl* sharedInstance();

    QString identifier() const;
    QIcon toolbarItemImage() const;
    QString toolbarItemLabel() const;

    // Resolves the stored bookmarks and starts access to each folder.
    static QList<QUrl> restoreDefaultsBookmarks();

    // The pane's view; loading it restores the stored folders.
    QWidget* view();
    bool isViewLoaded() const { return m_view != nullptr; }
    QTableView* tableView() const { return m_tableView; }
    const QList<QUrl>& items() const { return m_aryItems; }

    void addToBookmarkWithURL(const QUrl& url);
    void addToBookmarkWithPath(const QString& path);
    // Writes the store again from the list; answers true always.
    bool commitEditing();

    void addFolderDown();
    void removeFolderDown();

    // Asks the user to grant the unwritable folders of the given files (at most five).
    static bool tryToAuthorizeFoldeWithFileList(const QStringList& filePaths);
    // How writability is judged; null restores the real test.
    static void setFolderWritableTest(std::function<bool(const QString&)> test);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    void awakeFromNib();
    void reloadTable();

    QList<QUrl> m_aryItems;
    QPointer<QWidget> m_view;
    QTableView* m_tableView = nullptr;
};

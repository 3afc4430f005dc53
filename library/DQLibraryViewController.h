#pragma once

#include "DQUIKit/MyTableHeaderViewDelegate.h"
#include "DQUIKit/DQSegmentedControl.h"
#include "DQUIKit/MyTableViewDelegate.h"
#include "library/DQLibraryList.h"
#include "library/DQLibraryLoader.h"
#include "platform/core/NotificationCenter.h"

#include <QObject>
#include <QMenu>
#include <QPointer>

#include <atomic>
#include <memory>

class DQLibraryTableModel;
class DQLibraryViewCtlDelegate;
class DQLoadingWndCtl;
class MyTableHeaderView;
class MyTableView;
class QAction;
class QLabel;
class QLineEdit;
class QTimer;
class QToolButton;
class QWidget;

// The library: the user's list of files, loaded on a worker thread, filtered by a search
// field and shown in a table of chosen columns. Used on the main thread.
class DQLibraryViewController : public QObject, public MyTableViewDelegate, public MyTableHeaderViewDelegate {
    Q_OBJECT
public:
    // Header-menu item tags.
    enum MenuTag { AutoSizeColumnTag = 1, AutoSizeAllColumnsTag = 2, HideColumnTag = 3, ColumnItemTag = 4 };

    explicit DQLibraryViewController(QObject* parent = nullptr);
    ~DQLibraryViewController() override;

    // The view, built on first use.
    QWidget* view();
    MyTableView* tableView() { return loaded(m_tableView); }
    QLineEdit* searchField() { return loaded(m_searchField); }
    QMenu* FilterMenu() { return loaded(m_filterMenu); }
    QLabel* filterImgView() { return loaded(m_filterImgView); }
    QMenu* columnMenu() { return loaded(m_columnMenu); }
    DQLoadingWndCtl* loadingWndCtl() { return loaded(m_loadingWndCtl); }
    DQLibraryTableModel* model() const { return m_model; }

    void setDelegate(DQLibraryViewCtlDelegate* delegate) { m_delegate = delegate; }
    DQLibraryViewCtlDelegate* delegate() const { return m_delegate; }
    void setSegmentCtl(DQSegmentedControl* segmentCtl) { m_segmentCtl = segmentCtl; }
    // Makes the file objects on the load thread, reading their tags; the engine's factory
    // unless replaced.
    void setAudioFileFactory(DQLibraryLoader::Factory factory) { m_factory = std::move(factory); }

    // The library, the shown list and the selection.
    const DQLibraryList::FileList& aryItems() const;
    const DQLibraryList::FileList& filteredItems() const;
    ZORAudioFilePtr selectedItem();
    QList<ZORAudioFilePtr> selectedItems();
    // Gives a file a new path after it was moved on disk; main thread.
    void setFilePath(const ZORAudioFilePtr& file, const QString& path);
    // Reloads the table keeping the selected rows, without announcing the selection.
    void reloadData();

    // Loads files and folders on the load thread: -1 appends, n inserts at library position n.
    void loadMediasWithPaths(const QStringList& paths, qint32 index);
    void setBLoadCanceled(bool canceled) { m_bLoadCanceled->store(canceled); }
    bool bLoadCanceled() const { return m_bLoadCanceled->load(); }

    void selectPrevFile();
    void selectNextFile();
    ZORAudioFilePtr nextItem(const ZORAudioFilePtr& file);
    void removeDown();
    void clearLibraryDown();

    // The search filter.
    qint32 eumSearchType() const { return m_eumSearchType; }
    void setSearchCategoryFrom(QAction* item);
    void searchKeywordChanged();

    // Columns.
    static QStringList getColumnsFromUserdefaults();
    static bool isDefaultTagColums();
    static bool isOldVersion(const QVariantList& columns);
    static qint64 clickedColumnIndex();
    void setUpTableColumns();
    void columsDidChanged();
    void sortBtnDown(QWidget* sender);
    void autoSizeColumn();
    void autoSizeAllColumns();
    void columnItemClicked(QAction* item);
    void hideColumn();
    void hideColumnWithIdentifier(const QString& identifier);
    // The identifiers of the table columns in the order shown.
    QStringList tableColumnIdentifiers() const;

    QMenu* menuForTableHeaderViewColumnIndex(MyTableHeaderView* headerView, int columnIndex) override;
    // The rows' context menu, made by the window that holds the library.
    void setTablePopMenu(QMenu* menu) { m_tablePopMenu = menu; }
    QMenu* menuForRightClick() override { return m_tablePopMenu; }

signals:
    // A transient message for the main window's status line.
    void bottomNotification(const QString& text);

private:
    // A part of the view, which is built first when needed.
    template <class T>
    T* loaded(T* const& part)
    {
        view();
        return part;
    }
    void viewDidLoad();
    void stepSelection(int step);
    void configureSearchMenu();
    void updateFilterImgView();
    void runFilterPass(bool announce);
    void notifySelectionChanged();
    void notifyContentChange();
    void removeIndexset(const QList<qsizetype>& rows);
    void selectRows(const QList<int>& rows);
    QList<int> selectedRows() const;
    void selectAndReveal(int row);
    void audioStatusChanged();
    void menuWillOpen();
    void sortDescriptorsDidChange(int logicalIndex, Qt::SortOrder order);
    void columnDidResize();
    void didDragTableColumn();
    int logicalColumnAt(qint64 visualIndex) const;
    void autoSizeVisualColumn(int visualIndex);

    DQLibraryTableModel* m_model;
    DQLibraryViewCtlDelegate* m_delegate = nullptr;
    QPointer<DQSegmentedControl> m_segmentCtl;
    QPointer<QMenu> m_tablePopMenu;
    DQLibraryLoader::Factory m_factory;
    std::shared_ptr<std::atomic<bool>> m_bLoadCanceled;
    qint32 m_eumSearchType = 0;
    QList<DQSortDescriptor> m_sortDescriptors;
    bool m_quiet = false;         // selection changes of our own are not announced
    bool m_buildingColumns = false;
    QTimer* m_reloadTimer;
    platform::ScopedObserver m_statusObserver;
    platform::ScopedObserver m_playObserver;

    QPointer<QWidget> m_view;
    MyTableView* m_tableView = nullptr;
    QLineEdit* m_searchField = nullptr;
    QToolButton* m_pbtnFilterType = nullptr;
    QMenu* m_filterMenu = nullptr;
    QLabel* m_filterImgView = nullptr;
    QMenu* m_columnMenu = nullptr;
    DQLoadingWndCtl* m_loadingWndCtl = nullptr;
};

#pragma once

#include "app/controls/DQViewPart.h"

#include "DQUIKit/MyTableHeaderViewDelegate.h"
#include "DQUIKit/DQSegmentedControl.h"
#include "DQUIKit/MyTableViewDelegate.h"
#include "library/DQLibraryList.h"
#include "library/DQLibraryLoader.h"
#include "library/DQLibraryTableModel.h"
#include "platform/PreviewPanel/PreviewPanel.h"
#include "platform/core/NotificationCenter.h"

#include <QElapsedTimer>
#include <QObject>
#include <QMenu>
#include <QPointer>
#include <QRect>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>

class DQLibraryMainCtl;
class DQLibraryViewCtlDelegate;
class DQMiniPlayerViewController;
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
// field and shown in a table of chosen columns, with its actions around the table (drag and
// drop, the bottom segmented control, the preview, the keys) and the mini player below it.
// Used on the main thread.
class DQLibraryViewController : public QObject,
                                public MyTableViewDelegate,
                                public MyTableHeaderViewDelegate,
                                public DQLibraryTableDragDelegate,
                                public platform::PreviewPanelController,
                                public platform::PreviewPanelDataSource,
                                public platform::PreviewPanelDelegate {
    Q_OBJECT
public:
    // Header-menu item tags.
    enum MenuTag { AutoSizeColumnTag = 1, AutoSizeAllColumnsTag = 2, HideColumnTag = 3, ColumnItemTag = 4 };
    // The bottom segmented control's segments.
    enum Segment { ImportSegment, RemoveSegment, ClearSegment, RevealSegment, PreviewSegment, InfoSegment, ExportSegment };
    // Where the mini player hands a file to the converter.
    static const QString ConverterScheme;
    // The setting holding the address where the converter can be had; none offers nothing.
    static const QString ConverterStoreAddressKey;
    // The part of the folded bottom area that stays over the table, and the mini player's height.
    static constexpr int kBottomVisibleWhenHidden = 20;
    static constexpr int kMiniPlayerHeight = 60;

    // The frames of the table and the bottom area (each x, y, width, height with y growing
    // upwards) in a view of the size, for a bottom area of the height.
    static std::pair<QRect, QRect> bottomLayoutFrames(const QSize& view, int bottomHeight, bool hidden);
    // "sorvanex://?path=" and the path escaped as a query argument.
    static QUrl converterURL(const QString& path);

    explicit DQLibraryViewController(QObject* parent = nullptr);
    ~DQLibraryViewController() override;

    // The view, built on first use.
    QWidget* view();
    MyTableView* tableView() { return loadedPart(*this, m_tableView); }
    QLineEdit* searchField() { return loadedPart(*this, m_searchField); }
    QMenu* FilterMenu() { return loadedPart(*this, m_filterMenu); }
    QLabel* filterImgView() { return loadedPart(*this, m_filterImgView); }
    QMenu* columnMenu() { return loadedPart(*this, m_columnMenu); }
    DQLoadingWndCtl* loadingWndCtl() { return loadedPart(*this, m_loadingWndCtl); }
    DQLibraryTableModel* model() const { return m_model; }

    void setDelegate(DQLibraryViewCtlDelegate* delegate) { m_delegate = delegate; }
    DQLibraryViewCtlDelegate* delegate() const { return m_delegate; }
    // Not owned; the main window and what the actions and the mini player need of it.
    void setMainCtl(DQLibraryMainCtl* mainCtl);
    DQLibraryMainCtl* mainCtl() const { return m_mainCtl; }
    // Keeps the main window's bottom control without owning it; the window makes
    // bottomSegmentDown() its action.
    void setSegmentCtl(DQSegmentedControl* segmentCtl);
    // Made with the library, so that the window can drive it from the library's first
    // announcement on; its strip joins the view when the view loads.
    DQMiniPlayerViewController* miniPlayerViewCtl() const { return m_miniPlayerViewCtl; }
    QWidget* bottomView() { return loadedPart(*this, m_bottomView); }
    QToolButton* btnExpand() { return loadedPart(*this, m_btnExpand); }
    const QList<qsizetype>& draggingIndexset() const { return m_draggingIndexset; }
    // Makes the file objects on the load thread, reading their tags; the engine's factory
    // unless replaced.
    void setAudioFileFactory(DQLibraryLoader::Factory factory) { m_factory = std::move(factory); }

    // The library, the shown list and the selection.
    const DQLibraryList::FileList& aryItems() const;
    const DQLibraryList::FileList& filteredItems() const;
    ZORAudioFilePtr selectedItem();
    QList<ZORAudioFilePtr> selectedItems();
    qsizetype selectedCount() const;
    // What the status line counts of the shown list, after every status change made so far.
    DQLibraryList::ShownTotals shownTotals();
    // Gives a file a new path after it was moved on disk and announces the change; main thread.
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

    // Actions.
    // Acts on the control's selected segment: import, remove, clear, reveal, preview, info.
    void bottomSegmentDown();
    // The import panel as a sheet on the main window; the chosen files and folders go to the
    // top of the library.
    void importDown();
    void revealFinderDown();
    void quicklookDown();
    void showInfoDown();
    // Hands the selected file to the converter, or says that it is not installed.
    void convertUseKTR();
    void goUpDown();
    void goDownDown();
    void expandClicked();
    void tableViewDoubleClicked();

    // Keys and the row menu.
    void spaceKeyDown(MyTableView* tableView) override;
    void deleteFileDown(MyTableView* tableView) override;

    // Drag and drop.
    bool tableViewWriteRowsWithIndexesToPasteboard(const QList<qsizetype>& rows, QMimeData* pasteboard) override;
    bool tableViewValidateDropProposedRowProposedDropOperation(const QMimeData* info, qsizetype row,
                                                               DropOperation operation) override;
    bool tableViewAcceptDropRowDropOperation(const QMimeData* info, qsizetype row, DropOperation operation) override;

    // The preview panel.
    bool acceptsPreviewPanelControl(platform::PreviewPanel* panel) override;
    void beginPreviewPanelControl(platform::PreviewPanel* panel) override;
    void endPreviewPanelControl(platform::PreviewPanel* panel) override;
    qint64 numberOfPreviewItemsInPreviewPanel(platform::PreviewPanel* panel) override;
    std::optional<platform::PreviewItem> previewPanelPreviewItemAtIndex(platform::PreviewPanel* panel, qint64 index) override;
    void previewPanelPlayClicked(platform::PreviewPanel* panel) override;

    // The bottom area under the table.
    bool bottomHidden() const { return m_bottomHidden; }
    void setBottomHidden(bool hidden);
    void layoutWithBottomHide(bool hidden, bool animated);
    void viewDidLayout();

signals:
    // A transient message for the main window's status line.
    void bottomNotification(const QString& text);

private:
    void viewDidLoad();
    void stepSelection(int step);
    void configureSearchMenu();
    void updateFilterImgView();
    void runFilterPass(bool announce);
    void notifySelectionChanged();
    // The pictures of files that left the selection go back to their files.
    void releaseDeselectedPictures();
    // Starts preparing the search texts of the chosen field from the first file.
    void prepareSearchTexts();
    // Starts preparing the sort keys of the table's columns where the files' values changed.
    void prepareSortKeys();
    // The files a load left out, each with why, in one alert.
    void tellRefusedFiles(const QStringList& refusals);
    void notifyContentChange();
    void updateSegmentStates();
    void removeIndexset(const QList<qsizetype>& rows);
    // A run of neighbouring rows, first and last.
    using RowRun = std::pair<int, int>;
    void selectRows(const QList<int>& rows);
    // Selects the runs as they fit the table, the current row staying current when selected.
    void selectRuns(const QList<RowRun>& runs, int currentRow);
    // The selected rows as sorted runs apart from each other.
    QList<RowRun> selectedRuns() const;
    QList<int> selectedRows() const;
    void selectAndReveal(int row);
    // Selects the file of a find hit (or the file itself) alone, when it is shown.
    void frSelectionDidChange(const platform::Notification& note);
    void audioStatusChanged();
    void menuWillOpen();
    void sortDescriptorsDidChange(int logicalIndex, Qt::SortOrder order);
    void columnDidResize();
    void didDragTableColumn();
    int logicalColumnAt(qint64 visualIndex) const;
    void autoSizeVisualColumn(int visualIndex);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void buildBottomArea();
    // Runs a reorder of the shown list and selects the rows it answers, announcing the
    // selection only when other files end up selected.
    void reorderShown(const std::function<QList<qsizetype>()>& reorder);
    int lastSelectedRow() const;
    void showConverterMissingAlert();

    DQLibraryTableModel* m_model;
    DQLibraryViewCtlDelegate* m_delegate = nullptr;
    QPointer<DQSegmentedControl> m_segmentCtl;
    DQLibraryMainCtl* m_mainCtl = nullptr;
    QList<qsizetype> m_draggingIndexset;
    bool m_bottomHidden = false;
    QPointer<QMenu> m_tablePopMenu;
    DQLibraryLoader::Factory m_factory;
    std::shared_ptr<std::atomic<bool>> m_bLoadCanceled;
    qint32 m_eumSearchType = 0;
    QList<DQSortDescriptor> m_sortDescriptors;
    bool m_quiet = false;         // selection changes of our own are not announced
    bool m_buildingColumns = false;
    QTimer* m_reloadTimer;
    QElapsedTimer m_sinceStatusChange;
    QTimer* m_searchTimer;
    // Prepares the search texts of the chosen field a slice at a time while the window idles.
    QTimer* m_prepareTimer;
    qsizetype m_preparedUpTo = 0;
    // Prepares the sort keys of the table's columns a step at a time while the window idles.
    QTimer* m_sortKeysTimer;
    qsizetype m_sortKeysColumn = 0;
    // The files of the last announced selection.
    QList<std::weak_ptr<ZORAudioFile>> m_selectedFiles;
    platform::ScopedObserver m_statusObserver;
    platform::ScopedObserver m_playObserver;
    platform::ScopedObserver m_findHitObserver;
    platform::ScopedObserver m_valueObserver;

    QPointer<QWidget> m_view;
    MyTableView* m_tableView = nullptr;
    QLineEdit* m_searchField = nullptr;
    QToolButton* m_pbtnFilterType = nullptr;
    QMenu* m_filterMenu = nullptr;
    QLabel* m_filterImgView = nullptr;
    QMenu* m_columnMenu = nullptr;
    DQLoadingWndCtl* m_loadingWndCtl = nullptr;
    QWidget* m_tableHolder = nullptr;
    QWidget* m_bottomView = nullptr;
    QToolButton* m_btnExpand = nullptr;
    DQMiniPlayerViewController* m_miniPlayerViewCtl;
};

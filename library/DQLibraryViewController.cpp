/*
 * Runs the library table: it loads files into the model, filters, sorts, selects and removes rows,
 * and keeps the header in step with the stored columns. view() builds the widgets on first use,
 * and many commands call it first so that the table exists. Code that rearranges rows sets
 * m_quiet, which holds back the selection signal until the selection is settled, and the delegate
 * is told afterwards where that is needed. Status and tag changes arrive as notifications and end
 * in one delayed reload, while timers prepare search texts and sort keys in slices between events.
 */
#include "library/DQLibraryViewController.h"

#include "DQUIKit/DQLoadingWndCtl.h"
#include "DQUIKit/DQPrompter.h"
#include "DQUIKit/DQSegmentedControl.h"
#include "DQUIKit/DQTrustedPathViewCtl.h"
#include "DQUIKit/JKDropInTipsView.h"
#include "DQUIKit/MyTableHeaderView.h"
#include "DQUIKit/MyTableView.h"
#include "Editor/DQEditorNotifications.h"
#include "app/core/DQAppNotifications.h"
#include "app/core/DQFRResultItem.h"
#include "engine/ZORAudioFileMgr.h"
#include "engine/ZOREngineNotifications.h"
#include "library/DQLibraryColumns.h"
#include "library/DQLibraryTableModel.h"
#include "library/DQLibraryUtils.h"
#include "library/DQLibraryViewCtlDelegate.h"
#include "platform/core/DQLocalizedString.h"
#include "platform/core/DQLog.h"
#include "platform/core/Dispatch.h"
#include "platform/core/UserDefaults.h"
#include "player/DQMiniPlayerViewController.h"
#include "player/RVAudioPlayer.h"

#include <QDebug>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QSet>
#include <QStyleOptionViewItem>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kSearchTypeKey = QStringLiteral("SearchType");
// How long the last status change must lie back before the table is redrawn.
constexpr int kStatusReloadDelayMs = 200;
// The pause in typing after which the search runs.
constexpr int kSearchTypingPauseMs = 200;
// Files whose search texts are prepared in one turn of the event loop: a few milliseconds, as
// the first turns after a load also paint the table and prepare the sort keys.
constexpr qsizetype kSearchTextsPerTurn = 2000;
// The Status and Number columns stand before the user's columns in the model, so user column 0 is
// logical column 2.
constexpr int kFixedColumns = 2;
// filterImage() draws its funnel at fixed points up to 15, so this size and those points have to
// change together.
constexpr int kFilterImageSize = 16;

// The header column last right-clicked (or the last column, from the sort button).
qint64 g_clickedColumnIndex = -1;

// The search categories, by search type.
const char* const kSearchCategoryTitles[] = {
    "File Name", "Title", "Artist", "Album", "Album Artist", "Composer",
    "Genre", "Year", "Grouping", "Publisher", "Release Time",
};

QPixmap filterImage(const QColor& colour)
{
    QPixmap pixmap(kFilterImageSize, kFilterImageSize);
    // A new pixmap has undefined contents; without this fill the area around the funnel could show
    // stray pixels.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath funnel;
    funnel.moveTo(1, 2);
    funnel.lineTo(15, 2);
    funnel.lineTo(9.5, 8.5);
    funnel.lineTo(9.5, 14);
    funnel.lineTo(6.5, 12.5);
    funnel.lineTo(6.5, 8.5);
    funnel.closeSubpath();
    painter.fillPath(funnel, colour);
    return pixmap;
}

// The runs of rows sorted, those that touch or overlap joined into one.
QList<std::pair<int, int>> joinedRuns(QList<std::pair<int, int>> runs)
{
    // Once the runs are sorted, each can only join the last one kept, so a single pass is enough.
    // The + 1 below also joins neighbours: {5,5}, {1,2}, {3,3} becomes {1,3}, {5,5}. Taking the
    // larger end keeps {1,9} whole when {2,3} follows it.
    std::sort(runs.begin(), runs.end());
    QList<std::pair<int, int>> joined;
    for (const std::pair<int, int>& run : std::as_const(runs)) {
        if (!joined.isEmpty() && run.first <= joined.last().second + 1)
            joined.last().second = std::max(joined.last().second, run.second);
        else
            joined.append(run);
    }
    return joined;
}

} // namespace

DQLibraryViewController::DQLibraryViewController(QObject* parent)
    : QObject(parent),
      m_model(new DQLibraryTableModel(this)),
      m_factory([](const QString& path) { return ZORAudioFileMgr::createAudioFileWithPath(path, true); }),
      m_bLoadCanceled(std::make_shared<std::atomic<bool>>(false)),
      m_reloadTimer(new QTimer(this)),
      m_searchTimer(new QTimer(this)),
      m_prepareTimer(new QTimer(this)),
      m_sortKeysTimer(new QTimer(this)),
      m_miniPlayerViewCtl(new DQMiniPlayerViewController(this))
{
    // The timer has no interval, so it fires once in each turn of the event loop and lets input
    // and painting in between. m_preparedUpTo carries the position from one turn to the next: 5000
    // files at 2000 a turn take three turns.
    connect(m_prepareTimer, &QTimer::timeout, this, [this] {
        m_preparedUpTo = m_model->list().prepareSearchTexts(m_eumSearchType, m_preparedUpTo, kSearchTextsPerTurn);
        if (m_preparedUpTo >= m_model->list().aryItems().size())
            m_prepareTimer->stop();
    });
    m_sortKeysTimer->setObjectName(QStringLiteral("sortKeysTimer"));
    connect(m_sortKeysTimer, &QTimer::timeout, this, [this] {
        const QStringList& columns = m_model->columnIdentifiers();
        // A false answer leaves m_sortKeysColumn where it is, so the next turn resumes with the
        // same column; a true one moves on to the next column within the same turn. The timer
        // stops once the last user column is done.
        for (; kFixedColumns + m_sortKeysColumn < columns.size(); ++m_sortKeysColumn) {
            if (!m_model->list().prepareSortKeys(columns.at(kFixedColumns + m_sortKeysColumn)))
                return;
        }
        m_sortKeysTimer->stop();
    });
    m_searchTimer->setSingleShot(true);
    m_searchTimer->setInterval(kSearchTypingPauseMs);
    connect(m_searchTimer, &QTimer::timeout, this, &DQLibraryViewController::searchKeywordChanged);
    m_reloadTimer->setSingleShot(true);
    m_reloadTimer->setInterval(kStatusReloadDelayMs);
    connect(m_reloadTimer, &QTimer::timeout, this, [this] {
        // A change came since the timer started: the reload waits for the burst's end.
        const qint64 left = kStatusReloadDelayMs - m_sinceStatusChange.elapsed();
        // If the last change came 50 ms before the timer fired, 150 ms are left and the timer runs
        // again for just that long.
        if (left > 0) {
            m_reloadTimer->start(int(left));
            return;
        }
        // Starting the timer with the remainder also replaced its interval, so the full delay is
        // put back for the next burst.
        m_reloadTimer->setInterval(kStatusReloadDelayMs);
        reloadData();
    });
    m_statusObserver = platform::ScopedObserver(DQAudioItemStatusChangeNotification, nullptr,
                                                [this](const platform::Notification& note) {
                                                    // The list hears of each changed file at once; only
                                                    // the redraw waits for the timer.
                                                    for (const ZORAudioFilePtr& file : statusChangedFiles(note))
                                                        m_model->list().fileStatusChanged(*file);
                                                    audioStatusChanged();
                                                });
    m_playObserver = platform::ScopedObserver(RVAudioPlayerPlayStartNotify, nullptr,
                                              [this](const platform::Notification&) { reloadData(); });
    m_findHitObserver = platform::ScopedObserver(DQFindReplaceSelectionChangeNotification, nullptr,
                                                 [this](const platform::Notification& note) { frSelectionDidChange(note); });
    // An edit in a panel changes what the rows show even when the dirty state stays.
    m_valueObserver = platform::ScopedObserver(DQTagsTransformerValueChangedNotification, nullptr,
                                               [this](const platform::Notification&) { audioStatusChanged(); });
}

DQLibraryViewController::~DQLibraryViewController()
{
    if (platform::PreviewPanel::sharedPreviewPanelExists()) {
        platform::PreviewPanel* panel = platform::PreviewPanel::sharedPreviewPanel();
        // The panel is shared and may by now serve another controller, so it is closed only while
        // this one still drives it, before the pointer it holds goes stale.
        if (panel->controller() == this)
            panel->close();
    }
    // The view is created without a parent, so the controller deletes it, and the widgets inside
    // go with it. If view() was never called the pointer is null and nothing happens.
    delete m_view;
}

QWidget* DQLibraryViewController::view()
{
    // viewDidLoad() sets m_view before anything else, so calls of view() made while the rest is
    // being built, such as the one in setUpTableColumns(), return at once. Setting it later would
    // start a second build from inside the first.
    if (!m_view)
        viewDidLoad();
    return m_view;
}

void DQLibraryViewController::viewDidLoad()
{
    m_view = new QWidget;
    m_view->setObjectName(QStringLiteral("DQLibraryViewController"));
    auto* layout = new QVBoxLayout(m_view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* searchBar = new QHBoxLayout;
    searchBar->setContentsMargins(4, 4, 4, 4);
    m_pbtnFilterType = new QToolButton(m_view);
    m_pbtnFilterType->setPopupMode(QToolButton::InstantPopup);
    m_filterMenu = new QMenu(m_pbtnFilterType);
    m_pbtnFilterType->setMenu(m_filterMenu);
    m_searchField = new QLineEdit(m_view);
    m_searchField->setClearButtonEnabled(true);
    m_searchField->setPlaceholderText(DQLocalizedString(QStringLiteral("Search")));
    // Typing runs the search once the user pauses (an edit is announced before its change);
    // a text set or cleared by the program runs it at once.
    connect(m_searchField, &QLineEdit::textEdited, m_searchTimer, qOverload<>(&QTimer::start));
    connect(m_searchField, &QLineEdit::textChanged, this, [this] {
        if (!m_searchTimer->isActive())
            searchKeywordChanged();
    });
    // Return ends the typing pause early. With no search pending nothing runs, as the last text
    // change has already been searched for.
    connect(m_searchField, &QLineEdit::returnPressed, this, [this] {
        if (m_searchTimer->isActive())
            searchKeywordChanged();
    });
    m_filterImgView = new QLabel(m_view);
    searchBar->addWidget(m_pbtnFilterType);
    searchBar->addWidget(m_searchField, 1);
    searchBar->addWidget(m_filterImgView);
    layout->addLayout(searchBar);

    // The table and the bottom area over its foot are placed by hand (viewDidLayout).
    m_tableHolder = new QWidget(m_view);
    m_tableHolder->installEventFilter(this);
    m_tableView = new MyTableView(m_tableHolder);
    layout->addWidget(m_tableHolder, 1);
    m_bottomHidden = false;

    auto* header = new MyTableHeaderView(m_tableView);
    m_tableView->setHorizontalHeader(header);
    m_tableView->setModel(m_model);
    m_tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tableView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_tableView->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    m_tableView->verticalHeader()->hide();
    m_tableView->verticalHeader()->setDefaultSectionSize(20);
    // The view's own sorting stays off: a change of the sort indicator leads to
    // sortDescriptorsDidChange(), which sorts the list by several keys and restores the selection.
    m_tableView->setSortingEnabled(false);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setSectionsMovable(true);
    header->setStretchLastSection(false);
    header->setActionDelegate(this);
    connect(header, &QHeaderView::sortIndicatorChanged, this, &DQLibraryViewController::sortDescriptorsDidChange);
    connect(header, &QHeaderView::sectionResized, this, &DQLibraryViewController::columnDidResize);
    connect(header, &QHeaderView::sectionMoved, this, &DQLibraryViewController::didDragTableColumn);
    // setModel() gives the view a new selection model, so this connection must come after it; made
    // earlier, it would listen to the one that was replaced.
    connect(m_tableView->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!m_quiet)
            notifySelectionChanged();
    });

    m_tableView->setDropInPrompt(DQLocalizedString(QStringLiteral("library_drag_tip")));
    // Dragged rows and files from outside; either is copied, so a drag never removes a row.
    m_model->setDragDelegate(this);
    m_tableView->setDragEnabled(true);
    m_tableView->setAcceptDrops(true);
    m_tableView->setDropIndicatorShown(true);
    m_tableView->setDragDropOverwriteMode(false);
    m_tableView->setDragDropMode(QAbstractItemView::DragDrop);
    m_tableView->setDefaultDropAction(Qt::CopyAction);
    m_loadingWndCtl = new DQLoadingWndCtl(this);
    configureSearchMenu();
    m_tableView->setReloadDelegate(this);
    notifyContentChange();
    connect(m_tableView, &QAbstractItemView::doubleClicked, this, &DQLibraryViewController::tableViewDoubleClicked);

    // Columns.
    DQLibraryColumns::reloadWidthCache();
    // The desktop's menu font, as in every other menu of the window.
    m_columnMenu = new QMenu(m_view);
    // The tag kept as the action's data is what menuWillOpen() switches on to enable or disable
    // the item.
    const auto addItem = [this](const QString& title, int tag, void (DQLibraryViewController::*action)()) {
        QAction* item = m_columnMenu->addAction(title);
        item->setData(tag);
        connect(item, &QAction::triggered, this, action);
    };
    addItem(DQLocalizedString(QStringLiteral("Auto Size Column")), AutoSizeColumnTag, &DQLibraryViewController::autoSizeColumn);
    addItem(DQLocalizedString(QStringLiteral("Auto Size All Columns")), AutoSizeAllColumnsTag,
            &DQLibraryViewController::autoSizeAllColumns);
    m_columnMenu->addSeparator();
    for (const QString& identifier : DQLibraryUtils::getColumnKeys()) {
        if (identifier.isEmpty()) {
            m_columnMenu->addSeparator();
            continue;
        }
        const auto entry = DQLibraryUtils::getColumnMap().constFind(identifier);
        if (entry == DQLibraryUtils::getColumnMap().constEnd())
            continue;
        QAction* item = m_columnMenu->addAction(entry->title);
        item->setData(ColumnItemTag);
        // data() already holds the tag shared by all column items, so the identifier that tells
        // them apart travels as a property.
        item->setProperty("identifier", identifier);
        item->setCheckable(true);
        connect(item, &QAction::triggered, this, [this, item] { columnItemClicked(item); });
    }
    m_columnMenu->addSeparator();
    addItem(DQLocalizedString(QStringLiteral("Hide Column")), HideColumnTag, &DQLibraryViewController::hideColumn);
    connect(m_columnMenu, &QMenu::aboutToShow, this, &DQLibraryViewController::menuWillOpen);

    // The columns shown are always the stored set.
    DQLibraryColumns::seedEmptyColumns();
    setUpTableColumns();
    qCDebug(DQLog) << "setUpTableColumnsWithStartUp";
    buildBottomArea();
    updateFilterImgView();
}

void DQLibraryViewController::configureSearchMenu()
{
    // The tag is the index into kSearchCategoryTitles, and it is also the number stored in the
    // defaults and handed to the filter. Reordering the titles would therefore change what a
    // stored choice means: today 1 is Title and 4 is Album Artist.
    for (int tag = 0; tag < static_cast<int>(std::size(kSearchCategoryTitles)); ++tag) {
        QAction* item = m_filterMenu->addAction(DQLocalizedString(QString::fromLatin1(kSearchCategoryTitles[tag])));
        item->setCheckable(true);
        item->setData(tag);
        connect(item, &QAction::triggered, this, [this, item] { setSearchCategoryFrom(item); });
    }
    const qint64 stored = platform::UserDefaults::standard().integerForKey(kSearchTypeKey);
    QAction* chosen = nullptr;
    for (QAction* item : m_filterMenu->actions()) {
        // A stored number outside 0 to 10 matches no item and leaves chosen null.
        if (item->data().toLongLong() == stored)
            chosen = item;
    }
    setSearchCategoryFrom(chosen);
}

void DQLibraryViewController::setSearchCategoryFrom(QAction* item)
{
    // Without an item the type falls back to 0, File Name, and that value is then stored in place
    // of the one that matched nothing.
    m_eumSearchType = item ? item->data().toInt() : 0;
    if (m_filterMenu) {
        for (QAction* each : m_filterMenu->actions())
            each->setChecked(each == item);
    }
    if (m_pbtnFilterType && item)
        m_pbtnFilterType->setText(item->text());
    auto& defaults = platform::UserDefaults::standard();
    defaults.setInteger(kSearchTypeKey, m_eumSearchType);
    defaults.synchronize();
    // The prepared texts belong to one category, so a new choice starts again from the first file.
    prepareSearchTexts();
}

const DQLibraryList::FileList& DQLibraryViewController::aryItems() const
{
    return m_model->list().aryItems();
}

const DQLibraryList::FileList& DQLibraryViewController::filteredItems() const
{
    return m_model->list().filteredItems();
}

QList<DQLibraryViewController::RowRun> DQLibraryViewController::selectedRuns() const
{
    QList<RowRun> runs;
    if (!m_tableView)
        return runs;
    // The selection is read as ranges, which keeps a Select All down to a few entries instead of
    // one for each file. Joining them afterwards means that the runs come out in rising order and
    // that no row is counted twice.
    for (const QItemSelectionRange& range : m_tableView->selectionModel()->selection()) {
        if (range.isValid())
            runs.append({range.top(), range.bottom()});
    }
    return joinedRuns(std::move(runs));
}

QList<int> DQLibraryViewController::selectedRows() const
{
    QList<int> rows;
    for (const auto& [first, last] : selectedRuns()) {
        for (int row = first; row <= last; ++row)
            rows.append(row);
    }
    return rows;
}

qsizetype DQLibraryViewController::selectedCount() const
{
    qsizetype count = 0;
    // Both ends of a run are included, so {3,5} counts as three rows.
    for (const auto& [first, last] : selectedRuns())
        count += last - first + 1;
    return count;
}

DQLibraryList::ShownTotals DQLibraryViewController::shownTotals()
{
    // Posting the waiting notifications first lets the status observer pass the changed files to
    // the list, so the totals below take them into account.
    ZORAudioFile::postPendingStatusNotifications();
    return m_model->list().shownTotals();
}

ZORAudioFilePtr DQLibraryViewController::selectedItem()
{
    const QList<RowRun> runs = selectedRuns();
    if (runs.isEmpty())
        return nullptr;
    // The row most recently added to the selection.
    const QModelIndex current = m_tableView->selectionModel()->currentIndex();
    // The current index can lie outside the selection, for instance after a Ctrl-click has
    // deselected its row, so it counts only when a run holds it. Otherwise the last row of the
    // last run is used: runs {2,4} and {7,9} with current row 5 give row 9.
    const bool inside = current.isValid() && std::any_of(runs.cbegin(), runs.cend(), [&current](const RowRun& run) {
        return run.first <= current.row() && current.row() <= run.second;
    });
    return m_model->fileAtRow(inside ? current.row() : runs.last().second);
}

QList<ZORAudioFilePtr> DQLibraryViewController::selectedItems()
{
    const QList<RowRun> runs = selectedRuns();
    const DQLibraryList::FileList& shown = m_model->list().filteredItems();
    // Every row selected: the shown list itself, shared rather than copied file by file.
    if (runs.size() == 1 && runs.first().first <= 0 && runs.first().second >= shown.size() - 1)
        return shown;
    QList<ZORAudioFilePtr> files;
    for (const auto& [first, last] : runs) {
        // sliced() needs a range that lies within the list, so each run is cut to it: with 10
        // shown files, {8,12} gives top 8, bottom 9 and two files.
        const qsizetype top = std::max<qsizetype>(first, 0);
        const qsizetype bottom = std::min<qsizetype>(last, shown.size() - 1);
        if (top <= bottom)
            files.append(shown.sliced(top, bottom - top + 1));
    }
    return files;
}

void DQLibraryViewController::selectRows(const QList<int>& rows)
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    QList<RowRun> runs;
    runs.reserve(rows.size());
    for (int row : rows)
        runs.append({row, row});
    // The row given last becomes current, not the highest one: {7, 3} selects both rows and makes
    // row 3 current. Without rows, -1 asks for none and the selection is just cleared.
    selectRuns(joinedRuns(std::move(runs)), rows.isEmpty() ? -1 : rows.last());
}

void DQLibraryViewController::selectRuns(const QList<RowRun>& runs, int currentRow)
{
    // One range per run of rows, so that the selection stays small whatever its size.
    QItemSelection selection;
    // With an empty model this is -1, so no run passes the test below and the selection ends up
    // empty.
    const int lastRow = m_model->rowCount() - 1;
    for (const auto& [first, last] : runs) {
        const int top = std::max(first, 0);
        const int bottom = std::min(last, lastRow);
        if (top <= bottom)
            selection.select(m_model->index(top, 0), m_model->index(bottom, m_model->columnCount() - 1));
    }
    auto* selectionModel = m_tableView->selectionModel();
    selectionModel->select(selection, QItemSelectionModel::ClearAndSelect);
    // The old selection is already cleared at this point. An empty one has no last range from
    // which a current row could be taken.
    if (selection.isEmpty())
        return;
    const QModelIndex current = m_model->index(currentRow, 0);
    // NoUpdate moves the current index without touching the selection just made. If currentRow is
    // -1 or not selected, the bottom row of the last range takes its place.
    selectionModel->setCurrentIndex(current.isValid() && selectionModel->isRowSelected(currentRow)
                                        ? current
                                        : m_model->index(selection.last().bottom(), 0),
                                    QItemSelectionModel::NoUpdate);
}

void DQLibraryViewController::setFilePath(const ZORAudioFilePtr& file, const QString& path)
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    m_model->list().setFilePath(file, path);
    // What shows the file's path (its row, the window's header) follows the move.
    file->postAudioStatusChangeNotification();
}

void DQLibraryViewController::reloadData()
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    view();
    // The selected runs, the current row and the scroll position have to be read before the
    // reload, since they describe the table as it stood. The scroll position goes back last,
    // because making a row current can scroll the list.
    const QList<RowRun> runs = selectedRuns();
    // A redraw leaves the list where the user has it: the row they were on stays current, and
    // a current row taken from the selection does not scroll the list to it.
    const int currentRow = m_tableView->currentIndex().row();
    const int scrolled = m_tableView->verticalScrollBar()->value();
    // Keeping the old value instead of writing false afterwards lets quiet sections nest:
    // clearLibraryDown() stays quiet although the filter pass it calls ends a quiet section of its
    // own.
    const bool wasQuiet = std::exchange(m_quiet, true);
    m_model->reload();
    selectRuns(runs, currentRow >= 0 ? currentRow : runs.isEmpty() ? -1 : runs.last().second);
    m_tableView->verticalScrollBar()->setValue(scrolled);
    m_quiet = wasQuiet;
    m_tableView->reloadData();
    prepareSortKeys();
}

void DQLibraryViewController::loadMediasWithPaths(const QStringList& paths, qint32 index)
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    view();
    // The same flag is handed to each load, so a cancel left over from the previous one has to be
    // cleared before the next starts.
    m_bLoadCanceled->store(false);
    // The callbacks can run after this method has returned, so what they share lives behind shared
    // pointers; references to locals would dangle by then.
    auto position = std::make_shared<qint64>(index);
    auto duplicates = std::make_shared<qsizetype>(0);
    auto refused = std::make_shared<QStringList>();
    DQLibraryLoader::Callbacks callbacks;
    callbacks.folderFound = [](const QString& folder) {
        if (DQTrustedPathViewCtl* store = DQTrustedPathViewCtl::sharedInstance())
            store->addToBookmarkWithURL(QUrl::fromLocalFile(folder));
    };
    // The load's readers read the shown columns' sort keys of each file, off this thread.
    const DQSortKeyReader sortKeys(m_model->columnIdentifiers().mid(kFixedColumns));
    // The columns are captured as they were when the load began, so each batch's sort values stay
    // matched to the columns they were read for, even if the shown set changes meanwhile.
    callbacks.filesLoaded
        = [this, position, duplicates, refused, columns = sortKeys.columns()](DQLibraryLoader::Batch& batch) {
              m_loadingWndCtl->updateProgress(batch.progress, QStringLiteral("Loading \"%1\"").arg(batch.lastPath));
              refused->append(batch.refused);
              const bool wasQuiet = std::exchange(m_quiet, true);
              // Room is asked for the files still to come as well as for this batch, so that the
              // list need not grow again with each one.
              m_model->list().reserve(batch.files.size() + batch.toCome);
              *duplicates += m_model->insertFiles(batch.files, *position).duplicates;
              // The files go in first and their sort values follow. The values are moved out of
              // the batch, so nothing after this may read them from there.
              m_model->list().adoptSortValues(batch.files, columns, std::move(batch.sortValues));
              m_quiet = wasQuiet;
          };
    callbacks.finished = [this, duplicates, refused](qsizetype loaderDuplicates) {
        m_loadingWndCtl->endLoading();
        // Duplicates are found in two places, by the loader and by the list on insertion, and the
        // user sees one sum: 2 and 3 give a notice of 5.
        const qsizetype total = *duplicates + loaderDuplicates;
        if (total > 0)
            emit bottomNotification(
                DQLocalizedPlural(QStringLiteral("DuplicatesNotImportedTip"), static_cast<qint64>(total)));
        // The batches went in quietly. This one pass applies the current search to the new files
        // and announces the selection once for the whole load.
        runFilterPass(true);
        notifyContentChange();
        prepareSearchTexts();
        prepareSortKeys();
        if (!refused->isEmpty())
            tellRefusedFiles(*refused);
    };
    DQLibraryLoader::start(paths, m_model->list().paths(), m_bLoadCanceled, m_factory, this, std::move(callbacks),
                           sortKeys);
    m_loadingWndCtl->startLoading(DQLocalizedString(QStringLiteral("ImportingPrgTip")), m_view->window());
}

void DQLibraryViewController::tellRefusedFiles(const QStringList& refusals)
{
    constexpr qsizetype kNamedRefusals = 4;
    // A single refusal is shown as its own text. Several get a counted heading and the first four
    // by name: six give the heading, four lines and the dots, while exactly four give no dots.
    QString text = refusals.size() == 1
        ? refusals.first()
        : DQLocalizedPlural(QStringLiteral("RefusedFilesTip"), refusals.size()) + refusals.mid(0, kNamedRefusals).join(u'\n');
    if (refusals.size() > kNamedRefusals)
        text += QStringLiteral("\n...");
    DQPromptRequest request;
    request.style = DQPromptRequest::Informational;
    request.message = text;
    request.buttons = {DQLocalizedString(QStringLiteral("OK"))};
    DQPrompter::current().runAlert(request, m_view->window());
}

void DQLibraryViewController::searchKeywordChanged()
{
    runFilterPass(true);
}

void DQLibraryViewController::runFilterPass(bool announce)
{
    view();
    // Whatever started this pass, it reads the current text, so a search still waiting for the
    // typing pause would only repeat it.
    m_searchTimer->stop();
    const QList<RowRun> runs = selectedRuns();
    const bool wasQuiet = std::exchange(m_quiet, true);
    // The filter runs inside the callback given to reload(), so that the change of rows and the
    // model's refresh stay one step.
    m_model->reload([&] { m_model->list().filter(m_searchField->text(), m_eumSearchType); });
    // Rows are restored by number, not by file: if rows 2 to 4 were selected they stay selected,
    // although other files may stand there now. The announcement below then tells the delegate
    // which file that is.
    selectRuns(runs, runs.isEmpty() ? -1 : runs.last().second);
    m_quiet = wasQuiet;
    m_tableView->reloadData();
    if (announce)
        notifySelectionChanged();
    updateFilterImgView();
}

void DQLibraryViewController::updateFilterImgView()
{
    const auto& indexset = m_model->list().filteredIndexset();
    // The text counts on its own, so a search that matches nothing and leaves an empty set still
    // shows the filter as on.
    const bool on = (indexset && !indexset->isEmpty()) || !m_searchField->text().isEmpty();
    const QColor colour = on ? QColor::fromRgbF(0.118f, 0.663f, 0.337f, 1.0f) : QColor(112, 112, 112);
    m_filterImgView->setPixmap(filterImage(colour));
    m_filterImgView->setToolTip(on ? QStringLiteral("Filter is on") : QStringLiteral("Filter is off"));
}

// Sends no notification itself: the caller has to settle the selection first and then tell the
// delegate, as removeDown() does.
void DQLibraryViewController::removeIndexset(const QList<qsizetype>& rows)
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    const bool wasQuiet = std::exchange(m_quiet, true);
    m_model->reload([&] {
        m_model->list().removeRows(rows);
        // Removal shifts the rows behind it, so with a filter on the shown rows are worked out
        // afresh from what is left.
        if (m_model->list().hasFilter())
            m_model->list().filter(m_searchField->text(), m_eumSearchType);
    });
    m_quiet = wasQuiet;
    m_tableView->reloadData();
    updateFilterImgView();
}

void DQLibraryViewController::removeDown()
{
    view();
    const QList<int> rows = selectedRows();
    if (rows.isEmpty())
        return;
    removeIndexset(QList<qsizetype>(rows.cbegin(), rows.cend()));
    if (m_model->rowCount() > 0) {
        const bool wasQuiet = std::exchange(m_quiet, true);
        // The rows are in rising order, so the first is the topmost one removed, and the row above
        // it is selected next: removing 5 and 8 selects 4, removing 0 selects the new row 0.
        selectRows({std::max(0, rows.first() - 1)});
        m_quiet = wasQuiet;
    }
    notifyContentChange();
    notifySelectionChanged();
}

void DQLibraryViewController::clearLibraryDown()
{
    view();
    const bool wasQuiet = std::exchange(m_quiet, true);
    if (m_model->list().hasFilter()) {
        m_model->reload([&] { m_model->list().clear(); });
        // The filter pass also brings the filter image up to date for the emptied list. It is told
        // not to announce, as the selection change is announced once at the end for both branches.
        runFilterPass(false);
    } else {
        m_model->reload([&] { m_model->list().clear(); });
        m_tableView->reloadData();
    }
    m_quiet = wasQuiet;
    notifySelectionChanged();
    notifyContentChange();
}

void DQLibraryViewController::selectAndReveal(int row)
{
    selectRows({row});
    m_tableView->scrollTo(m_model->index(row, 0));
}

void DQLibraryViewController::frSelectionDidChange(const platform::Notification& note)
{
    ZORAudioFilePtr file = note.objectAs<ZORAudioFile>();
    // The notification carries either a file or a find result, and a find result supplies the file
    // it belongs to. With neither, file stays null and the selection is left alone.
    if (const DQFRResultItemPtr hit = note.objectAs<DQFRResultItem>())
        file = hit->audio();
    if (!file || !m_tableView)
        return;
    const DQLibraryList::FileList& shown = filteredItems();
    // Files are compared by path, so a different object for the same file on disk still finds its
    // row.
    const auto found = std::find_if(shown.cbegin(), shown.cend(), [&](const ZORAudioFilePtr& item) {
        return item->filePath() == file->filePath();
    });
    if (found == shown.cend())
        return;
    const int row = int(found - shown.cbegin());
    // If the row is already the only one selected, nothing is done, which spares a scroll and a
    // repeated announcement to the delegate.
    if (selectedRows() != QList<int>{row})
        selectAndReveal(row);
}

void DQLibraryViewController::selectPrevFile()
{
    stepSelection(-1);
}

void DQLibraryViewController::selectNextFile()
{
    stepSelection(1);
}

void DQLibraryViewController::stepSelection(int step)
{
    view();
    const QList<int> rows = selectedRows();
    const int count = m_model->rowCount();
    // An empty list must leave here, since count is the divisor below.
    if (count == 0 || rows.isEmpty())
        return;
    const int current = m_tableView->selectionModel()->currentIndex().row();
    // The step starts from the current row if it is selected, otherwise from the lowest selected
    // row in the table.
    const int from = rows.contains(current) ? current : rows.last();
    // Adding count keeps the left side from going negative, so the step wraps at both ends: with 5
    // rows, back from row 0 gives (0 - 1 + 5) % 5 = 4, and forward from row 4 gives 10 % 5 = 0.
    selectAndReveal((from + step + count) % count);
}

ZORAudioFilePtr DQLibraryViewController::nextItem(const ZORAudioFilePtr& file)
{
    view();
    // Without a selection the answer is null, even when a file is given and the list could name
    // the one after it.
    if (!file || filteredItems().isEmpty() || selectedRuns().isEmpty())
        return nullptr;
    return m_model->list().nextItem(*file);
}

void DQLibraryViewController::notifySelectionChanged()
{
    // This compares the remembered selection with the new one and runs before the delegate is
    // told, so the pictures of files left behind are dropped before the delegate turns to the new
    // file.
    releaseDeselectedPictures();
    const ZORAudioFilePtr file = selectedItem();
    // A selected file that is no longer on disk has its dirty state worked out again before the
    // delegate sees it.
    if (file && !QFileInfo::exists(file->filePath()))
        file->refreshIsDirty();
    // The segments that act on the selection follow it, or they would stay off after a
    // load until the next change of the list.
    updateSegmentStates();
    if (m_delegate)
        m_delegate->libraryDidSelectObj(this, file);
    if (platform::PreviewPanel::sharedPreviewPanelExists() && platform::PreviewPanel::sharedPreviewPanel()->isVisible())
        platform::PreviewPanel::sharedPreviewPanel()->reload();
}

void DQLibraryViewController::prepareSortKeys()
{
    m_model->list().rescanSortKeys();
    // The count runs over the user columns only, so 0 stands for logical column 2. Starting a
    // timer that is already running just restarts it, so repeated calls leave one pass under way,
    // not several.
    m_sortKeysColumn = 0;
    m_sortKeysTimer->start();
}

void DQLibraryViewController::prepareSearchTexts()
{
    m_preparedUpTo = 0;
    m_prepareTimer->start();
}

void DQLibraryViewController::releaseDeselectedPictures()
{
    const QList<ZORAudioFilePtr> selected = selectedItems();
    // The files selected before are looked for in the new selection: each on its own while
    // they are few (a click, then Select All), through a set of it when they are many.
    constexpr qsizetype LookedForOneByOne = 16;
    // The size of the old selection decides: up to 16 files cost at most 16 scans of the new
    // selection and no set, while from 17 on one set is built and each file needs a single lookup.
    const bool few = m_selectedFiles.size() <= LookedForOneByOne;
    QSet<const ZORAudioFile*> still;
    if (!few) {
        still.reserve(selected.size());
        for (const ZORAudioFilePtr& file : selected)
            still.insert(file.get());
    }
    const auto isStillSelected = [&](const ZORAudioFile* file) {
        if (!few)
            return still.contains(file);
        return std::any_of(selected.cbegin(), selected.cend(),
                           [file](const ZORAudioFilePtr& chosen) { return chosen.get() == file; });
    };
    for (const std::weak_ptr<ZORAudioFile>& held : std::as_const(m_selectedFiles)) {
        // The files are remembered weakly, so this record does not keep a removed file alive. For
        // one that is gone lock() gives null and there is no picture left to drop.
        const ZORAudioFilePtr file = held.lock();
        if (file && !isStillSelected(file.get()))
            file->dropAlbumImgData();
    }
    // The record is replaced only after the loop, which still needs the old selection.
    m_selectedFiles = QList<std::weak_ptr<ZORAudioFile>>(selected.cbegin(), selected.cend());
}

void DQLibraryViewController::notifyContentChange()
{
    // Before the delegate hears of it, so the window has the last word on its controls.
    updateSegmentStates();
    if (m_delegate)
        m_delegate->libraryContentDidChanged(this);
    m_tableView->refreshState(false);
}

void DQLibraryViewController::updateSegmentStates()
{
    // viewDidLoad() reaches this method through notifyContentChange() before it calls
    // buildBottomArea(), so the control may not exist yet.
    if (!m_segmentCtl)
        return;
    const bool selected = selectedItem() != nullptr;
    for (int segment : {RemoveSegment, RevealSegment, PreviewSegment, InfoSegment, ExportSegment}) {
        // The control may have fewer segments than the enumeration names, so each index is checked
        // before its button is asked for.
        if (segment < m_segmentCtl->segmentCount())
            m_segmentCtl->segmentButton(segment)->setEnabled(selected);
    }
    // Clearing acts on the list and not on the selection, so this segment follows the row count
    // instead.
    if (m_segmentCtl->segmentCount() > ClearSegment)
        m_segmentCtl->segmentButton(ClearSegment)->setEnabled(m_model->rowCount() > 0);
}

void DQLibraryViewController::audioStatusChanged()
{
    // A burst of changes gives one reload, after the last of them; the timer is started once
    // for a burst, as the files of a bulk edit come many thousands at a time.
    m_sinceStatusChange.start();
    if (!m_reloadTimer->isActive())
        m_reloadTimer->start();
}

QStringList DQLibraryViewController::getColumnsFromUserdefaults()
{
    return DQLibraryColumns::getColumnsFromUserdefaults();
}

bool DQLibraryViewController::isDefaultTagColums()
{
    return DQLibraryColumns::isDefaultTagColums();
}

bool DQLibraryViewController::isOldVersion(const QVariantList& columns)
{
    return DQLibraryColumns::isOldVersion(columns);
}

qint64 DQLibraryViewController::clickedColumnIndex()
{
    return g_clickedColumnIndex;
}

void DQLibraryViewController::setUpTableColumns()
{
    view();
    QStringList columns;
    for (const QString& identifier : DQLibraryColumns::getColumnsFromUserdefaults()) {
        // A stored identifier without an entry in the column map is left out of the table, but the
        // stored set itself is not changed here.
        if (DQLibraryUtils::getColumnMap().contains(identifier))
            columns.append(identifier);
    }
    // Moving and resizing sections below emits the same signals as the user's own drags. While
    // this flag is set, columnDidResize() and didDragTableColumn() ignore them; otherwise a
    // half-built header would overwrite the stored widths and order.
    m_buildingColumns = true;
    const QList<RowRun> runs = selectedRuns();
    const bool wasQuiet = std::exchange(m_quiet, true);
    m_model->setUserColumns(columns);
    selectRuns(runs, runs.isEmpty() ? -1 : runs.last().second);
    m_quiet = wasQuiet;
    QHeaderView* header = m_tableView->horizontalHeader();
    header->setMinimumSectionSize(DQLibraryColumns::kMinWidth);
    header->setMaximumSectionSize(DQLibraryColumns::kMaxWidth);
    // A rebuilt table shows its columns in their stored order.
    for (int logical = 0; logical < m_model->columnCount(); ++logical) {
        // Working from the left, each move settles one position and leaves the earlier ones alone.
        // If the header shows 2, 0, 1, moving column 0 to the front gives 0, 2, 1, and moving
        // column 1 to the second place gives 0, 1, 2.
        const int visual = header->visualIndex(logical);
        if (visual != logical)
            header->moveSection(visual, logical);
    }
    header->resizeSection(0, 24);
    header->resizeSection(1, 40);
    for (int i = 0; i < columns.size(); ++i)
        header->resizeSection(kFixedColumns + i, DQLibraryColumns::widthForColumn(columns[i]));
    m_buildingColumns = false;
}

void DQLibraryViewController::columsDidChanged()
{
    setUpTableColumns();
}

QStringList DQLibraryViewController::tableColumnIdentifiers() const
{
    // Read through the header from left to right, because dragging a column changes only its
    // visual place and leaves the model's order as it was.
    QStringList identifiers;
    const QHeaderView* header = m_tableView->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual)
        identifiers.append(m_model->columnIdentifiers().value(header->logicalIndex(visual)));
    return identifiers;
}

int DQLibraryViewController::logicalColumnAt(qint64 visualIndex) const
{
    const QHeaderView* header = m_tableView->horizontalHeader();
    // An index outside the header, such as the -1 that means no column was clicked, gives -1, and
    // the callers then do nothing.
    if (visualIndex < 0 || visualIndex >= header->count())
        return -1;
    return header->logicalIndex(static_cast<int>(visualIndex));
}

QMenu* DQLibraryViewController::menuForTableHeaderViewColumnIndex(MyTableHeaderView* headerView, int columnIndex)
{
    // The clicked column is kept by its visible place, while the header reports a logical index. A
    // negative index has no visible place and is kept as it is, which leaves the commands for a
    // single column disabled.
    g_clickedColumnIndex = columnIndex >= 0 ? headerView->visualIndex(columnIndex) : columnIndex;
    return columnMenu();
}

void DQLibraryViewController::sortBtnDown(QWidget* sender)
{
    view();
    g_clickedColumnIndex = m_model->columnCount() - 1;
    m_columnMenu->popup(sender ? sender->mapToGlobal(QPoint(0, sender->height())) : QCursor::pos());
}

// Enabled states and check marks are worked out each time the menu opens, from the stored columns
// and the clicked index, so that index has to be set before the menu is shown.
void DQLibraryViewController::menuWillOpen()
{
    const QStringList columns = DQLibraryColumns::getColumnsFromUserdefaults();
    const bool hasRows = m_model->rowCount() > 0;
    for (QAction* item : m_columnMenu->actions()) {
        if (item->isSeparator())
            continue;
        switch (item->data().toInt()) {
        case AutoSizeColumnTag:
            // Both fixed columns and a click outside the columns are excluded by one test, as 0, 1
            // and -1 all lie below kFixedColumns.
            item->setEnabled(g_clickedColumnIndex >= kFixedColumns && hasRows);
            break;
        case AutoSizeAllColumnsTag:
            item->setEnabled(hasRows);
            break;
        case HideColumnTag:
            item->setEnabled(g_clickedColumnIndex >= kFixedColumns);
            break;
        case ColumnItemTag:
            item->setChecked(columns.contains(item->property("identifier").toString()));
            break;
        default:
            break;
        }
    }
}

void DQLibraryViewController::autoSizeVisualColumn(int visualIndex)
{
    const int logical = logicalColumnAt(visualIndex);
    if (logical < 0)
        return;
    // The widest cell of the column, each measured with no width limit.
    QStyleOptionViewItem option;
    option.initFrom(m_tableView);
    option.font = m_tableView->font();
    int width = 0;
    for (int row = 0; row < m_model->rowCount(); ++row)
        width = std::max(width, m_tableView->itemDelegate()->sizeHint(option, m_model->index(row, logical)).width());
    // Without rows the width is 0, and the minimum applies. The resize makes the header emit
    // sectionResized, so columnDidResize() stores the new width and nothing more is needed here.
    m_tableView->horizontalHeader()->resizeSection(logical, std::max(width, DQLibraryColumns::kMinWidth));
}

void DQLibraryViewController::autoSizeColumn()
{
    autoSizeVisualColumn(static_cast<int>(g_clickedColumnIndex));
}

void DQLibraryViewController::autoSizeAllColumns()
{
    for (int visual = kFixedColumns; visual < m_model->columnCount(); ++visual)
        autoSizeVisualColumn(visual);
}

void DQLibraryViewController::columnItemClicked(QAction* item)
{
    const QString identifier = item->property("identifier").toString();
    const QStringList columns = DQLibraryColumns::getColumnsFromUserdefaults();
    // The stored set decides between hiding and showing, not the item's check mark: Qt has already
    // toggled that by the time triggered arrives.
    if (columns.contains(identifier)) {
        hideColumnWithIdentifier(identifier);
        return;
    }
    // The table is rebuilt only when the new set was accepted; otherwise the header stays as it
    // is.
    if (DQLibraryColumns::resetTableColumnsWithNewCols(
            DQLibraryColumns::columnsByInserting(columns, identifier, g_clickedColumnIndex)))
        setUpTableColumns();
}

void DQLibraryViewController::hideColumn()
{
    const int logical = logicalColumnAt(g_clickedColumnIndex);
    if (logical >= 0)
        hideColumnWithIdentifier(m_model->columnIdentifiers().value(logical));
}

void DQLibraryViewController::hideColumnWithIdentifier(const QString& identifier)
{
    QStringList columns = DQLibraryColumns::getColumnsFromUserdefaults();
    columns.removeAll(identifier);
    if (DQLibraryColumns::resetTableColumnsWithNewCols(columns))
        setUpTableColumns();
}

void DQLibraryViewController::sortDescriptorsDidChange(int logicalIndex, Qt::SortOrder order)
{
    const QString key = m_model->columnIdentifiers().value(logicalIndex);
    // A click on the Status or Number header leaves the order of the rows and the remembered sort
    // keys alone.
    if (logicalIndex < kFixedColumns || key.isEmpty())
        return;
    // Removing the key before it is put in front keeps one descriptor for each column, with the
    // newest leading. Sorting by album and then by artist gives artist, album; a second click on
    // artist only changes its direction.
    m_sortDescriptors.removeIf([&key](const DQSortDescriptor& d) { return d.key == key; });
    m_sortDescriptors.prepend({key, order == Qt::AscendingOrder});
    // The sort keys are already recorded at this point, so a choice made on an empty list is kept
    // for the next sort.
    if (filteredItems().isEmpty())
        return;
    const ZORAudioFilePtr selected = selectedItem();
    const QList<int> rowsBefore = selectedRows();
    const bool wasQuiet = std::exchange(m_quiet, true);
    m_model->reload([&] { m_model->list().sort(m_sortDescriptors); });
    // Sorting moves the files about, so the remembered file is looked up again instead of its old
    // row being reused. It gives -1 if there was no selection, and the selection is then cleared.
    const qsizetype row = selected ? m_model->list().indexOfShown(*selected) : -1;
    selectRows(row >= 0 ? QList<int>{static_cast<int>(row)} : QList<int>{});
    m_quiet = wasQuiet;
    m_tableView->reloadData();
    if (row >= 0)
        m_tableView->scrollTo(m_model->index(static_cast<int>(row), 0));
    // Only the remembered file stays selected: the panels must edit what the list shows.
    if (selectedRows() != rowsBefore)
        notifySelectionChanged();
}

void DQLibraryViewController::columnDidResize()
{
    if (m_buildingColumns)
        return;
    QMap<QString, double> widths;
    const QHeaderView* header = m_tableView->horizontalHeader();
    // One resize stores the widths of all columns, keyed by identifier, so they still fit after
    // the columns are reordered.
    for (int logical = 0; logical < m_model->columnCount(); ++logical)
        widths.insert(m_model->columnIdentifiers()[logical], header->sectionSize(logical));
    DQLibraryColumns::storeWidths(widths);
}

void DQLibraryViewController::didDragTableColumn()
{
    if (m_buildingColumns)
        return;
    qCDebug(DQLog) << "did drag";
    QStringList columns;
    for (const QString& identifier : tableColumnIdentifiers()) {
        // The two fixed columns are never part of the stored set, wherever the header shows them,
        // and an identifier is stored only once.
        if (identifier.isEmpty() || identifier == DQLibraryStatusColumn || identifier == DQLibraryNumberColumn
            || columns.contains(identifier))
            continue;
        columns.append(identifier);
    }
    // Only the stored order changes here. The header already shows the dragged order, and the
    // model takes it over when setUpTableColumns() next runs.
    if (DQLibraryColumns::resetTableColumnsWithNewCols(columns))
        platform::UserDefaults::standard().synchronize();
}

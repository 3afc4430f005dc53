/*
 * Runs a tag panel: a list of field descriptors becomes a scrolling grid of edit cells that read
 * and write through the panel's transformer. The first view() call builds the widgets, then
 * viewDidLoad() fills the descriptors, registers the cell classes and loads the grid, which calls
 * back here for count, cells and sizes. Apply-to-all ticks live in the descriptors, not in the
 * cells, so they outlast a reload; the dirty state works the other way and is read from the cells'
 * restore buttons. Subclasses supply the transformer, the descriptors and the tag group.
 */
#include "Editor/DQBaseTabItemViewCtl.h"

#include "Editor/DQCollectionTextViewEditItem.h"
#include "Editor/DQCollectionViewCheckboxEditItem.h"
#include "Editor/DQCollectionViewComboxEditItem.h"
#include "Editor/DQCollectionViewDiscEditItem.h"
#include "Editor/DQCollectionViewPopBtnEditItem.h"
#include "Editor/DQCollectionViewSectionItem.h"
#include "Editor/DQCollectionViewTextFiledEditItem.h"
#include "Editor/DQCollectionViewTitleEditItem.h"
#include "Editor/DQCollectionViewTrackEditItem.h"
#include "Editor/DQEditorGroupHelper.h"
#include "Editor/DQTVMediaTypeEditItem.h"
#include "Editor/DQTVRatingEditItem.h"
#include "Editor/DQiTunesAccountTypeEditViewItem.h"
#include "Editor/DQiTunesContentRatingEditViewItem.h"
#include "Editor/DQiTunesCountryEditViewItem.h"
#include "app/controls/DQMyGridCollectionView.h"
#include "app/controls/DQSaveAllTip.h"
#include "app/controls/DQWheelGuard.h"
#include "app/core/DQAppNotifications.h"
#include "platform/core/Dispatch.h"
#include "platform/core/NotificationCenter.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QEvent>
#include <QItemSelectionModel>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A row's cells leave this much of the grid's width free.
constexpr double kRowInset = 40;

// Ties an identifier to a factory for one cell class. The text must equal what a descriptor's
// identifier() gives, since collectionViewItemForObjectAtIndex() asks the grid for cells by that
// name.
template <class Cell>
void registerCell(DQMyGridCollectionView* grid, const char* identifier)
{
    grid->registerClass([] { return new Cell; }, QLatin1String(identifier));
}

} // namespace

DQBaseTabItemViewCtl::DQBaseTabItemViewCtl(QObject* parent)
    : QObject(parent)
{
    // The handler goes through the virtual refreshViewCtl(), so a panel's own override answers the
    // notification too.
    platform::NotificationCenter::defaultCenter().addObserver(
        DQTagsEditorViewCtlRefreshViewNotification, nullptr, [this](const platform::Notification&) { refreshViewCtl(); },
        this);
}

DQBaseTabItemViewCtl::~DQBaseTabItemViewCtl()
{
    // m_view is a QPointer: if a parent widget has already destroyed the view it reads null here,
    // and the delete does nothing instead of freeing it twice.
    delete m_view;
}

QWidget* DQBaseTabItemViewCtl::view()
{
    if (!m_view) {
        // m_view is set before viewDidLoad() runs, so an override that calls view() from there
        // gets this widget instead of starting a second build.
        m_view = buildView();
        viewDidLoad();
        // The panel's own controls; the grid's cells guard theirs as they are made.
        DQWheelGuard::guardValueControls(m_view);
    }
    return m_view;
}

QWidget* DQBaseTabItemViewCtl::buildView()
{
    auto* view = new QWidget;
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scrollArea = new QScrollArea;
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_myCollectionView = new DQMyGridCollectionView;
    m_scrollArea->setWidget(m_myCollectionView);
    // The filter sits on the viewport because its width is what the cells have to share; it also
    // changes when the vertical scroll bar comes or goes.
    m_scrollArea->viewport()->installEventFilter(this);
    layout->addWidget(m_scrollArea);
    return view;
}

void DQBaseTabItemViewCtl::viewDidLoad()
{
    // The descriptors must exist before reloadData() below, which asks for their count. This also
    // runs for a panel whose own buildView() makes no grid; such a panel stops at the check that
    // follows.
    buildDataSource();
    DQMyGridCollectionView* grid = m_myCollectionView;
    if (!grid)
        return;
    registerCell<DQCollectionViewTextFiledEditItem>(grid, "DQCollectionViewTextFiledEditItem");
    registerCell<DQCollectionViewCheckboxEditItem>(grid, "DQCollectionViewCheckboxEditItem");
    registerCell<DQCollectionViewComboxEditItem>(grid, "DQCollectionViewComboxEditItem");
    registerCell<DQCollectionViewPopBtnEditItem>(grid, "DQCollectionViewPopBtnEditItem");
    registerCell<DQCollectionViewTrackEditItem>(grid, "DQCollectionViewTrackEditItem");
    registerCell<DQCollectionViewDiscEditItem>(grid, "DQCollectionViewDiscEditItem");
    registerCell<DQCollectionViewTitleEditItem>(grid, "DQCollectionViewTitleEditItem");
    registerCell<DQCollectionViewSectionItem>(grid, "DQCollectionViewSectionItem");
    registerCell<DQTVMediaTypeEditItem>(grid, "DQTVMediaTypeEditItem");
    registerCell<DQTVRatingEditItem>(grid, "DQTVRatingEditItem");
    registerCell<DQiTunesCountryEditViewItem>(grid, "DQiTunesCountryEditViewItem");
    registerCell<DQCollectionTextViewEditItem>(grid, "DQCollectionTextViewEditItem");
    registerCell<DQiTunesAccountTypeEditViewItem>(grid, "DQiTunesAccountTypeEditViewItem");
    registerCell<DQiTunesContentRatingEditViewItem>(grid, "DQiTunesContentRatingEditViewItem");
    grid->setDataSource(this);
    grid->reloadData();
}

bool DQBaseTabItemViewCtl::eventFilter(QObject* watched, QEvent* event)
{
    // The resize is only observed: the base call's result lets the event go on to the viewport
    // itself.
    if (m_scrollArea && watched == m_scrollArea->viewport() && event->type() == QEvent::Resize)
        viewDidLayout();
    return QObject::eventFilter(watched, event);
}

void DQBaseTabItemViewCtl::viewDidLayout()
{
    if (m_myCollectionView)
        m_myCollectionView->invalidateLayout();
}

void DQBaseTabItemViewCtl::reloadGrid()
{
    if (m_myCollectionView)
        m_myCollectionView->reloadData();
}

void DQBaseTabItemViewCtl::buildDataSource()
{
}

ZORAudioFilePtr DQBaseTabItemViewCtl::audioFile() const
{
    // The first selected file stands for the selection; null when nothing is selected.
    return m_audioFiles.isEmpty() ? nullptr : m_audioFiles.first();
}

void DQBaseTabItemViewCtl::refreshViewCtl()
{
    // Feeds the current files through the virtual flushWithAudioItems() again, so a panel needs a
    // single path for new files and for a refresh.
    flushWithAudioItems(m_audioFiles);
}

void DQBaseTabItemViewCtl::serializeToAudioItem()
{
    Q_ASSERT(platform::Dispatch::isMainThread());
}

std::optional<QList<QVariantMap>> DQBaseTabItemViewCtl::getApplyAllItems() const
{
    return std::nullopt;
}

void DQBaseTabItemViewCtl::saveAllChkDown(QAbstractButton* sender)
{
    // Clearing a box brings up no tip, only ticking one does.
    if (sender && sender->isChecked())
        DQSaveAllTip::promptForSaveAllCheckboxClick();
}

void DQBaseTabItemViewCtl::switchAllApplyToAllCheckboxState(qint64 state)
{
    DQBaseTagsTransformer* tags = transformer();
    // Only a value the selection holds is armed: a blank would reach the other files only from
    // a box the user ticked.
    const auto shared = [&](const DQTagEditorItem& item) {
        // getter() gives none when the files differ, and value_or() turns that into a blank, so
        // differing files and an empty shared value both fail this test.
        return !m_audioFiles.isEmpty() && tags && !tags->getter(item.tagKey()).value_or(QString()).isEmpty();
    };
    bool changed = false;
    for (const DQTagEditorItemPtr& item : m_editorItems) {
        // State 1 adds ticks and takes none away. With a ticked blank field, an unticked shared
        // "Rock" and an unticked field whose files differ, the results are true, true and false,
        // and the second alone sets changed. For any other state the result is false.
        const bool checked = state == 1 && (item->applyAllChecked() || shared(*item));
        changed = changed || checked != item->applyAllChecked();
        item->setApplyAllChecked(checked);
    }
    // Every cell reads its field over all selected files: no reload where nothing changed.
    if (changed)
        reloadGrid();
}

void DQBaseTabItemViewCtl::unCheckAllButtons()
{
    for (const DQTagEditorItemPtr& item : m_editorItems)
        item->setApplyAllChecked(false);
    // Reloads even when no box was ticked, because the cells must read the values of the new
    // files.
    reloadGrid();
}

void DQBaseTabItemViewCtl::flushWithAudioItems(const QList<ZORAudioFilePtr>& files)
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    m_audioFiles = files;
}

QStringList DQBaseTabItemViewCtl::contentTagKeys() const
{
    // A group the helper knows no keys for gives an empty list, so containTagKey() answers false
    // for it.
    return DQEditorGroupHelper::sharedHelper().getContentTagKeys(tagGroupType()).value_or(QStringList());
}

bool DQBaseTabItemViewCtl::containTagKey(const QString& key) const
{
    return contentTagKeys().contains(key);
}

QList<DQCollectionViewBaseItem*> DQBaseTabItemViewCtl::cells() const
{
    QList<DQCollectionViewBaseItem*> list;
    if (!m_myCollectionView)
        return list;
    // Covers the cells the grid reports as visible; those not derived from
    // DQCollectionViewBaseItem are skipped.
    for (DQMyGridCollectionViewItem* item : m_myCollectionView->visibleItems()) {
        if (auto* cell = qobject_cast<DQCollectionViewBaseItem*>(item))
            list.append(cell);
    }
    return list;
}

void DQBaseTabItemViewCtl::keepCellsWhole()
{
    int widest = 0;
    for (const DQCollectionViewBaseItem* cell : cells())
        widest = std::max(widest, cell->wholeWidth());
    // With no cells to measure, the present minimum width stays. A width above 0 also proves that
    // the base buildView() made the grid, and with it m_scrollArea, which is used next.
    if (!m_view || widest == 0)
        return;
    const int scrollBar = m_scrollArea->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_scrollArea);
    // The inset is what collectionViewSizeForItemAtIndex() takes off a full row. A widest cell of
    // 200 and a scroll bar of 16 give 200 + 40 + 16 = 256.
    m_view->setMinimumWidth(widest + int(kRowInset) + scrollBar);
}

bool DQBaseTabItemViewCtl::groupIsDirty() const
{
    const QList<DQCollectionViewBaseItem*> made = cells();
    // isHidden() tells whether the button itself was hidden, whatever its parents do, so a panel
    // that is not on screen still reports its changes. Cells without a restore button are passed
    // over.
    return std::any_of(made.begin(), made.end(),
                       [](DQCollectionViewBaseItem* cell) { return cell->btnRestore() && !cell->btnRestore()->isHidden(); });
}

bool DQBaseTabItemViewCtl::isTrackNumAutoIncrease() const
{
    for (DQCollectionViewBaseItem* cell : cells()) {
        // The first track cell found decides.
        if (auto* track = qobject_cast<DQCollectionViewTrackEditItem*>(cell))
            return track->asksForAutoNumbering();
    }
    return false;
}

std::optional<QVariantMap> DQBaseTabItemViewCtl::recordForItem(const DQTagEditorItem& item) const
{
    if (item.tagKey() == DQTagEditorSectionKey)
        return std::nullopt;
    // A missing transformer, files that differ and an empty value all end as "" in the record. A
    // shared title "Blue" gives the key "title" with the string "Blue".
    const std::optional<QString> value = transformer() ? transformer()->getter(item.tagKey()) : QString();
    return QVariantMap{{DQApplyAllMapKey, item.tagKey()}, {DQApplyAllStringKey, value.value_or(QString())}};
}

QList<QVariantMap> DQBaseTabItemViewCtl::applyAllRecords() const
{
    QList<QVariantMap> records;
    for (const DQTagEditorItemPtr& item : m_editorItems) {
        if (!item->applyAllChecked())
            continue;
        // recordForItem() is virtual and may give none, so a ticked descriptor does not always add
        // a record.
        if (std::optional<QVariantMap> record = recordForItem(*item))
            records.append(*record);
    }
    return records;
}

qsizetype DQBaseTabItemViewCtl::numberOfItemsInCollectionView(DQMyGridCollectionView*)
{
    return m_editorItems.size();
}

DQMyGridCollectionViewItem* DQBaseTabItemViewCtl::collectionViewItemForObjectAtIndex(DQMyGridCollectionView* grid,
                                                                                    qsizetype index)
{
    // The index must lie below the count given above; at() does not accept one out of range.
    const DQTagEditorItemPtr& item = m_editorItems.at(index);
    auto* cell = qobject_cast<DQCollectionViewBaseItem*>(grid->makeItemWithIdentifier(item->identifier(), index));
    if (!cell)
        return nullptr;
    // The transformer has to be set before setObject(), which reads the field's value and dirty
    // state through it.
    cell->setTransformer(transformer());
    cell->setObject(item);
    return cell;
}

QSizeF DQBaseTabItemViewCtl::collectionViewSizeForItemAtIndex(DQMyGridCollectionView* grid, qsizetype index)
{
    const double width = grid ? grid->width() : 0;
    const QString& key = m_editorItems.at(index)->tagKey();
    if (key == QLatin1String("title"))
        return {width - kRowInset, 40};
    if (key == DQTagEditorSectionKey)
        return {width - kRowInset, 20};
    // Two fields a row while each keeps room for its whole caption and its boxes; one otherwise.
    constexpr double kNarrowestField = 220;
    // The switch comes at a width of 490. At 500 a field gets (500 - 50) / 2 = 225 and two fit in
    // a row; at 480 that would be 215, below 220, so the field takes 480 - 40 = 440.
    const double half = (width - 50) / 2 >= kNarrowestField ? (width - 50) / 2 : width - kRowInset;
    if (key == QLatin1String("descStr") || key == QLatin1String("tvLongDesc") || key == QLatin1String("tvSeriesDesc"))
        return {half, 60};
    return {half, 40};
}

QList<qsizetype> DQBaseTabItemViewCtl::selectedRowsOf(const QAbstractItemView* view)
{
    QList<qsizetype> rows;
    if (!view || !view->selectionModel())
        return rows;
    for (const QModelIndex& index : view->selectionModel()->selectedRows())
        rows.append(index.row());
    // The selection model promises no row order, so the ascending order is made here.
    std::sort(rows.begin(), rows.end());
    return rows;
}

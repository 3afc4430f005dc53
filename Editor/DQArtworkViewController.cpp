/*
 * Shows the selected files' artwork as a grid and turns clicks, keys and drops into calls on
 * m_transFormer, which reads and changes the files. After a change reloadDataSource() fetches the
 * transformer's answer again, keeps it in m_dataSource and hands it to the model, so that grid
 * rows and cellForRow() go by the same list. The transformer reports artwork changes through
 * artworkDirtyStatusChanged(), which shows or hides the Restore button, and groupIsDirty() answers
 * from that button. The widgets are null until buildView() has run, so entry points that can come
 * earlier check isViewLoaded() or call view() first.
 */
#include "Editor/DQArtworkViewController.h"

#include "DQUIKit/DQPrompter.h"
#include "DQUIKit/DQSegmentedControl.h"
#include "Editor/DQArtworkCollectionViewImageItem.h"
#include "Editor/DQArtworkCollectionViewImagesItem.h"
#include "Editor/DQArtworkGridItemDelegate.h"
#include "Editor/DQArtworkPictureFiles.h"
#include "Editor/DQEditorNotifications.h"
#include "app/controls/DQElidingLabel.h"
#include "platform/core/DQLocalizedString.h"
#include "platform/core/Dispatch.h"
#include "platform/core/NotificationCenter.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QSlider>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QString AlbumImgKey = QStringLiteral("AlbumImg");
// The cell at a slider value of 100. The slider's ends give 35 x 45 at 50 and 210 x 270 at 300.
const QSize BaseCellSize(70, 90);
constexpr int ZoomPercent = 100;

} // namespace

DQArtworkViewController::DQArtworkViewController(QObject* parent)
    : DQBaseTabItemViewCtl(parent)
{
    m_transFormer.setDataSource(this);
    m_transFormer.setDelegate(this);
    // The handler looks at nothing in the notification: any cover type change posted makes the
    // grid reload, provided that the view exists.
    platform::NotificationCenter::defaultCenter().addObserver(
        DQAudioArtworkCoverTypeChangedNotification, nullptr, [this](const platform::Notification&) { coverTypeChanged(); },
        this);
}

DQArtworkViewController::~DQArtworkViewController() = default;

QWidget* DQArtworkViewController::buildView()
{
    auto* view = new QWidget;
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    m_collectionView = new DQMyCollectionView;
    m_model = new DQArtworkGridModel(m_collectionView);
    m_delegate = new DQArtworkGridItemDelegate(m_collectionView);
    m_collectionView->setModel(m_model);
    m_collectionView->setItemDelegate(m_delegate);
    m_collectionView->setSpacing(6);
    // The grid scrolls; it must not hold the window's dividers apart.
    m_collectionView->setMinimumHeight(40);
    layout->addWidget(m_collectionView, 1);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(6, 0, 6, 4);
    m_segmentCtl = new DQSegmentedControl;
    m_segmentCtl->setSegmentCount(2);
    for (int segment = 0; segment < 2; ++segment) {
        // The segments work as push buttons, so neither may stay checked after a click.
        m_segmentCtl->segmentButton(segment)->setCheckable(false);
        m_segmentCtl->segmentButton(segment)->setText(segment == 0 ? QStringLiteral("+") : QStringLiteral("\u2212"));
    }
    m_lblTips = new DQElidingLabel;
    m_zoomSlider = new QSlider(Qt::Horizontal);
    m_zoomSlider->setRange(50, 300);
    m_zoomSlider->setValue(ZoomPercent);
    // Squeezed to its handle, the slider looks like a second check box before "Apply to all".
    m_zoomSlider->setFixedWidth(80);
    m_chkApplyAll = new QCheckBox(DQLocalizedString(QStringLiteral("Apply to all")));
    m_btnRestore = new QToolButton;
    m_btnRestore->setText(DQLocalizedString(QStringLiteral("Restore")));
    bar->addWidget(m_segmentCtl);
    bar->addWidget(m_lblTips, 1);
    bar->addWidget(m_zoomSlider);
    bar->addWidget(m_chkApplyAll);
    bar->addWidget(m_btnRestore);
    layout->addLayout(bar);
    return view;
}

void DQArtworkViewController::viewDidLoad()
{
    DQBaseTabItemViewCtl::viewDidLoad();
    // The explicit hide() keeps the button out of sight when its parent is shown. It also sets the
    // starting state that refreshBtnRestoreStatus() compares with.
    m_btnRestore->hide();
    m_collectionView->setActionDelegate(this);
    m_model->setDropTarget(this);
    m_delegate->setCellSize(cellSize());
    connect(m_segmentCtl, &DQSegmentedControl::segmentSelected, this, &DQArtworkViewController::bottomSegmentDown);
    connect(m_zoomSlider, &QSlider::valueChanged, this, &DQArtworkViewController::zoomDown);
    connect(m_btnRestore, &QToolButton::clicked, this, &DQArtworkViewController::restoreClicked);
    // clicked comes from the user only. The setChecked() calls in this class do not emit it, so
    // they do not run saveAllChkDown().
    connect(m_chkApplyAll, &QCheckBox::clicked, this, [this] { saveAllChkDown(m_chkApplyAll); });
    // The selection model exists because buildView() has already set the model. Setting another
    // model later would bring a new selection model, and this connection would stay with the old
    // one.
    connect(m_collectionView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &DQArtworkViewController::refreshStatus);
    connect(m_collectionView, &QWidget::customContextMenuRequested, this, &DQArtworkViewController::showMenuAt);
    refreshStatus();
}

QWidget* DQArtworkViewController::collectionImgItemGetWindow() const
{
    return m_collectionView ? m_collectionView->window() : nullptr;
}

void DQArtworkViewController::flushWithAudioItems(const QList<ZORAudioFilePtr>& files)
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    // Called for its effect: the widgets used below are null until the view has been built.
    view();
    DQBaseTabItemViewCtl::flushWithAudioItems(files);
    // A tick made for the files shown before must not carry over to the new ones. Restore comes
    // through here as well, so it also clears the box.
    m_chkApplyAll->setChecked(false);
    reloadDataSource();
    m_collectionView->scrollToTop();
    refreshBtnRestoreStatus();
}

void DQArtworkViewController::reloadDataSource()
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    // This call must come first, because it sets the multiple mode that the next line and
    // refreshStatus() read. Outside that mode titleFor() gets -1, the same value getCoverArtType()
    // gives when there are no pictures.
    m_dataSource = m_transFormer.getAlbumImages();
    const qint64 coverType = m_transFormer.isMultpleMode() ? m_transFormer.getCoverArtType() : -1;
    m_model->setObjects(m_dataSource, DQArtworkCollectionViewImagesItem::titleFor(coverType));
    refreshStatus();
}

void DQArtworkViewController::coverTypeChanged()
{
    if (isViewLoaded())
        reloadWithSelections();
}

void DQArtworkViewController::reloadWithSelections()
{
    // The rows are noted before the reload renews the model's objects. Row numbers are kept rather
    // than items, because a cover type change puts a new item at the same position.
    const QList<qsizetype> rows = selectedRows();
    reloadDataSource();
    for (qsizetype row : rows) {
        // The new list can be shorter. If rows 0 and 2 were selected and the lists now differ,
        // only the placeholder's row 0 is left to select.
        if (row < m_model->rowCount())
            m_collectionView->selectionModel()->select(m_model->index(int(row)), QItemSelectionModel::Select);
    }
    refreshStatus();
}

QList<qsizetype> DQArtworkViewController::selectedRows() const
{
    return selectedRowsOf(m_collectionView);
}

void DQArtworkViewController::refreshStatus()
{
    if (!isViewLoaded())
        return;
    const bool multiple = m_transFormer.isMultpleMode();
    const qint64 count = m_transFormer.getTotalImgsCount();
    if (multiple)
        m_lblTips->setText(DQLocalizedString(QStringLiteral("<Multiple Artworks>")));
    else if (count == 0)
        m_lblTips->setText(DQLocalizedString(QStringLiteral("no_artwork")));
    else
        m_lblTips->setText(DQLocalizedPlural(QStringLiteral("n_artwork"), count));
    const bool hasFiles = !audioFiles().isEmpty();
    m_segmentCtl->setEnabled(hasFiles);
    // The remove button follows the selection, which is why selectionChanged is connected to this
    // function.
    m_segmentCtl->segmentButton(1)->setEnabled(!selectedRows().isEmpty());
    // Applying to all needs one list to hand out, which multiple mode does not have. The flag is
    // kept so that switchAllApplyToAllCheckboxState() tests the same condition.
    m_applyAllEnabled = hasFiles && !multiple;
    m_chkApplyAll->setEnabled(m_applyAllEnabled);
}

void DQArtworkViewController::refreshBtnRestoreStatus()
{
    if (!isViewLoaded())
        return;
    const bool show = m_transFormer.isDirtyWithKey(AlbumImgKey);
    // The notification below is posted only when the state really changes. isHidden() is the
    // button's own flag; isVisible() would also be false whenever a parent is not on screen, and
    // the comparison would then go wrong.
    if (show == !m_btnRestore->isHidden())
        return;
    m_btnRestore->setHidden(!show);
    platform::NotificationCenter::defaultCenter().post(DQEditorViewItemRestoreStatusChangedNotification, nullptr,
                                                       {{QStringLiteral("tagKey"), AlbumImgKey}});
}

bool DQArtworkViewController::groupIsDirty() const
{
    // Before the view is built there is no button, and the group counts as unchanged.
    return m_btnRestore && !m_btnRestore->isHidden();
}

std::optional<QList<QVariantMap>> DQArtworkViewController::getApplyAllItems() const
{
    const ZORAudioFilePtr file = audioFile();
    // With no view yet, an unticked box or no file, the answer is an empty list and not nullopt.
    if (!m_chkApplyAll || !m_chkApplyAll->isChecked() || !file)
        return QList<QVariantMap>();
    // The record carries the same item pointers as the file's list, not copies of the pictures. A
    // later cover type change does not alter them, since the transformer puts new items in place
    // of the old ones.
    return QList<QVariantMap>{
        {{DQApplyAllMapKey, AlbumImgKey}, {DQApplyAllStringKey, QVariant::fromValue(file->albumImgs())}}};
}

void DQArtworkViewController::switchAllApplyToAllCheckboxState(qint64 state)
{
    view();
    // A nonzero state that cannot be honoured leaves the box as it is; it does not clear it.
    if (state == 0)
        m_chkApplyAll->setChecked(false);
    else if (m_applyAllEnabled && m_transFormer.getTotalImgsCount() > 0)
        m_chkApplyAll->setChecked(true);
    refreshBtnRestoreStatus();
}

void DQArtworkViewController::addAlbumImgDown()
{
    // These extensions only limit what the dialog offers. picturesWithFiles() still judges each
    // chosen file by its contents.
    const QStringList extensions = {QStringLiteral("png"),  QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                    QStringLiteral("tiff"), QStringLiteral("ico"), QStringLiteral("icns")};
    // If the controller is destroyed before the answer arrives, the guarded pointer reads null and
    // the callback returns without touching it.
    QPointer<DQArtworkViewController> self(this);
    DQPrompter::current().chooseFiles(collectionImgItemGetWindow(), DQLocalizedString(QStringLiteral("TipAddCoverImg")),
                                      extensions, [self](const QStringList& paths) {
                                          if (!self || paths.isEmpty())
                                              return;
                                          QStringList refusals;
                                          const ZORAudioFile::AlbumImgList items =
                                              DQArtworkPictureFiles::picturesWithFiles(paths, &refusals);
                                          if (!items.isEmpty())
                                              self->m_transFormer.appendAlbumImgs(items);
                                          self->reloadDataSource();
                                          self->reportRefusals(refusals);
                                      });
}

void DQArtworkViewController::removeAlbumImgDown()
{
    const QList<qsizetype> rows = selectedRows();
    if (rows.isEmpty())
        return;
    // In multiple mode the only row is the placeholder. Removing it empties every selected file
    // that has pictures, although rows holds just 0.
    m_transFormer.removeObjectsAtIndexes(rows);
    reloadDataSource();
}

void DQArtworkViewController::bottomSegmentDown(int segment)
{
    if (segment == 0)
        addAlbumImgDown();
    else if (segment == 1)
        removeAlbumImgDown();
}

QSize DQArtworkViewController::cellSize() const
{
    // Without a slider the zoom is 1.0, so the size can be asked for before the view exists.
    const double zoom = m_zoomSlider ? m_zoomSlider->value() / double(ZoomPercent) : 1.0;
    return (QSizeF(BaseCellSize) * zoom).toSize();
}

void DQArtworkViewController::zoomDown()
{
    m_delegate->setCellSize(cellSize());
    // A new cell size does not reach the view by itself. This signal makes it lay the items out
    // again; the index is invalid because no single row is meant.
    emit m_delegate->sizeHintChanged(QModelIndex());
}

void DQArtworkViewController::restoreClicked()
{
    m_transFormer.restore(AlbumImgKey);
    // restore() does not call the delegate, so this flush is what reloads the grid and hides the
    // Restore button again.
    flushWithAudioItems(audioFiles());
}

void DQArtworkViewController::imageItemDeleteClicked(const ZORAudioAlbumImgItemPtr&)
{
    // The item passed in is ignored and the whole selection goes. A cell whose menu was opened
    // through showMenuAt() is selected by then, so its picture is included.
    removeAlbumImgDown();
}

void DQArtworkViewController::deleteKeyDown(QKeyEvent*)
{
    removeAlbumImgDown();
}

std::unique_ptr<DQBaseArtworkCollectionViewItem> DQArtworkViewController::cellForRow(qsizetype row)
{
    if (row < 0 || row >= m_dataSource.size())
        return nullptr;
    const DQArtworkObject& object = m_dataSource.at(row);
    if (const auto* multiple = std::get_if<DQArtworkMultipleItemPtr>(&object)) {
        auto cell = std::make_unique<DQArtworkCollectionViewImagesItem>(this);
        cell->setMultiImageItem(*multiple);
        return cell;
    }
    // The variant holds one of two types, so once the placeholder is ruled out std::get cannot
    // throw.
    auto cell = std::make_unique<DQArtworkCollectionViewImageItem>(this);
    cell->setAlbumImgItem(std::get<ZORAudioAlbumImgItemPtr>(object), row);
    return cell;
}

void DQArtworkViewController::showMenuAt(const QPoint& position)
{
    const QModelIndex index = m_collectionView->indexAt(position);
    if (!index.isValid())
        return;
    // A click on a cell that is already selected keeps the selection, so a menu action can still
    // reach all the selected pictures. A click elsewhere selects that cell alone.
    if (!m_collectionView->selectionModel()->isSelected(index))
        m_collectionView->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
    // popup() returns while the menu is still open, so the cell behind it must outlive this
    // function. It is kept until the next menu replaces it.
    m_menuCell = cellForRow(index.row());
    m_menuCell->menuForRightClickEvent()->popup(m_collectionView->viewport()->mapToGlobal(position));
}

Qt::DropAction DQArtworkViewController::gridValidateDrop(const QMimeData* data) const
{
    // The grid's own drag type is tested first. Reordering is a move and needs common positions,
    // while files from outside are copied in and also accepted in multiple mode. Whether they are
    // images is only found out at the drop.
    if (data->hasFormat(DQArtworkGridModel::DragType))
        return m_transFormer.isMultpleMode() ? Qt::IgnoreAction : Qt::MoveAction;
    return data->hasUrls() ? Qt::CopyAction : Qt::IgnoreAction;
}

bool DQArtworkViewController::gridAcceptDrop(const QMimeData* data, qsizetype index)
{
    if (data->hasFormat(DQArtworkGridModel::DragType)) {
        // gridDragStarted() sets the indexes and collectionViewDragEnded() clears them. Without
        // them there is nothing to move, and the drop is refused.
        if (!m_draggingIndexPaths || m_transFormer.isMultpleMode())
            return false;
        m_transFormer.moveItemAtIndexPaths(*m_draggingIndexPaths, index);
        reloadDataSource();
        return true;
    }
    if (!data->hasUrls())
        return false;
    QStringList paths;
    QStringList refusals;
    for (const QUrl& url : data->urls()) {
        // An address that is not a local file, such as a picture dragged out of a web page, gets
        // its own reason in the same list as the unreadable files.
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
        else
            refusals.append(DQLocalizedString(QStringLiteral("\"%1\" is not a file.")).arg(url.toDisplayString()));
    }
    const ZORAudioFile::AlbumImgList items = DQArtworkPictureFiles::picturesWithFiles(paths, &refusals);
    if (!items.isEmpty())
        m_transFormer.insertAlbumImgs(items, index);
    reloadDataSource();
    // The grid is reloaded first, so the pictures that were accepted are in place before the
    // warning about the others. The drop counts as handled even when every file was refused.
    reportRefusals(refusals);
    return true;
}

void DQArtworkViewController::reportRefusals(const QStringList& refusals)
{
    if (refusals.isEmpty())
        return;
    DQPrompter::current().runWarning(DQLocalizedString(QStringLiteral("Only image files can be added as artwork.")),
                                     refusals.join(u'\n'), {QStringLiteral("OK")});
}

// The library's actions around its table: drag and drop, the bottom segmented control, the
// preview panel, the keys, the bottom area with the mini player, and the
// hand-off to the converter.

#include "library/DQLibraryViewController.h"

#include "DQBaseCore/Classes/DQReportCtlMgr.h"
#include "DQBaseCore/Classes/GlobalFun.h"
#include "DQUIKit/DQPrompter.h"
#include "DQUIKit/DQYUpGeometry.h"
#include "DQUIKit/JKDropInTipsView.h"
#include "DQUIKit/MyTableView.h"
#include "app/core/ZORExtension.h"
#include "library/DQImportPanel.h"
#include "library/DQLibraryMainCtl.h"
#include "library/DQLibraryUtils.h"
#include "platform/Workspace/Workspace.h"
#include "platform/core/DQLocalizedString.h"
#include "platform/core/DQLog.h"
#include "platform/core/UserDefaults.h"
#include "player/DQMiniPlayerViewController.h"
#include "player/RVAudioPlayer.h"

#include <QDebug>
#include <QEvent>
#include <QMimeData>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QToolButton>
#include <QUrl>

const QString DQLibraryViewController::ConverterScheme = QStringLiteral("sorvanex");
const QString DQLibraryViewController::ConverterStoreAddressKey = QStringLiteral("ConverterStoreAddress");

namespace {

// The button's size serves both its geometry and its centring. Placed 2 from the top, it ends at
// 18 and so fits the strip of 20 that stays visible when the area is folded.
constexpr int kExpandButtonSize = 16;
constexpr int kLayoutAnimationMs = 250;

} // namespace

// Drag and drop.

bool DQLibraryViewController::tableViewWriteRowsWithIndexesToPasteboard(const QList<qsizetype>& rows, QMimeData* pasteboard)
{
    // The pasteboard carries just an empty marker of the sort type. The dragged rows themselves
    // stay in m_draggingIndexset, where the drop handler picks them up, so a reorder works within
    // this controller alone.
    pasteboard->clear();
    pasteboard->setData(DQLibraryTableSortDragType, QByteArray());
    m_draggingIndexset = rows;
    qCDebug(DQLog).noquote() << "drag begin,types:" << pasteboard->formats();
    return true;
}

bool DQLibraryViewController::tableViewValidateDropProposedRowProposedDropOperation(const QMimeData*, qsizetype,
                                                                                    DropOperation operation)
{
    const bool between = operation == DropAbove;
    // The table is told on every validation, whichever the answer, so a state set over a gap
    // between rows is withdrawn once the pointer is on a row.
    m_tableView->refreshState(between);
    return between;
}

bool DQLibraryViewController::tableViewAcceptDropRowDropOperation(const QMimeData* info, qsizetype row, DropOperation operation)
{
    // Comes before the early returns, so that a refused drop also ends the state set during
    // validation.
    m_tableView->refreshState(false);
    if (operation != DropAbove)
        return false;
    // The library's own drag is recognised before addresses are looked at, so a reorder is never
    // taken for an import.
    if (info->hasFormat(DQLibraryTableSortDragType)) {
        if (m_draggingIndexset.isEmpty())
            return false;
        reorderShown([&] { return m_model->list().moveRows(m_draggingIndexset, row); });
        return true;
    }
    QStringList paths;
    for (const QUrl& url : info->urls()) {
        // Addresses that are not local files are skipped one by one. A mixed drop still loads its
        // local files, and one without any is refused.
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    if (paths.isEmpty())
        return false;
    qCDebug(DQLog).noquote() << "accept drop," << paths;
    loadMediasWithPaths(paths, qint32(row));
    return true;
}

// Rows change meaning during a reorder, so the selection is remembered as files. The callback
// changes the list and answers the new rows, which are selected quietly; the files before and
// after then decide whether listeners hear of it.
void DQLibraryViewController::reorderShown(const std::function<QList<qsizetype>()>& reorder)
{
    const QList<ZORAudioFilePtr> before = selectedItems();
    QList<qsizetype> placed;
    // The former value is put back afterwards rather than false, so a caller that was already
    // quiet stays quiet.
    const bool wasQuiet = std::exchange(m_quiet, true);
    // The change runs inside the model's reload, which must have called it by the time it returns,
    // because the next line reads placed.
    m_model->reload([&] { placed = reorder(); });
    selectRows(QList<int>(placed.cbegin(), placed.cend()));
    m_quiet = wasQuiet;
    m_tableView->reloadData();
    // The lists are compared file by file in order. Moving a single selected file gives equal
    // lists and no announcement, while a move that narrows a larger selection is announced.
    if (selectedItems() != before)
        notifySelectionChanged();
}

// Moving one row.

int DQLibraryViewController::lastSelectedRow() const
{
    const QList<int> rows = selectedRows();
    // The -1 for an empty selection is what the range tests of both callers rely on to do nothing.
    return rows.isEmpty() ? -1 : rows.last();
}

void DQLibraryViewController::goUpDown()
{
    // Called for its effect: the table holding the selection exists once the view has been built.
    view();
    const int row = lastSelectedRow();
    // One test covers both no selection (-1) and the top row (0), which has nothing above it.
    if (row < 1)
        return;
    // With rows 2 and 4 selected, row 4 changes places with row 3 and row 3 alone ends up
    // selected; row 2 keeps its place but leaves the selection.
    reorderShown([&] {
        m_model->list().exchangeRows(row, row - 1);
        return QList<qsizetype>{row - 1};
    });
}

void DQLibraryViewController::goDownDown()
{
    view();
    const int row = lastSelectedRow();
    // In a table of 5 rows, row 4 gives 5 >= 5 and stays where it is.
    if (row < 0 || row + 1 >= m_model->rowCount())
        return;
    reorderShown([&] {
        m_model->list().exchangeRows(row, row + 1);
        return QList<qsizetype>{row + 1};
    });
}

// The bottom segmented control.

void DQLibraryViewController::setSegmentCtl(DQSegmentedControl* segmentCtl)
{
    m_segmentCtl = segmentCtl;
    // Brings a newly attached control into line at once instead of at the next selection change.
    updateSegmentStates();
}

void DQLibraryViewController::bottomSegmentDown()
{
    if (!m_segmentCtl)
        return;
    // The control's segment numbers are matched against the Segment enum, so the order of the enum
    // and that of the segments in the window must change together.
    switch (m_segmentCtl->selectedSegment()) {
    case ImportSegment:
        importDown();
        break;
    case RemoveSegment:
        removeDown();
        break;
    case ClearSegment:
        clearLibraryDown();
        break;
    case RevealSegment:
        revealFinderDown();
        break;
    case PreviewSegment:
        quicklookDown();
        break;
    case InfoSegment:
        showInfoDown();
        break;
    default:
        // The CSV export of segment 6 is the window's own command.
        break;
    }
}

void DQLibraryViewController::importDown()
{
    // Needed before the next line, which falls back on the view's own window when no main window
    // is set.
    view();
    QWidget* parent = m_mainCtl ? m_mainCtl->sheetParentWindow() : m_view->window();
    auto* panel = new DQImportPanel(parent);
    panel->setWindowModality(Qt::WindowModal);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once, so the result arrives through this signal. With this as context, the
    // connection ends when the controller is destroyed, and index 0 puts the files at the top.
    connect(panel, &QDialog::accepted, this, [this, panel] { loadMediasWithPaths(panel->selectedFiles(), 0); });
    panel->open();
}

void DQLibraryViewController::revealFinderDown()
{
    if (const ZORAudioFilePtr file = selectedItem())
        platform::Workspace::revealInFileManager(file->filePath());
}

void DQLibraryViewController::showInfoDown()
{
    if (m_mainCtl)
        m_mainCtl->showFileInfo();
}

// The preview panel.

void DQLibraryViewController::quicklookDown()
{
    if (!selectedItem())
        return;
    // Makes the action a toggle. Existence is tested first, so the shared panel is not requested
    // merely to learn whether it is visible.
    if (platform::PreviewPanel::sharedPreviewPanelExists() && platform::PreviewPanel::sharedPreviewPanel()->isVisible()) {
        platform::PreviewPanel::sharedPreviewPanel()->close();
        return;
    }
    platform::PreviewPanel::sharedPreviewPanel()->show(this);
}

bool DQLibraryViewController::acceptsPreviewPanelControl(platform::PreviewPanel*)
{
    return true;
}

void DQLibraryViewController::beginPreviewPanelControl(platform::PreviewPanel* panel)
{
    panel->setDataSource(this);
    panel->setDelegate(this);
}

void DQLibraryViewController::endPreviewPanelControl(platform::PreviewPanel* panel)
{
    // The panel is shared, so the pointers to this controller are taken back when its control
    // ends.
    panel->setDataSource(nullptr);
    panel->setDelegate(nullptr);
}

qint64 DQLibraryViewController::numberOfPreviewItemsInPreviewPanel(platform::PreviewPanel*)
{
    // The panel shows one item, the selected file. It is looked up when the item is requested, so
    // the index is ignored, and an empty selection is answered there with no item.
    return 1;
}

std::optional<platform::PreviewItem> DQLibraryViewController::previewPanelPreviewItemAtIndex(platform::PreviewPanel*, qint64)
{
    const ZORAudioFilePtr file = selectedItem();
    if (!file)
        return std::nullopt;
    platform::PreviewItem item;
    item.url = QUrl::fromLocalFile(file->filePath());
    item.title = ZORExtension::convertStringToGEncoding(file->title());
    // Tested after the conversion, so a title that converts to nothing also falls back to the file
    // name. Artist and album have no such fallback.
    if (item.title.isEmpty())
        item.title = file->fileName();
    item.artist = ZORExtension::convertStringToGEncoding(file->artist());
    item.album = ZORExtension::convertStringToGEncoding(file->album());
    item.duration = GlobalFun::getMTimeStringBySecond(file->duration());
    item.cover = file->frontCoverImg();
    return item;
}

void DQLibraryViewController::previewPanelPlayClicked(platform::PreviewPanel*)
{
    if (m_mainCtl)
        m_mainCtl->playCurrentFile();
}

// Keys, clicks and the row menu.

void DQLibraryViewController::tableViewDoubleClicked()
{
    if (m_mainCtl)
        m_mainCtl->playCurrentFile();
}

void DQLibraryViewController::spaceKeyDown(MyTableView*)
{
    if (!selectedItem())
        return;
    RVAudioPlayer& player = RVAudioPlayer::shareAudioPlayer();
    // With a file in the player, the key pauses or resumes that one, even if another is selected.
    // Otherwise playback is started through the main window.
    if (player.playingMusic())
        player.togglePlayPause();
    else if (m_mainCtl)
        m_mainCtl->playCurrentFile();
}

void DQLibraryViewController::deleteFileDown(MyTableView*)
{
    if (selectedItem())
        removeDown();
}

// The bottom area and the mini player.

void DQLibraryViewController::setMainCtl(DQLibraryMainCtl* mainCtl)
{
    m_mainCtl = mainCtl;
    m_miniPlayerViewCtl->setMainCtl(mainCtl);
}

void DQLibraryViewController::buildBottomArea()
{
    m_bottomView = new QWidget(m_tableHolder);
    m_bottomView->setObjectName(QStringLiteral("bottomView"));
    m_bottomView->setAutoFillBackground(true);
    m_btnExpand = new QToolButton(m_bottomView);
    m_btnExpand->setAutoRaise(true);
    m_btnExpand->setGeometry(0, 2, kExpandButtonSize, kExpandButtonSize);
    connect(m_btnExpand, &QToolButton::clicked, this, &DQLibraryViewController::expandClicked);
    m_miniPlayerViewCtl->view()->setParent(m_bottomView);
    // The height is 20 + 60 = 80. The layout reads it back from the widget, so it must be set
    // before viewDidLayout() below.
    m_bottomView->resize(m_tableHolder->width(), kBottomVisibleWhenHidden + kMiniPlayerHeight);
    // Added after the table, so it lies over the table's foot.
    m_bottomView->raise();
    // Before the button exists, setBottomHidden() can do no more than store the state. Passing the
    // stored value again gives the new button its matching arrow.
    setBottomHidden(m_bottomHidden);
    viewDidLayout();
}

// Records the state and turns the arrow towards where a click would move the area. Nothing moves
// until layoutWithBottomHide() is called.
void DQLibraryViewController::setBottomHidden(bool hidden)
{
    m_bottomHidden = hidden;
    if (m_btnExpand) {
        m_btnExpand->setProperty("imageName", hidden ? QStringLiteral("icon_arrow_up2") : QStringLiteral("icon_arrow_down2"));
        m_btnExpand->setArrowType(hidden ? Qt::UpArrow : Qt::DownArrow);
    }
}

// For a view of 400 x 300 and a bottom height of 80, hidden gives the table the whole view and the
// bottom y = 20 - 80 = -60, leaving 20 in sight. Shown gives the table y = 60 and height 240, with
// the bottom at y = 0. In both states the upper 20 of the bottom area overlap the table's foot.
std::pair<QRect, QRect> DQLibraryViewController::bottomLayoutFrames(const QSize& view, int bottomHeight, bool hidden)
{
    const int w = view.width();
    const int h = view.height();
    if (hidden)
        return {QRect(0, 0, w, h), QRect(0, kBottomVisibleWhenHidden - bottomHeight, w, bottomHeight)};
    return {QRect(0, bottomHeight - kBottomVisibleWhenHidden, w, h - bottomHeight + kBottomVisibleWhenHidden),
            QRect(0, 0, w, bottomHeight)};
}

void DQLibraryViewController::layoutWithBottomHide(bool hidden, bool animated)
{
    if (!m_bottomView)
        return;
    const QSize size = m_tableHolder->size();
    const int bottomHeight = m_bottomView->height();
    const auto [table, bottom] = bottomLayoutFrames(size, bottomHeight, hidden);
    // Qt's y grows downwards, so the frames are flipped within the holder's height: in a height of
    // 300, a folded bottom at y = -60 with height 80 lands at 300 + 60 - 80 = 280.
    const QRect tableFrame = DQYUpGeometry::toQt(QRectF(table), size.height()).toRect();
    const QRect bottomFrame = DQYUpGeometry::toQt(QRectF(bottom), size.height()).toRect();
    // This frame is relative to the bottom view and already in Qt's direction, so it is not
    // flipped. The player starts right below the strip with the button.
    m_miniPlayerViewCtl->view()->setGeometry(0, kBottomVisibleWhenHidden, size.width(), kMiniPlayerHeight);
    m_btnExpand->move((size.width() - kExpandButtonSize) / 2, 2);
    if (animated) {
        auto* group = new QParallelAnimationGroup(this);
        for (const auto& [widget, frame] : {std::pair<QWidget*, QRect>{m_tableView, tableFrame}, {m_bottomView, bottomFrame}}) {
            // Without a start value the animation begins at the widget's current geometry. Both
            // widgets share one duration and run in parallel, and the group owns the two
            // animations and deletes itself at the end.
            auto* move = new QPropertyAnimation(widget, "geometry", group);
            move->setDuration(kLayoutAnimationMs);
            move->setEndValue(frame);
        }
        group->start(QAbstractAnimation::DeleteWhenStopped);
    } else {
        m_tableView->setGeometry(tableFrame);
        m_bottomView->setGeometry(bottomFrame);
    }
    // Chosen again on each layout, so a change between light and dark appearance reaches the
    // button with the next one.
    const int shade = GlobalFun::isInDarkMode(m_view) ? 51 : 204;
    m_btnExpand->setStyleSheet(QStringLiteral("QToolButton { background-color: rgb(%1, %1, %1); }").arg(shade));
}

void DQLibraryViewController::viewDidLayout()
{
    layoutWithBottomHide(m_bottomHidden, false);
}

void DQLibraryViewController::expandClicked()
{
    setBottomHidden(!m_bottomHidden);
    layoutWithBottomHide(m_bottomHidden, true);
}

bool DQLibraryViewController::eventFilter(QObject* watched, QEvent* event)
{
    // The holder already has its new size when this event arrives, so the layout can read it here.
    // The event is then passed on, not consumed.
    if (watched == m_tableHolder && event->type() == QEvent::Resize)
        viewDidLayout();
    return QObject::eventFilter(watched, event);
}

// The hand-off to the converter.

QUrl DQLibraryViewController::converterURL(const QString& path)
{
    // The path is escaped first because a character such as # or & would otherwise end the
    // argument early. Strict parsing rejects a malformed address instead of repairing it.
    return QUrl(ConverterScheme + QStringLiteral("://?path=") + GlobalFun::encodedURLParameterString(path),
                QUrl::StrictMode);
}

void DQLibraryViewController::convertUseKTR()
{
    // Reported before the selection is examined, so a call with nothing selected counts as well.
    DQReportCtlMgr::reportEventID(QStringLiteral("convertUseKTR"), std::nullopt);
    const ZORAudioFilePtr file = selectedItem();
    if (!file)
        return;
    // Built before the query, so a selection change before the answer does not alter which file is
    // handed over.
    const QUrl url = converterURL(file->filePath());
    // The answer may come after the controller is gone; the guarded pointer is then null and the
    // callback does nothing.
    QPointer<DQLibraryViewController> self(this);
    platform::Workspace::canOpenScheme(ConverterScheme, [self, url](bool registered) {
        if (!self)
            return;
        // Opening is tried when the scheme is registered, and a failed attempt ends in the same
        // alert as a missing converter.
        if (!registered || !platform::Workspace::openURL(url))
            self->showConverterMissingAlert();
    });
}

void DQLibraryViewController::showConverterMissingAlert()
{
    const QString store = platform::UserDefaults::standard().stringForKey(ConverterStoreAddressKey);
    DQPromptRequest alert;
    alert.style = DQPromptRequest::Warning;
    alert.message = DQLocalizedString(QStringLiteral("Sorvane is not installed"));
    alert.informative = DQLocalizedString(QStringLiteral("You do not have Sorvane installed."));
    // Without an address to get it from, there is nothing to offer.
    alert.buttons = store.isEmpty() ? QStringList{DQLocalizedString(QStringLiteral("OK"))}
                                    : QStringList{DQLocalizedString(QStringLiteral("Get Sorvane")),
                                                  DQLocalizedString(QStringLiteral("Cancel"))};
    const DQPromptAnswer answer = DQPrompter::current().runAlert(alert, m_mainCtl ? m_mainCtl->sheetParentWindow() : nullptr);
    // The button number alone is not enough: in the alert without an address, OK is also button 0.
    if (!store.isEmpty() && answer.button == 0)
        platform::Workspace::openURL(QUrl(store));
}

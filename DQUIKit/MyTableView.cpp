/*
 * Shows a table and, while its model is missing or has no rows, lays a drop prompt over it. The
 * prompt is created on first need and put into the table's parent, where refreshState sets its
 * text, size and visibility. Nothing here watches the row count, so callers must run reloadData or
 * refreshState after rows come or go. Drag events that land on the prompt are caught by
 * eventFilter, moved into viewport coordinates where they carry a position, and handled by the
 * table's own drag methods.
 */
#include "DQUIKit/MyTableView.h"

#include <algorithm>

#include "DQBaseCore/Classes/DQWebSite.h"
#include "DQBaseCore/Classes/GlobalFun.h"
#include "DQUIKit/JKDropInTipsView.h"
#include "DQUIKit/MyTableViewDelegate.h"
#include "platform/core/DQLocalizedString.h"
#include "platform/core/DQLog.h"

#include <QContextMenuEvent>
#include <QDebug>
#include <QDesktopServices>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>

namespace {
constexpr double kHelpButtonPointSize = 13;
}

MyTableView::MyTableView(QWidget* parent)
    : QTableView(parent)
{
}

MyTableView::~MyTableView()
{
    // A prompt that got a parent is deleted by that parent; the QPointer is null if that has
    // already happened.
    if (m_dropTipView && !m_dropTipView->parentWidget())
        delete m_dropTipView;
}

void MyTableView::setDropInPrompt(const QString& prompt)
{
    m_dropInPrompt = prompt;
    refreshState(false);
}

JKDropInTipsView* MyTableView::dropTipViewCreatingIt()
{
    if (m_dropTipView)
        return m_dropTipView;
    m_dropTipView = new JKDropInTipsView;
    m_dropTipView->hide();
    // Qt sends drag events only to widgets that accept drops; the filter then hands them to the
    // table.
    m_dropTipView->setAcceptDrops(true);
    m_dropTipView->installEventFilter(this);
    QFont font = m_dropTipView->btnFunction()->font();
    font.setPointSizeF(kHelpButtonPointSize);
    GlobalFun::setTxtColorForBtn(m_dropTipView->btnFunction(), DQLocalizedString(QStringLiteral("Get online help")),
                                 palette().color(QPalette::ButtonText), font);
    connect(m_dropTipView->btnFunction(), &QPushButton::clicked, this, &MyTableView::onlineHelpClicked);
    return m_dropTipView;
}

void MyTableView::refreshState(bool highlighted)
{
    JKDropInTipsView* tip = dropTipViewCreatingIt();
    QWidget* superview = parentWidget();
    // The table may have been moved to another parent since the last call. The filter lets
    // eventFilter follow the parent's size, and setParent hides the prompt until show below.
    if (superview && tip->parentWidget() != superview) {
        tip->setParent(superview);
        superview->installEventFilter(this);
    }
    tip->setStrPromot(m_dropInPrompt);
    tip->setGeometry(superview ? superview->rect() : QRect());
    tip->setBHighlighted(highlighted);

    const bool hasRows = model() && model()->rowCount() > 0;
    tip->btnFunction()->setVisible(!hasRows);
    if (hasRows || !superview) {
        tip->hide();
    } else {
        tip->show();
        // The prompt is the table's sibling, so it has to be raised to lie above it.
        tip->raise();
    }
    tip->update();
}

void MyTableView::reloadData()
{
    viewport()->update();
    refreshState(false);
    if (m_reloadDelegate)
        m_reloadDelegate->tableViewReloaded(this);
}

void MyTableView::onlineHelpClicked()
{
    const auto url = DQWebSite::urlWithPath(QStringLiteral("/index.php/user-guide/orrelby-guide/"));
    if (!url) {
        qCDebug(DQLog).noquote() << "no web site address is set; the user guide cannot be opened";
        return;
    }
    QDesktopServices::openUrl(*url);
}

void MyTableView::keyPressEvent(QKeyEvent* event)
{
    qCDebug(DQLog).noquote() << QStringLiteral("key down...:%1").arg(event->key());
    // Delete and Space are accepted even with no delegate, so they do not reach QTableView's own
    // key handling.
    switch (event->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        if (m_reloadDelegate)
            m_reloadDelegate->deleteFileDown(this);
        event->accept();
        return;
    case Qt::Key_Space:
        if (m_reloadDelegate)
            m_reloadDelegate->spaceKeyDown(this);
        event->accept();
        return;
    default:
        QTableView::keyPressEvent(event);
    }
}

template <class Event, class Handler>
void MyTableView::passOffGridLine(Event* event, Handler handler)
{
    const QPoint at = event->position().toPoint();
    const QModelIndex index = indexAt(at);
    // visualRect leaves out the grid line that indexAt counts to the cell. With a cell spanning x
    // 0 to 98 and the line at 99, a point at 99 is moved to 98.
    const QRect cell = index.isValid() ? visualRect(index) : QRect();
    // Empty space has no index and its event goes on unchanged, so a drop there remains outside
    // the rows.
    if (!index.isValid() || cell.contains(at)) {
        handler(event);
        return;
    }
    const QPoint inside(std::clamp(at.x(), cell.left(), cell.right()), std::clamp(at.y(), cell.top(), cell.bottom()));
    Event moved(inside, event->possibleActions(), event->mimeData(), event->buttons(), event->modifiers());
    handler(&moved);
    // Qt reads the answer from the event it sent, so the copy's has to be carried back.
    event->setDropAction(moved.dropAction());
    event->setAccepted(moved.isAccepted());
}

void MyTableView::dragMoveEvent(QDragMoveEvent* event)
{
    passOffGridLine(event, [this](QDragMoveEvent* e) { QTableView::dragMoveEvent(e); });
}

void MyTableView::dropEvent(QDropEvent* event)
{
    passOffGridLine(event, [this](QDropEvent* e) { QTableView::dropEvent(e); });
}

void MyTableView::dragLeaveEvent(QDragLeaveEvent* event)
{
    QTableView::dragLeaveEvent(event);
    refreshState(false);
}

void MyTableView::contextMenuEvent(QContextMenuEvent* event)
{
    const int row = rowAt(event->pos().y());
    if (row < 0 || !model()) {
        QTableView::contextMenuEvent(event);
        return;
    }
    // A click inside the selection keeps it: with rows 2 to 4 selected, row 3 keeps all three,
    // while row 7 becomes the only one.
    if (!selectionModel()->isRowSelected(row, QModelIndex())) {
        const QModelIndex index = model()->index(row, 0);
        selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // NoUpdate moves the current index without touching the selection just made.
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    }
    if (QMenu* menu = m_reloadDelegate ? m_reloadDelegate->menuForRightClick() : nullptr)
        menu->popup(event->globalPos());
    event->accept();
}

template <class Event, class Owner>
void MyTableView::passDragFromPrompt(Event* event, void (Owner::*handler)(Event*))
{
    // Called directly rather than sent: Qt routes a sent drop back to the widget that took
    // the drag, which is the prompt.
    const QPoint at = viewport()->mapFromGlobal(m_dropTipView->mapToGlobal(event->position())).toPoint();
    Event mapped(at, event->possibleActions(), event->mimeData(), event->buttons(), event->modifiers());
    (this->*handler)(&mapped);
    event->setDropAction(mapped.dropAction());
    event->setAccepted(mapped.isAccepted());
}

bool MyTableView::eventFilter(QObject* watched, QEvent* event)
{
    if (m_dropTipView && watched == m_dropTipView) {
        switch (event->type()) {
        case QEvent::DragEnter:
            // The inherited handler's pointer has the type of the base class that declares it,
            // which is why the template deduces Owner instead of fixing it to MyTableView.
            passDragFromPrompt(static_cast<QDragEnterEvent*>(event), &MyTableView::dragEnterEvent);
            return true;
        case QEvent::DragMove:
            passDragFromPrompt(static_cast<QDragMoveEvent*>(event), &MyTableView::dragMoveEvent);
            return true;
        case QEvent::Drop:
            passDragFromPrompt(static_cast<QDropEvent*>(event), &MyTableView::dropEvent);
            return true;
        case QEvent::DragLeave:
            // A leave event carries no position, so it needs no mapping.
            dragLeaveEvent(static_cast<QDragLeaveEvent*>(event));
            return true;
        default:
            break;
        }
    }
    // The prompt covers its parent whatever size the parent takes.
    if (m_dropTipView && watched == m_dropTipView->parentWidget() && event->type() == QEvent::Resize)
        m_dropTipView->setGeometry(static_cast<QWidget*>(watched)->rect());
    return QTableView::eventFilter(watched, event);
}

/*
 * Runs the find-and-replace pane, from typed text to changed tag values. A text change starts a
 * timer, the timer starts a search on a worker, and the hits come back to the main thread in
 * batches that searchDidFind adds to m_result and to the outline. The rows hold only indexes into
 * m_result, so code that replaces or reorders its entries must rebuild the rows as well. A cancel
 * flag stops the worker, while a generation number discards batches already on their way. A
 * replace runs at once on a current list; otherwise it is parked in m_pendingReplace until the
 * search finishes.
 */
#include "library/DQFindAndReplaceViewCtl.h"

#include "Editor/DQEditorNotifications.h"
#include "app/core/DQAppNotifications.h"

#include "DQBaseCore/Classes/DQReportCtlMgr.h"
#include "DQUIKit/DQPrompter.h"
#include "engine/ZORTagMap.h"
#include "platform/core/DQLocalizedString.h"
#include "platform/core/Dispatch.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Workers.h"

#include <QAbstractTextDocumentLayout>
#include <QBoxLayout>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>

namespace {

// The header labels in viewDidLoad and the strings each row is built from follow this order, so
// all three must change together.
enum Column { KeyColumn, TagNameColumn, StatusColumn };
// A hit row's place: the entry's index and the hit's index in it.
constexpr int EntryRole = Qt::UserRole + 1;
// File rows carry an EntryRole but no HitRole; hitOf tells the two kinds of row apart by that.
constexpr int HitRole = Qt::UserRole + 2;
// Caps the height of the controls while they sit above the results; side by side the cap is
// lifted.
constexpr int LeftBandHeight = 200;
// How often a running search hands its hits to the list.
constexpr qint64 kBatchIntervalMs = 50;

// Draws a hit's value with the found text in red.
class DQFoundRangeDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Holds a QPoint used as a pair: x is the start of the found text, y its length.
    static constexpr int RangeRole = Qt::UserRole + 3;

    // Works in two passes: the style draws the cell without its text, then a QTextDocument draws
    // the text over it. With the value "abcabc" and the range (3, 2), the pieces are "abc", a red
    // "ab" and "c".
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QVariant range = index.data(RangeRole);
        // File rows set no range and keep the normal drawing.
        if (!range.isValid()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QString text = opt.text;
        // With the text left in, the style would draw it too and it would show twice.
        opt.text.clear();
        opt.widget->style()->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
        const QPoint found = range.toPoint();
        QTextDocument document;
        document.setDefaultFont(opt.font);
        document.setDocumentMargin(0);
        // The range counts characters of the raw text, so the text is cut first and each piece
        // escaped afterwards. Escaping first would shift the positions: in "a<b" the "b" is at 2,
        // but in "a&lt;b" position 2 is the "l".
        const QString html = text.left(found.x()).toHtmlEscaped() + QStringLiteral("<span style=\"color:red\">")
                             + text.mid(found.x(), found.y()).toHtmlEscaped() + QStringLiteral("</span>")
                             + text.mid(found.x() + found.y()).toHtmlEscaped();
        // HTML would otherwise fold runs of spaces into one and wrap long values; "pre" keeps the
        // value on its line as stored.
        document.setHtml(QStringLiteral("<span style=\"white-space:pre\">%1</span>").arg(html));
        const QRect rect = opt.widget->style()->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget);
        painter->save();
        // Centres the text vertically: a 16 pixel document in a 20 pixel rectangle starts 2 pixels
        // down.
        painter->translate(rect.left(), rect.top() + (rect.height() - document.size().height()) / 2);
        // Set after the translation, so the clip starts at (0, 0). A value wider than its column
        // is cut off there instead of running into the next one.
        painter->setClipRect(QRect(QPoint(0, 0), rect.size()));
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette = opt.palette;
        // This colours only the text around the hit; the found part keeps the red of its own span,
        // in selected rows too.
        context.palette.setColor(QPalette::Text, opt.palette.color(opt.state & QStyle::State_Selected
                                                                       ? QPalette::HighlightedText
                                                                       : QPalette::Text));
        document.documentLayout()->draw(painter, context);
        painter->restore();
    }
};

// Only keys of the ReadInfo source are looked up in the tag map; a key of another source, or one
// without a name there, is shown as it is.
QString tagNameOf(const DQFRResultItem& hit)
{
    if (hit.source() == DQFRSource::ReadInfo) {
        const std::optional<QString> name = ZORTagMap::sharedMap().getTagNameWithKey(hit.key());
        if (name && !name->isEmpty())
            return DQLocalizedString(*name);
    }
    return hit.key();
}

} // namespace

// Creates no widgets; these wait for the first call of view(). The observer can therefore fire
// before there is a list, which refreshHits checks for.
DQFindAndReplaceViewCtl::DQFindAndReplaceViewCtl(FilesProvider shownFiles, QObject* parent)
    : QObject(parent)
    , m_shownFiles(std::move(shownFiles))
    , m_searchTimer(new QTimer(this))
    , m_refreshTimer(new QTimer(this))
{
    m_searchTimer->setSingleShot(true);
    m_searchTimer->setInterval(kSearchDelayMs);
    connect(m_searchTimer, &QTimer::timeout, this, &DQFindAndReplaceViewCtl::beginFindWithEndEditting);
    m_refreshTimer->setSingleShot(true);
    // A zero interval runs the refresh once control is back in the event loop. Further changes
    // before that only restart the timer, so ten edits in one go cost one refresh.
    m_refreshTimer->setInterval(0);
    connect(m_refreshTimer, &QTimer::timeout, this, &DQFindAndReplaceViewCtl::refreshHits);
    m_valueObserver = platform::ScopedObserver(DQTagsTransformerValueChangedNotification, nullptr,
                                               [this](const platform::Notification&) { m_refreshTimer->start(); });
}

// Does not wait for the worker. The search owns its subjects, query and flag, and reaches this
// object only through a QPointer tested on the main thread, so a batch that arrives later is
// dropped.
DQFindAndReplaceViewCtl::~DQFindAndReplaceViewCtl()
{
    if (m_cancelled)
        m_cancelled->store(true);
    // If a parent widget has already deleted the view, the QPointer is null and this does nothing.
    delete m_view;
}

QWidget* DQFindAndReplaceViewCtl::view()
{
    if (!m_view)
        viewDidLoad();
    return m_view;
}

void DQFindAndReplaceViewCtl::viewDidLoad()
{
    m_view = new QWidget;
    m_view->setObjectName(QStringLiteral("DQFindAndReplaceViewCtl"));
    // setLayoutDir casts the view's layout back to QBoxLayout to turn it, so it must stay of that
    // type.
    auto* layout = new QBoxLayout(QBoxLayout::TopToBottom, m_view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_leftView = new QWidget(m_view);
    auto* left = new QVBoxLayout(m_leftView);
    m_lblFindTxt = new QLineEdit(m_leftView);
    m_lblFindTxt->setPlaceholderText(DQLocalizedString(QStringLiteral("Find")));
    m_lblFindTxt->setClearButtonEnabled(true);
    m_lblReplaceTxt = new QLineEdit(m_leftView);
    m_lblReplaceTxt->setPlaceholderText(DQLocalizedString(QStringLiteral("Replace")));
    m_lblReplaceTxt->setClearButtonEnabled(true);
    m_chkCaseInsensitive = new QCheckBox(DQLocalizedString(QStringLiteral("Ignore Case")), m_leftView);
    m_chkUseRegular = new QCheckBox(DQLocalizedString(QStringLiteral("Regular Expression")), m_leftView);
    m_btnReplace = new QPushButton(DQLocalizedString(QStringLiteral("Replace")), m_leftView);
    m_btnReplaceAll = new QPushButton(DQLocalizedString(QStringLiteral("Replace All")), m_leftView);
    left->addWidget(m_lblFindTxt);
    left->addWidget(m_lblReplaceTxt);
    left->addWidget(m_chkCaseInsensitive);
    left->addWidget(m_chkUseRegular);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_btnReplace);
    buttons->addWidget(m_btnReplaceAll);
    buttons->addStretch();
    left->addLayout(buttons);
    left->addStretch();

    m_horLine = new QFrame(m_view);
    m_horLine->setFrameShape(QFrame::HLine);
    m_verLine = new QFrame(m_view);
    m_verLine->setFrameShape(QFrame::VLine);

    auto* rightView = new QWidget(m_view);
    auto* right = new QVBoxLayout(rightView);
    m_lblResult = new QLabel(rightView);
    m_outlineView = new QTreeWidget(rightView);
    m_outlineView->setColumnCount(3);
    m_outlineView->setHeaderLabels({DQLocalizedString(QStringLiteral("Value")), DQLocalizedString(QStringLiteral("Tag")),
                                    DQLocalizedString(QStringLiteral("Status"))});
    m_outlineView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Only this column has found ranges to draw. The view does not take ownership of a delegate,
    // hence the outline as its parent.
    m_outlineView->setItemDelegateForColumn(KeyColumn, new DQFoundRangeDelegate(m_outlineView));
    m_outlineView->header()->setSectionResizeMode(KeyColumn, QHeaderView::Stretch);
    // The spare width goes to the value column, so the tree's default of stretching the last
    // column is switched off.
    m_outlineView->header()->setStretchLastSection(false);
    right->addWidget(m_lblResult);
    right->addWidget(m_outlineView);

    layout->addWidget(m_leftView);
    layout->addWidget(m_horLine);
    layout->addWidget(m_verLine);
    layout->addWidget(rightView, 1);

    connect(m_lblFindTxt, &QLineEdit::textChanged, this, &DQFindAndReplaceViewCtl::controlTextDidChange);
    connect(m_lblReplaceTxt, &QLineEdit::textChanged, this, &DQFindAndReplaceViewCtl::controlTextDidChange);
    connect(m_btnReplace, &QPushButton::clicked, this, &DQFindAndReplaceViewCtl::replaceClick);
    connect(m_btnReplaceAll, &QPushButton::clicked, this, &DQFindAndReplaceViewCtl::replaceAllClick);
    connect(m_outlineView, &QTreeWidget::itemSelectionChanged, this,
            &DQFindAndReplaceViewCtl::outlineViewSelectionDidChange);
    connect(m_outlineView, &QTreeWidget::itemClicked, this, &DQFindAndReplaceViewCtl::itemClicked);
    connect(m_outlineView, &QTreeWidget::itemDoubleClicked, this, &DQFindAndReplaceViewCtl::doubleClicked);
    // Key presses go to the widget with the focus, so Escape is watched on the fields and the
    // list; the pane itself is watched for being shown and hidden.
    for (QWidget* watched : std::initializer_list<QWidget*>{m_view, m_lblFindTxt, m_lblReplaceTxt, m_outlineView})
        watched->installEventFilter(this);
    // A direction set before the widgets existed was only stored; it takes effect here.
    setLayoutDir(m_layoutDir);
    updateResultLabel();
    updateButtonStatus();
}

// May be called before the view is built. A direction other than 1 gives the stacked layout.
void DQFindAndReplaceViewCtl::setLayoutDir(qint64 direction)
{
    m_layoutDir = direction;
    if (!m_view)
        return;
    const bool sideBySide = direction == 1;
    static_cast<QBoxLayout*>(m_view->layout())->setDirection(sideBySide ? QBoxLayout::LeftToRight
                                                                        : QBoxLayout::TopToBottom);
    m_verLine->setVisible(sideBySide);
    m_horLine->setVisible(!sideBySide);
    m_leftView->setMaximumHeight(sideBySide ? QWIDGETSIZE_MAX : LeftBandHeight);
    // The results have stretch 1. Side by side, the controls also get 1 and share the width;
    // stacked, they get 0 and leave the spare height to the results.
    static_cast<QBoxLayout*>(m_view->layout())->setStretchFactor(m_leftView, sideBySide ? 1 : 0);
}

void DQFindAndReplaceViewCtl::focusFindField()
{
    lblFindTxt()->setFocus(Qt::ShortcutFocusReason);
    lblFindTxt()->selectAll();
}

bool DQFindAndReplaceViewCtl::eventFilter(QObject* watched, QEvent* event)
{
    static bool shownOnce = false;
    if (watched == m_view && event->type() == QEvent::Show && !shownOnce) {
        shownOnce = true;
        // After the page switch has settled, so that the focus is not taken back.
        QTimer::singleShot(0, this, &DQFindAndReplaceViewCtl::focusFindField);
    }
    if (watched == m_view && event->type() == QEvent::Hide)
        cancelSearch();
    // Escape is swallowed only while a search runs; at other times it goes on to the widget as
    // usual.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && isSearching()) {
        cancelSearch();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

// Reads the check boxes directly, so the view must have been built before this or currentQuery is
// called.
DQFindOptions DQFindAndReplaceViewCtl::options() const
{
    return {m_chkCaseInsensitive->checkState() != Qt::Unchecked, m_chkUseRegular->checkState() != Qt::Unchecked};
}

// Leaves out the Replace text: a new replacement alone does not make a finished list out of date,
// and a replace can use it at once.
DQFindQuery DQFindAndReplaceViewCtl::currentQuery() const
{
    return {m_lblFindTxt->text(), options()};
}

// A cancelled search does not count even if its text still matches, because its list may lack
// hits; a replace then searches again.
bool DQFindAndReplaceViewCtl::resultsAreCurrent() const
{
    return m_result.state == DQFindResult::State::Finished && m_result.query == currentQuery();
}

void DQFindAndReplaceViewCtl::notifyLibraryContentChange()
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    // The outline, label and buttons updated below must exist, even if the pane has not been
    // opened yet.
    view();
    if (!m_shownFiles().isEmpty())
        return;
    m_searchTimer->stop();
    // Must come before m_result is cleared: cancelSearch reads the state there to see whether a
    // search runs. With the state wiped first, the worker would keep its valid generation and fill
    // the emptied list again.
    cancelSearch();
    m_result = {};
    reloadOutline();
    updateResultLabel();
    updateButtonStatus();
}

void DQFindAndReplaceViewCtl::controlTextDidChange()
{
    // Starting a running timer begins its delay anew. Keystrokes at 0, 100 and 200 ms lead to one
    // search at about 450 ms, not three.
    m_searchTimer->start();
}

void DQFindAndReplaceViewCtl::cancelSearch()
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    // The request is cleared as it is read, so it is announced once. This comes before the early
    // return below, so a request is dropped whether or not a search is running.
    if (const PendingReplace dropped = std::exchange(m_pendingReplace, PendingReplace::None); dropped != PendingReplace::None)
        tellReplaceDidNotRun(dropped);
    m_pendingPlaces.clear();
    if (!isSearching())
        return;
    m_cancelled->store(true);
    // The flag stops the worker but cannot recall batches already queued for the main thread; the
    // new generation makes those fail the check in beginFindWithEndEditting.
    ++m_searchGeneration;
    // The hits found so far stay listed.
    m_result.state = DQFindResult::State::Cancelled;
    updateResultLabel();
    updateButtonStatus();
}

// Starts a search for the current text and replaces one under way. A waiting replace is left in
// place on purpose: it then waits for this search instead.
void DQFindAndReplaceViewCtl::beginFindWithEndEditting()
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    view();
    // A replace can call this before the typing delay is over; the timer would then run the same
    // search a second time.
    m_searchTimer->stop();
    if (m_cancelled)
        m_cancelled->store(true);
    const quint64 generation = ++m_searchGeneration;
    m_result = {};
    m_result.query = currentQuery();
    reloadOutline();
    // An empty text finishes at once without a worker, but through searchDidFind, so the label and
    // buttons are updated in the usual way.
    if (m_result.query.find.isEmpty()) {
        searchDidFind({}, true, QString());
        return;
    }
    m_result.state = DQFindResult::State::Searching;
    updateResultLabel();
    updateButtonStatus();
    // Each search gets a flag of its own. A shared one would have to be reset to false here, and
    // an older worker that had not yet seen it raised would carry on.
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    m_cancelled = cancelled;
    // The capture list is evaluated here, on the main thread, so the files are asked for and their
    // subjects gathered before the worker starts.
    auto search = [self = QPointer<DQFindAndReplaceViewCtl>(this), generation, cancelled,
                   subjects = DQFindReplaceEngine::subjectsOf(m_shownFiles()), query = m_result.query] {
        QList<DQFindResultEntry> batch;
        QElapsedTimer sinceBatch;
        sinceBatch.start();
        // Moves the batch out and leaves an empty one for the next hits. The object and its
        // generation are tested when the call runs on the main thread, since either may have
        // changed after it was queued.
        const auto hand = [&](bool finished, const QString& error) {
            platform::Dispatch::mainAsync([self, generation, entries = std::exchange(batch, {}), finished, error] {
                if (self && self->m_searchGeneration == generation)
                    self->searchDidFind(entries, finished, error);
            });
            sinceBatch.restart();
        };
        const QString error = DQFindReplaceEngine::searchSubjects(subjects, query, *cancelled,
                                                                  [&](DQFindResultEntry&& entry) {
                                                                      batch << std::move(entry);
                                                                      // The time is checked only when an entry arrives.
                                                                      // Entries at 10 and 30 ms wait; one at 55 ms sends
                                                                      // all three and restarts the clock. What is left at
                                                                      // the end goes with the final call.
                                                                      if (sinceBatch.elapsed() >= kBatchIntervalMs)
                                                                          hand(false, QString());
                                                                  });
        // A cancelled search reports no end, since cancelSearch or the next search has already set
        // the state.
        if (!cancelled->load())
            hand(true, error);
    };
    platform::Workers::start(std::move(search), cancelled);
}

void DQFindAndReplaceViewCtl::searchDidFind(QList<DQFindResultEntry> entries, bool finished, const QString& error)
{
    // Marks where the new entries begin, so earlier rows and their selection stay. With 3 entries
    // listed and 2 arriving, rows are built for entries 3 and 4 only.
    const qsizetype from = m_result.entries.size();
    m_result.entries << std::move(entries);
    appendOutlineRows(from);
    if (finished) {
        m_result.error = error;
        m_result.state = DQFindResult::State::Finished;
    }
    // Returns before the request is taken out, so both it and its places carry over to the next
    // search.
    if (finished && hasPendingReplace() && m_result.query != currentQuery()) {
        // The Find text changed while the replace waited: it runs on the hits of the new text.
        beginFindWithEndEditting();
        return;
    }
    // Only the last batch releases the request. It is cleared before it runs, so it runs once and
    // updateButtonStatus can enable the buttons again.
    const PendingReplace replace = finished ? std::exchange(m_pendingReplace, PendingReplace::None)
                                            : PendingReplace::None;
    // The places were noted from an earlier list and are matched here against the complete new
    // one.
    if (replace != PendingReplace::None)
        replaceNow(replace, hitsAt(std::exchange(m_pendingPlaces, {})));
    updateResultLabel();
    updateButtonStatus();
}

void DQFindAndReplaceViewCtl::tellReplaceDidNotRun(PendingReplace replace)
{
    // After the event that stopped the search (a key, the pane hidden) has been handled.
    const QString text = replace == PendingReplace::All
        ? DQLocalizedString(QStringLiteral("Replace All did not run: its search was stopped."))
        : DQLocalizedString(QStringLiteral("Replace did not run: its search was stopped."));
    // With this object as context, the message is dropped if the pane is destroyed first.
    QTimer::singleShot(0, this, [this, text] {
        DQPromptRequest alert;
        alert.style = DQPromptRequest::Informational;
        alert.message = text;
        alert.buttons = {DQLocalizedString(QStringLiteral("OK"))};
        DQPrompter::current().runAlert(alert, m_view ? m_view->window() : nullptr);
    });
}

// Signals are blocked because clearing the rows would otherwise report a changed selection. The
// buttons therefore do not follow by themselves, and callers update them afterwards.
void DQFindAndReplaceViewCtl::reloadOutline()
{
    const QSignalBlocker blocker(m_outlineView);
    m_outlineView->clear();
    m_shownHits = 0;
    appendOutlineRows(0);
}

// The limit counts hits over the whole outline, not per batch, and can cut a file's hits short.
// Hits beyond it stay in m_result without a row, so Replace All still reaches them but Replace
// cannot.
void DQFindAndReplaceViewCtl::appendOutlineRows(qsizetype fromEntry)
{
    const QSignalBlocker blocker(m_outlineView);
    QList<QTreeWidgetItem*> fileRows;
    for (qsizetype entry = fromEntry;
         entry < m_result.entries.size() && m_shownHits < DQFindReplaceEngine::kShownHitLimit; ++entry) {
        const DQFindResultEntry& found = m_result.entries.at(entry);
        auto* fileRow = new QTreeWidgetItem(QStringList{found.fileName, QString(), QString()});
        // Without the selectable flag, a selection can only contain hit rows.
        fileRow->setFlags(Qt::ItemIsEnabled);
        fileRow->setData(KeyColumn, EntryRole, int(entry));
        for (qsizetype index = 0; index < found.hits.size() && m_shownHits < DQFindReplaceEngine::kShownHitLimit;
             ++index, ++m_shownHits) {
            const DQFRResultItem& hit = *found.hits.at(index);
            auto* hitRow = new QTreeWidgetItem(fileRow, {hit.srcValue(), tagNameOf(hit),
                                                         hit.replaced() ? QStringLiteral("\u2713") : QString()});
            hitRow->setData(KeyColumn, EntryRole, int(entry));
            hitRow->setData(KeyColumn, HitRole, int(index));
            hitRow->setData(KeyColumn, DQFoundRangeDelegate::RangeRole,
                            QPoint(int(hit.foundRg().location), int(hit.foundRg().length)));
        }
        fileRows << fileRow;
    }
    m_outlineView->addTopLevelItems(fileRows);
    // An item can be expanded only once it belongs to a tree, so this follows the insertion.
    for (QTreeWidgetItem* fileRow : std::as_const(fileRows))
        fileRow->setExpanded(true);
}

void DQFindAndReplaceViewCtl::updateResultLabel()
{
    m_lblResult->setText(DQFindReplaceEngine::resultLabel(m_result));
}

void DQFindAndReplaceViewCtl::refreshHits()
{
    // A search under way lists the values it reads now; a waiting replace keeps its places.
    if (!m_view || m_result.state != DQFindResult::State::Finished || hasPendingReplace())
        return;
    // The rows name hits by their places in the list, which the refresh moves.
    QList<DQFRResultItemPtr> selected;
    // Remembers the hits themselves, and does so before the refresh, while the rows' indexes still
    // fit the list.
    for (const QTreeWidgetItem* row : m_outlineView->selectedItems())
        selected << hitOf(row);
    // When this returns false the rows are kept as they are, with their selection and scroll
    // position.
    if (!DQFindReplaceEngine::refreshResult(m_result))
        return;
    reloadOutline();
    {
        // Selecting the rows again is not a choice by the user, so it must not be announced to the
        // library and the tabs.
        const QSignalBlocker blocker(m_outlineView);
        for (QTreeWidgetItemIterator it(m_outlineView); *it; ++it) {
            if (const DQFRResultItemPtr hit = hitOf(*it); hit && selected.contains(hit))
                (*it)->setSelected(true);
        }
    }
    updateResultLabel();
    updateButtonStatus();
}

// Both buttons are off while a replace waits, so a second request cannot overwrite it. They work
// during a running search once it has hits; a click then parks the request.
void DQFindAndReplaceViewCtl::updateButtonStatus()
{
    const bool any = !m_result.entries.isEmpty() && m_pendingReplace == PendingReplace::None;
    m_btnReplace->setEnabled(any && !m_outlineView->selectedItems().isEmpty());
    m_btnReplaceAll->setEnabled(any);
}

// Gives null for no item, for a file row and for indexes past the end of the list, so callers test
// the result instead of the kind of row.
DQFRResultItemPtr DQFindAndReplaceViewCtl::hitOf(const QTreeWidgetItem* item) const
{
    if (!item || !item->data(KeyColumn, HitRole).isValid())
        return nullptr;
    const int entry = item->data(KeyColumn, EntryRole).toInt();
    const int hit = item->data(KeyColumn, HitRole).toInt();
    if (entry >= m_result.entries.size() || hit >= m_result.entries.at(entry).hits.size())
        return nullptr;
    return m_result.entries.at(entry).hits.at(hit);
}

// Checks only that the text is not empty; a single space is accepted as text to find.
bool DQFindAndReplaceViewCtl::checkParamsValid()
{
    if (!lblFindTxt()->text().isEmpty())
        return true;
    DQPromptRequest alert;
    alert.style = DQPromptRequest::Warning;
    alert.message = QStringLiteral("The \"Find\" Field is required!");
    alert.buttons = {DQLocalizedString(QStringLiteral("OK"))};
    DQPrompter::current().runAlert(alert, m_view->window());
    return false;
}

// Walks the tree because selectedItems() does not promise the order of the rows.
QList<DQFRResultItemPtr> DQFindAndReplaceViewCtl::selectedHits() const
{
    // Rows top to bottom, as the outline lists them.
    QList<DQFRResultItemPtr> hits;
    for (int entry = 0; entry < m_outlineView->topLevelItemCount(); ++entry) {
        const QTreeWidgetItem* fileRow = m_outlineView->topLevelItem(entry);
        for (int index = 0; index < fileRow->childCount(); ++index) {
            if (fileRow->child(index)->isSelected())
                hits << hitOf(fileRow->child(index));
        }
    }
    hits.removeAll(nullptr);
    return hits;
}

// Finds hits by file, source and key, not by value, so a place still matches after its value was
// read again. The result follows the order of the list, not that of the places.
QList<DQFRResultItemPtr> DQFindAndReplaceViewCtl::hitsAt(const QList<HitPlace>& places) const
{
    QList<DQFRResultItemPtr> hits;
    for (const DQFindResultEntry& entry : m_result.entries) {
        const ZORAudioFilePtr audio = entry.audio.lock();
        for (const DQFRResultItemPtr& hit : entry.hits) {
            const bool selected = std::any_of(places.cbegin(), places.cend(), [&](const HitPlace& place) {
                return place.audio.lock() == audio && place.source == hit->source() && place.key == hit->key();
            });
            // Two files that are gone both lock to null and would compare equal; testing the file
            // itself keeps such hits out.
            if (audio && selected)
                hits << hit;
        }
    }
    return hits;
}

void DQFindAndReplaceViewCtl::requestReplace(PendingReplace replace)
{
    if (!checkParamsValid())
        return;
    // Read before a search can start, since starting one clears the outline and with it the
    // selection.
    const QList<DQFRResultItemPtr> selected = replace == PendingReplace::Selected ? selectedHits()
                                                                                 : QList<DQFRResultItemPtr>();
    if (resultsAreCurrent()) {
        replaceNow(replace, selected);
        return;
    }
    // The hit objects belong to the list about to be replaced, so only their fields are kept.
    QList<HitPlace> places;
    for (const DQFRResultItemPtr& hit : selected)
        places.append({hit->audio(), hit->source(), hit->key()});
    // A search already running for the same query is used as it is instead of being started over.
    if (!isSearching() || m_result.query != currentQuery())
        beginFindWithEndEditting();
    // Storing the request after the search has started is early enough: the text is not empty
    // here, so the results arrive through the event loop, after this method has returned.
    m_pendingReplace = replace;
    m_pendingPlaces = places;
    updateButtonStatus();
}

void DQFindAndReplaceViewCtl::replaceNow(PendingReplace replace, const QList<DQFRResultItemPtr>& selected)
{
    if (replace == PendingReplace::Selected) {
        replaceHits(selected, QStringLiteral("replaceClick"));
        return;
    }
    // Collected from m_result rather than from the rows, which stop at the display limit.
    QList<DQFRResultItemPtr> hits;
    for (const DQFindResultEntry& entry : m_result.entries)
        hits << entry.hits;
    replaceHits(hits, QStringLiteral("replaceAllClick"));
}

void DQFindAndReplaceViewCtl::replaceClick()
{
    requestReplace(PendingReplace::Selected);
}

void DQFindAndReplaceViewCtl::replaceAllClick()
{
    requestReplace(PendingReplace::All);
}

// Uses the texts and options as they stand now. Both ways here first compare the list's query with
// the current one, so the hits belong to this Find text.
void DQFindAndReplaceViewCtl::replaceHits(const QList<DQFRResultItemPtr>& hits, const QString& event)
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    const QString find = m_lblFindTxt->text();
    const QString replace = m_lblReplaceTxt->text();
    for (const DQFRResultItemPtr& hit : hits)
        DQFindReplaceEngine::replaceHit(*hit, find, replace, options());
    // Only the check marks change: keep the rows and the selection.
    for (int entry = 0; entry < m_outlineView->topLevelItemCount(); ++entry) {
        QTreeWidgetItem* fileRow = m_outlineView->topLevelItem(entry);
        for (int index = 0; index < fileRow->childCount(); ++index) {
            const DQFRResultItemPtr hit = hitOf(fileRow->child(index));
            fileRow->child(index)->setText(StatusColumn, hit && hit->replaced() ? QStringLiteral("\u2713") : QString());
        }
    }
    platform::NotificationCenter::defaultCenter().post(DQTagsEditorViewCtlRefreshViewNotification, nullptr);
    // Only that the command ran: the texts are the user's own.
    DQReportCtlMgr::reportEventID(event, std::nullopt);
}

void DQFindAndReplaceViewCtl::outlineViewSelectionDidChange()
{
    const QList<QTreeWidgetItem*> selected = m_outlineView->selectedItems();
    const QTreeWidgetItem* current = m_outlineView->currentItem();
    // The current row can be one just deselected with Ctrl+click; then the last of the remaining
    // selected rows is announced. With nothing selected, value(-1) gives null, hitOf passes that
    // on and nothing is posted.
    const QTreeWidgetItem* row = selected.contains(current) ? current : selected.value(selected.size() - 1);
    if (const DQFRResultItemPtr hit = hitOf(row))
        platform::NotificationCenter::defaultCenter().post(DQFindReplaceSelectionChangeNotification, hit);
    updateButtonStatus();
}

void DQFindAndReplaceViewCtl::itemClicked(QTreeWidgetItem* item)
{
    // File rows cannot be selected; a click on one still shows that file in the library.
    if (!item || item->parent())
        return;
    const int entry = item->data(KeyColumn, EntryRole).toInt();
    if (entry >= m_result.entries.size())
        return;
    // Carries a file where a selected hit sends the hit itself, so observers of this notification
    // must handle both. Nothing is posted once the file is gone.
    if (const ZORAudioFilePtr file = m_result.entries.at(entry).audio.lock())
        platform::NotificationCenter::defaultCenter().post(DQFindReplaceSelectionChangeNotification, file);
}

void DQFindAndReplaceViewCtl::doubleClicked(QTreeWidgetItem* item)
{
    // A double click on a file row yields no hit and posts nothing.
    if (const DQFRResultItemPtr hit = hitOf(item))
        platform::NotificationCenter::defaultCenter().post(DQFindReplaceDoubleClickNotification, hit);
}

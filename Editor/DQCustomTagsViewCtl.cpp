/*
 * Shows the custom fields of the selected files in a table and turns ticks, cell edits and popover
 * input into writes through the transformer. A new set of files marks the rows outdated; they are
 * rebuilt at once, or when the panel is next shown or asked for them. The table model keeps no
 * data of its own: it asks the panel by column identifier and row number, and the panel reads the
 * transformer's row list. Popover input and removal write to the files and then rebuild rows and
 * table, while an edit in a value cell changes its row in place.
 */
#include "Editor/DQCustomTagsViewCtl.h"

#include "DQUIKit/DQPrompter.h"
#include "Editor/DQCustomTagValueTextFieldCell.h"
#include "Editor/DQEditorNotifications.h"
#include "platform/WindowPlacement/WindowPlacement.h"
#include "platform/core/DQLocalizedString.h"
#include "platform/core/Dispatch.h"
#include "platform/core/NotificationCenter.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

// The position in this list is the model's column number, so "tagkey" is column 1. The titles in
// headerData() and the fixed widths in buildView() follow the same order and must change with it.
const QStringList DQCustomTagsViewCtl::ColumnIdentifiers = {QStringLiteral("tagcheck"), QStringLiteral("tagkey"),
                                                            QStringLiteral("tagvalue"), QStringLiteral("tagtype")};

namespace {

// These must match the entries of ColumnIdentifiers exactly: the model compares against them, and
// buildView() looks up their positions, where a miss would give column -1.
const QString CheckColumn = QStringLiteral("tagcheck");
const QString KeyColumn = QStringLiteral("tagkey");
const QString ValueColumn = QStringLiteral("tagvalue");
const QString TypeColumn = QStringLiteral("tagtype");

QString typeText(qint32 type)
{
    return DQLocalizedString(type == DQCustomTagItem::WebUrl ? QStringLiteral("Web Url") : QStringLiteral("Normal Text"));
}

} // namespace

DQCustomTagsTableModel::DQCustomTagsTableModel(DQCustomTagsViewCtl* panel)
    : QAbstractTableModel(panel)
    , m_panel(panel)
{
}

// The model has no copy of the rows, so a reset is enough to make the view ask again. It also
// drops the selection without a selectionChanged signal, so the remove button has to be refreshed
// separately.
void DQCustomTagsTableModel::reload()
{
    beginResetModel();
    endResetModel();
}

int DQCustomTagsTableModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and the cells of a flat table have no children.
    return parent.isValid() ? 0 : int(m_panel->numberOfRowsInTableView());
}

int DQCustomTagsTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(DQCustomTagsViewCtl::ColumnIdentifiers.size());
}

QVariant DQCustomTagsTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const QString& column = DQCustomTagsViewCtl::ColumnIdentifiers.at(index.column());
    const QVariant value = m_panel->tableViewObjectValueForTableColumnRow(column, index.row());
    // The check column answers the check role alone; otherwise the boolean would also appear as
    // text beside the box.
    if (column == CheckColumn)
        return role == Qt::CheckStateRole ? QVariant(value.toBool() ? Qt::Checked : Qt::Unchecked) : QVariant();
    // An invalid value means that the files' values differ. The cell needs this role to know it,
    // because the display role below turns the same case into an empty string.
    if (column == ValueColumn && role == DQCustomTagValueTextFieldCell::MultipleValuesRole)
        return !value.isValid();
    if (role == Qt::DisplayRole || (role == Qt::EditRole && column == ValueColumn))
        return value.isValid() ? value : QVariant(QString());
    return {};
}

QVariant DQCustomTagsTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const QStringList titles = {QString(), QStringLiteral("Tag Key"), QStringLiteral("Tag Value"),
                                       QStringLiteral("Tag Type")};
    return section < titles.size() ? DQLocalizedString(titles.at(section)) : QString();
}

Qt::ItemFlags DQCustomTagsTableModel::flags(const QModelIndex& index) const
{
    // Name and kind get neither extra flag, so the table cannot change what identifies a row. The
    // value stays editable even where the files differ.
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    const QString& column = DQCustomTagsViewCtl::ColumnIdentifiers.at(index.column());
    if (column == CheckColumn)
        flags |= Qt::ItemIsUserCheckable;
    else if (column == ValueColumn)
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool DQCustomTagsTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const QString& column = DQCustomTagsViewCtl::ColumnIdentifiers.at(index.column());
    if (column == CheckColumn && role == Qt::CheckStateRole)
        m_panel->tableViewSetObjectValueForTableColumnRow(value.toInt() == Qt::Checked, column, index.row());
    else if (column == ValueColumn && role == Qt::EditRole)
        m_panel->tableViewSetObjectValueForTableColumnRow(value, column, index.row());
    else
        return false;
    // Sent even when the panel refused a tick, so that the view reads the state again and draws
    // the box as it really is.
    emit dataChanged(index, index);
    return true;
}

DQCustomTagsViewCtl::DQCustomTagsViewCtl(QObject* parent)
    : DQBaseTabItemViewCtl(parent)
{
    m_transformer.setDataSource(this);
    m_transformer.setDelegate(this);
}

DQCustomTagsViewCtl::~DQCustomTagsViewCtl() = default;

QWidget* DQCustomTagsViewCtl::buildView()
{
    auto* view = new QWidget;
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tableView = new QTableView;
    // The model reads its rows through the panel, so the panel is its parent, not the table.
    m_model = new DQCustomTagsTableModel(this);
    m_tableView->setModel(m_model);
    m_tableView->setItemDelegateForColumn(int(ColumnIdentifiers.indexOf(ValueColumn)),
                                          new DQCustomTagValueTextFieldCell(m_tableView));
    m_tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tableView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Double click is left out of the triggers because it opens the popover through
    // tableDoubleClicked().
    m_tableView->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    m_tableView->verticalHeader()->hide();
    m_tableView->setColumnWidth(0, 30);
    m_tableView->setColumnWidth(1, 140);
    m_tableView->horizontalHeader()->setSectionResizeMode(int(ColumnIdentifiers.indexOf(TypeColumn)),
                                                          QHeaderView::ResizeToContents);
    m_tableView->horizontalHeader()->setSectionResizeMode(int(ColumnIdentifiers.indexOf(ValueColumn)), QHeaderView::Stretch);
    layout->addWidget(m_tableView, 1);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(6, 0, 6, 4);
    m_btnAddTag = new QToolButton;
    m_btnAddTag->setText(QStringLiteral("+"));
    m_btnRemoveTag = new QToolButton;
    m_btnRemoveTag->setText(QStringLiteral("\u2212"));
    // The signs say nothing to a screen reader.
    m_btnAddTag->setAccessibleName(QStringLiteral("Add Tag"));
    m_btnRemoveTag->setAccessibleName(QStringLiteral("Remove Tag"));
    bar->addWidget(m_btnAddTag);
    bar->addWidget(m_btnRemoveTag);
    bar->addStretch(1);
    layout->addLayout(bar);
    return view;
}

void DQCustomTagsViewCtl::viewDidLoad()
{
    DQBaseTabItemViewCtl::viewDidLoad();
    connect(m_btnAddTag, &QToolButton::clicked, this, [this] { addTagClicked(m_btnAddTag); });
    connect(m_btnRemoveTag, &QToolButton::clicked, this, &DQCustomTagsViewCtl::removeTagClicked);
    connect(m_tableView, &QTableView::doubleClicked, this, &DQCustomTagsViewCtl::tableDoubleClicked);
    // This selection model came with setModel() in buildView(). Giving the table another model
    // later would replace it and leave this connection on the old one.
    connect(m_tableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &DQCustomTagsViewCtl::tableViewSelectionDidChange);
    view()->installEventFilter(this);
    flushBtnStatus();
}

// Makes rows that flushWithAudioItems() put off, at the moment the panel is shown. The event is
// still passed on to the base class.
bool DQCustomTagsViewCtl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == view() && event->type() == QEvent::Show)
        catchUpRows();
    return DQBaseTabItemViewCtl::eventFilter(watched, event);
}

void DQCustomTagsViewCtl::flushWithAudioItems(const QList<ZORAudioFilePtr>& files)
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    // Asked for first because the steps below use the model and the buttons, which are null until
    // buildView() has run.
    QWidget* panel = view();
    DQBaseTabItemViewCtl::flushWithAudioItems(files);
    // Set before the branch since both ways read it: catchUpRows() returns at once without it, and
    // refreshRemoveButton() uses it to leave the old rows alone.
    m_rowsOutdated = true;
    // Making the rows walks every selected file: behind another tab of a shown window they are
    // made once the panel is shown or asked for them.
    if (panel->isVisible() || !panel->window()->isVisible())
        catchUpRows();
    else
        flushBtnStatus();
    platform::NotificationCenter::defaultCenter().post(DQEditorForceUpdateTabViewItemNotification);
}

// Const because getters such as getApplyAllItems() may have to make the rows first, which is also
// why the transformer and the flag are mutable. The transformer goes before the model, as the
// reset makes the table read the new rows.
void DQCustomTagsViewCtl::reloadDataAndTable() const
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    m_rowsOutdated = false;
    m_transformer.reloadData();
    m_model->reload();
}

void DQCustomTagsViewCtl::catchUpRows() const
{
    if (!m_rowsOutdated)
        return;
    reloadDataAndTable();
    // This leads back here through refreshRemoveButton() and rowsToRemove(). The flag is already
    // off by then, which ends the recursion.
    flushBtnStatus();
}

// Also hides the popover, so a changed row selection or a new set of files closes an input opened
// for the earlier state. Adding depends on the files the library shows, not on the selected rows,
// and stays off without a main controller.
void DQCustomTagsViewCtl::flushBtnStatus() const
{
    m_btnAddTag->setEnabled(m_mainCtl && m_mainCtl->libraryShownFileCount() > 0);
    refreshRemoveButton();
    closePopOver();
}

void DQCustomTagsViewCtl::refreshRemoveButton() const
{
    // Rows not made yet are not asked for: the button is behind another tab until they are.
    m_btnRemoveTag->setEnabled(!m_rowsOutdated && !rowsToRemove().isEmpty());
}

QList<qsizetype> DQCustomTagsViewCtl::selectedRows() const
{
    return selectedRowsOf(m_tableView);
}

// The numbers index the current row list and hold until the next rebuild. With row 2 ticked and
// row 0 selected the result is {2}; with nothing ticked it is {0}.
QList<qsizetype> DQCustomTagsViewCtl::rowsToRemove() const
{
    catchUpRows();
    QList<qsizetype> ticked;
    const QList<DQCustomTagItemPtr> items = m_transformer.tagItems();
    for (qsizetype row = 0; row < items.size(); ++row) {
        if (items.at(row)->allChecked())
            ticked.append(row);
    }
    return ticked.isEmpty() ? selectedRows() : ticked;
}

QWidget* DQCustomTagsViewCtl::popOver() const
{
    return m_inputCtl ? m_inputCtl->view() : nullptr;
}

void DQCustomTagsViewCtl::closePopOver() const
{
    if (QWidget* popover = popOver())
        popover->hide();
}

// With no text row ticked this gives an empty list, not none.
std::optional<QList<QVariantMap>> DQCustomTagsViewCtl::getApplyAllItems() const
{
    return recordsOfType(DQCustomTagItem::NormalText);
}

QList<QVariantMap> DQCustomTagsViewCtl::getURLCusApplyAllItems() const
{
    return recordsOfType(DQCustomTagItem::WebUrl);
}

QList<QVariantMap> DQCustomTagsViewCtl::recordsOfType(qint32 type) const
{
    // The panel may still be behind another tab; without this the records would come from the
    // files given before.
    catchUpRows();
    QList<QVariantMap> records;
    for (const DQCustomTagItemPtr& row : m_transformer.tagItems()) {
        if (row->type() == type && row->allChecked())
            records.append({{DQApplyAllMapKey, row->key()}, {DQApplyAllStringKey, row->value().value_or(QString())}});
    }
    return records;
}

void DQCustomTagsViewCtl::switchAllApplyToAllCheckboxState(qint64 state)
{
    // The model and the buttons used below exist only once the view is built.
    view();
    catchUpRows();
    // Rows holding "Rock", "" and differing values end up ticked, unticked and unticked. A single
    // click in the table is less strict and accepts a shared empty value.
    for (const DQCustomTagItemPtr& row : m_transformer.tagItems())
        row->setAllChecked(state != 0 && !row->value().value_or(QString()).isEmpty());
    m_model->reload();
    flushBtnStatus();
}

bool DQCustomTagsViewCtl::groupIsDirty() const
{
    return m_transformer.isDirtyWithKey(QString());
}

void DQCustomTagsViewCtl::customTagsDirtyStatusChanged()
{
    platform::NotificationCenter::defaultCenter().post(DQEditorForceUpdateTabViewItemNotification);
}

// The input is made once, on first use, and then reused with its earlier content. Callers
// therefore run this first and fill in the name and its editability before showing the popover.
void DQCustomTagsViewCtl::preOpenInputPopOver()
{
    if (!m_inputCtl) {
        m_inputCtl = new DQInputCustomTagViewCtl(this);
        m_inputCtl->view();
        m_inputCtl->setFinishDelegate(this);
        m_inputCtl->setDataSource(this);
    }
    closePopOver();
}

void DQCustomTagsViewCtl::addTagClicked(QWidget* sender)
{
    preOpenInputPopOver();
    m_inputCtl->setTagKey(QString(), QString());
    m_inputCtl->setTagKeyEditable(true);
    if (sender)
        platform::WindowPlacement::popUp(popOver(), sender, sender->rect(), platform::WindowPlacement::Side::Below);
    else
        popOver()->show();
}

void DQCustomTagsViewCtl::flushInputCtl(const DQCustomTagItem& row)
{
    m_inputCtl->setTagKey(row.key(), row.value());
    m_inputCtl->setTagType(row.type());
}

void DQCustomTagsViewCtl::tableDoubleClicked()
{
    const QModelIndex current = m_tableView->currentIndex();
    if (!current.isValid() || current.row() >= numberOfRowsInTableView())
        return;
    preOpenInputPopOver();
    flushInputCtl(*m_transformer.tagItems().at(current.row()));
    // The name is locked because a write under another name would add a second field and leave the
    // old one in the files.
    m_inputCtl->setTagKeyEditable(false);
    // The popover is placed beside the last column's cell. visualRect() gives viewport
    // coordinates, so the viewport is the anchor widget, not the table.
    const QRect rect = m_tableView->visualRect(current.siblingAtColumn(int(ColumnIdentifiers.size()) - 1));
    platform::WindowPlacement::popUp(popOver(), m_tableView->viewport(), rect, platform::WindowPlacement::Side::Right);
}

void DQCustomTagsViewCtl::tableViewSelectionDidChange()
{
    flushBtnStatus();
}

void DQCustomTagsViewCtl::removeTagClicked()
{
    const QList<qsizetype> rows = rowsToRemove();
    if (rows.isEmpty())
        return;
    // Taken after rowsToRemove(), which may itself have rebuilt the list that the numbers point
    // into.
    const QList<DQCustomTagItemPtr> items = m_transformer.tagItems();
    for (qsizetype row : rows) {
        if (row < items.size())
            m_transformer.removeTagForKey(items.at(row)->key(), items.at(row)->type());
    }
    // Done once after the loop, since a rebuild inside it could renumber the rows still waiting to
    // be removed.
    reloadDataAndTable();
    flushBtnStatus();
}

void DQCustomTagsViewCtl::inputCtlDidFinish(const QString& tagKey, const QString& tagValue, qint32 tagType)
{
    // The write must come before the rebuild, which reads the new value back from the files.
    m_transformer.setTagValue(tagValue, tagKey, tagType);
    reloadDataAndTable();
    closePopOver();
}

void DQCustomTagsViewCtl::inputDidCancel()
{
    closePopOver();
}

QList<ZORAudioFilePtr> DQCustomTagsViewCtl::inputCustomTagCtlGetAudioFiles(const DQInputCustomTagViewCtl*) const
{
    return audioFiles();
}

// Counts the rows as last made and does not catch up, so outdated rows stay readable until they
// are replaced.
qsizetype DQCustomTagsViewCtl::numberOfRowsInTableView() const
{
    return m_transformer.tagItems().size();
}

QVariant DQCustomTagsViewCtl::tableViewObjectValueForTableColumnRow(const QString& column, qsizetype row) const
{
    if (row < 0 || row >= numberOfRowsInTableView())
        return {};
    const DQCustomTagItem& item = *m_transformer.tagItems().at(row);
    if (column == CheckColumn)
        return item.allChecked();
    if (column == KeyColumn)
        return item.key();
    // A shared empty value is a valid "", and differing values are an invalid variant; the model
    // relies on that difference.
    if (column == ValueColumn)
        return item.value() ? QVariant(*item.value()) : QVariant();
    if (column == TypeColumn)
        return typeText(item.type());
    return {};
}

void DQCustomTagsViewCtl::tableViewSetObjectValueForTableColumnRow(const QVariant& value, const QString& column, qsizetype row)
{
    if (row < 0 || row >= numberOfRowsInTableView())
        return;
    DQCustomTagItem& item = *m_transformer.tagItems().at(row);
    if (column == CheckColumn) {
        if (item.value()) {
            item.setAllChecked(value.toBool());
            // A tick decides what the remove button acts on: the first one replaces the selection,
            // and clearing the last one brings the selection back.
            refreshRemoveButton();
            return;
        }
        // Ticking a row without a shared value warns and is undone, as there is no one value to
        // apply; clearing passes silently.
        if (value.toBool())
            DQPrompter::current().runWarning(
                DQLocalizedString(QStringLiteral("\"Apply to all\" is not valid for Multiple Values!")), QString(),
                {DQLocalizedString(QStringLiteral("OK"))});
        item.setAllChecked(false);
        return;
    }
    if (column != ValueColumn)
        return;
    const QString text = value.toString();
    // An editor closed without a change, also over values that differ, writes nothing.
    if (item.value() ? *item.value() == text : text.isEmpty())
        return;
    // The row is updated by hand because no rebuild follows here, which keeps the ticks and the
    // selection of the table.
    item.setValue(text);
    m_transformer.setTagValue(text, item.key(), item.type());
}

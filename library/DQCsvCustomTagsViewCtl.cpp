/*
 * Builds a checkbox table of custom tags and keeps the user's ticks in m_tagItems, which is the
 * state the exporter reads back. updateTagItems replaces that list and reloadData redraws the rows
 * from it, so row n of the table always stands for entry n of the list. A click travels the other
 * way, from the table item through the itemChanged handler into the list. The widgets are made on
 * the first call of view() or tableView().
 */
#include "library/DQCsvCustomTagsViewCtl.h"

#include "platform/core/DQLocalizedString.h"
#include "platform/core/Dispatch.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

enum Column { CheckColumn, TagNameColumn, TypeColumn };

} // namespace

DQCsvCustomTagsViewCtl::DQCsvCustomTagsViewCtl(QObject* parent) : QObject(parent) {}

DQCsvCustomTagsViewCtl::~DQCsvCustomTagsViewCtl()
{
    // The view is created without a parent. If a widget that adopted it has already destroyed it,
    // the QPointer is null and this delete does nothing.
    delete m_view;
}

QWidget* DQCsvCustomTagsViewCtl::view()
{
    // The QPointer turns null when the view is destroyed elsewhere, so the next call builds a new
    // one. Its table has no rows until reloadData runs.
    if (m_view)
        return m_view;
    m_view = new QWidget;
    auto* layout = new QVBoxLayout(m_view);
    m_tableView = new QTableWidget(0, 3, m_view);
    m_tableView->setObjectName(QStringLiteral("tableView"));
    m_tableView->setHorizontalHeaderLabels({QString(), DQLocalizedString(QStringLiteral("Tag Name")),
                                            DQLocalizedString(QStringLiteral("Type"))});
    m_tableView->horizontalHeader()->setStretchLastSection(true);
    m_tableView->verticalHeader()->hide();
    m_tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tableView->setMinimumHeight(120);
    connect(m_tableView, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // setItem also raises itemChanged, so m_reloading keeps a redraw from writing back into
        // the list. The other tests drop the name and type columns and any row with no entry
        // behind it.
        if (m_reloading || item->column() != CheckColumn || item->row() >= m_tagItems.size())
            return;
        m_tagItems[item->row()].allChecked = item->checkState() == Qt::Checked;
    });
    layout->addWidget(m_tableView);
    auto* buttons = new QHBoxLayout;
    auto* checkAll = new QPushButton(DQLocalizedString(QStringLiteral("Check All")), m_view);
    auto* uncheckAll = new QPushButton(DQLocalizedString(QStringLiteral("Uncheck All")), m_view);
    checkAll->setObjectName(QStringLiteral("checkAllClick:"));
    uncheckAll->setObjectName(QStringLiteral("unCheckAllClick:"));
    connect(checkAll, &QPushButton::clicked, this, &DQCsvCustomTagsViewCtl::checkAllClick);
    connect(uncheckAll, &QPushButton::clicked, this, &DQCsvCustomTagsViewCtl::unCheckAllClick);
    buttons->addWidget(checkAll);
    buttons->addWidget(uncheckAll);
    buttons->addStretch();
    layout->addLayout(buttons);
    return m_view;
}

QTableWidget* DQCsvCustomTagsViewCtl::tableView()
{
    // Called for its side effect: it makes m_tableView point into a living view before the raw
    // pointer is returned.
    view();
    return m_tableView;
}

void DQCsvCustomTagsViewCtl::updateTagItems(const QList<ZORAudioFilePtr>& shownFiles)
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    m_tagItems = DQExportCSVHelper::getAllCustomTagItems(shownFiles);
    reloadData();
}

void DQCsvCustomTagsViewCtl::checkAllClick()
{
    setAllChecked(true);
}

void DQCsvCustomTagsViewCtl::unCheckAllClick()
{
    setAllChecked(false);
}

void DQCsvCustomTagsViewCtl::setAllChecked(bool checked)
{
    // The list is changed first and the table redrawn from it, so the ticks shown cannot differ
    // from the ones exported.
    for (DQCsvCustomTagItem& item : m_tagItems)
        item.allChecked = checked;
    reloadData();
}

void DQCsvCustomTagsViewCtl::reloadData()
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    QTableWidget* table = tableView();
    m_reloading = true;
    table->setRowCount(int(m_tagItems.size()));
    for (int row = 0; row < m_tagItems.size(); ++row) {
        const DQCsvCustomTagItem& tag = m_tagItems.at(row);
        auto* check = new QTableWidgetItem;
        check->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        check->setCheckState(tag.allChecked ? Qt::Checked : Qt::Unchecked);
        table->setItem(row, CheckColumn, check);
        table->setItem(row, TagNameColumn, new QTableWidgetItem(tag.key));
        const QString type = tag.type == 0 ? QStringLiteral("Normal Text") : QStringLiteral("Web Url");
        table->setItem(row, TypeColumn, new QTableWidgetItem(DQLocalizedString(type)));
    }
    m_reloading = false;
}

#pragma once

#include "Editor/DQBaseTabItemViewCtl.h"
#include "Editor/DQCustomTagsTransformer.h"
#include "Editor/DQInputCustomTagViewCtl.h"

#include <QAbstractTableModel>

class QTableView;
class QToolButton;
class DQCustomTagsViewCtl;

// What the custom tags panel asks of the main window.
class DQCustomTagsMainCtl {
public:
    virtual ~DQCustomTagsMainCtl() = default;
    // How many files the library shows.
    virtual qsizetype libraryShownFileCount() const = 0;
};

// The rows of the custom tags panel as a table of four columns, read and written through the
// panel's table methods.
class DQCustomTagsTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DQCustomTagsTableModel(DQCustomTagsViewCtl* panel);

    void reload();
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

private:
    DQCustomTagsViewCtl* m_panel;
};

// The custom tags panel: the selected files' user-defined text and web-address fields as rows
// with an apply-to-all check each, add and remove buttons, and the input popover that adds or
// changes one field. Main thread only.
class DQCustomTagsViewCtl : public DQBaseTabItemViewCtl,
                            public DQInputCustomTagViewCtlDelegate,
                            public DQInputCustomTagViewCtlDataSource,
                            public DQCustomTagsTransformerDelegate {
    Q_OBJECT
public:
    // The table's columns, by identifier, in their order.
    static const QStringList ColumnIdentifiers;

    explicit DQCustomTagsViewCtl(QObject* parent = nullptr);
    ~DQCustomTagsViewCtl() override;

    DQCustomTagsTransformer* transformer() const override { return &m_transformer; }
    void setMainCtl(DQCustomTagsMainCtl* mainCtl) { m_mainCtl = mainCtl; }
    quint32 tagGroupType() const override { return 3; }

    void flushWithAudioItems(const QList<ZORAudioFilePtr>& files) override;
    // Records of the ticked text rows, and of the ticked web-address rows.
    std::optional<QList<QVariantMap>> getApplyAllItems() const override;
    QList<QVariantMap> getURLCusApplyAllItems() const;
    // Anything but 0 ticks every row whose value the files share and is not empty; 0 clears them.
    void switchAllApplyToAllCheckboxState(qint64 state) override;
    bool groupIsDirty() const override;

    // Actions.
    void addTagClicked(QWidget* sender);
    // Removes rowsToRemove().
    void removeTagClicked();
    void tableDoubleClicked();
    void tableViewSelectionDidChange();

    // The table's data.
    qsizetype numberOfRowsInTableView() const;
    // A check state, a name, a value (invalid for values that differ) or a kind's text.
    QVariant tableViewObjectValueForTableColumnRow(const QString& column, qsizetype row) const;
    void tableViewSetObjectValueForTableColumnRow(const QVariant& value, const QString& column, qsizetype row);

    QTableView* tableView() const { return m_tableView; }
    QToolButton* btnAddTag() const { return m_btnAddTag; }
    QToolButton* btnRemoveTag() const { return m_btnRemoveTag; }
    DQInputCustomTagViewCtl* inputCtl() const { return m_inputCtl; }
    // The popover window; null before the first add or edit.
    QWidget* popOver() const;

    // DQInputCustomTagViewCtlDelegate
    void inputCtlDidFinish(const QString& tagKey, const QString& tagValue, qint32 tagType) override;
    void inputDidCancel() override;
    // DQInputCustomTagViewCtlDataSource
    QList<ZORAudioFilePtr> inputCustomTagCtlGetAudioFiles(const DQInputCustomTagViewCtl* input) const override;
    // DQCustomTagsTransformerDelegate
    void customTagsDirtyStatusChanged() override;

protected:
    QWidget* buildView() override;
    void viewDidLoad() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void reloadDataAndTable() const;
    // Makes the rows of the files given last, where they are not made yet.
    void catchUpRows() const;
    void flushBtnStatus() const;
    void preOpenInputPopOver();
    void flushInputCtl(const DQCustomTagItem& row);
    QList<qsizetype> selectedRows() const;
    // What "−" removes: the ticked rows when any row is ticked, else the selected ones.
    QList<qsizetype> rowsToRemove() const;
    void refreshRemoveButton() const;
    void closePopOver() const;
    QList<QVariantMap> recordsOfType(qint32 type) const;

    mutable DQCustomTagsTransformer m_transformer;
    // The rows are not yet those of the files given last.
    mutable bool m_rowsOutdated = false;
    DQCustomTagsMainCtl* m_mainCtl = nullptr;
    DQInputCustomTagViewCtl* m_inputCtl = nullptr;
    QTableView* m_tableView = nullptr;
    DQCustomTagsTableModel* m_model = nullptr;
    QToolButton* m_btnAddTag = nullptr;
    QToolButton* m_btnRemoveTag = nullptr;
};

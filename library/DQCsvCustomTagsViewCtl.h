#pragma once

#include "library/DQExportCSVHelper.h"

#include <QObject>
#include <QPointer>

class QTableWidget;
class QWidget;

// The checklist of custom tags below the CSV save panel: one row per tag, each unchecked when
// the list is rebuilt. Main thread only.
class DQCsvCustomTagsViewCtl : public QObject {
    Q_OBJECT
public:
    explicit DQCsvCustomTagsViewCtl(QObject* parent = nullptr);
    ~DQCsvCustomTagsViewCtl() override;

    QWidget* view();
    QTableWidget* tableView();
    const QList<DQCsvCustomTagItem>& tagItems() const { return m_tagItems; }

    // Lists the custom tags of the shown files afresh.
    void updateTagItems(const QList<ZORAudioFilePtr>& shownFiles);
    void checkAllClick();
    void unCheckAllClick();

private:
    void reloadData();
    void setAllChecked(bool checked);

    QList<DQCsvCustomTagItem> m_tagItems;
    QPointer<QWidget> m_view;
    QTableWidget* m_tableView = nullptr;
    bool m_reloading = false;
};

#pragma once

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPointer>

class MyTableHeaderViewDelegate;

// A table header that asks its delegate for a menu for the column under the pointer.
class MyTableHeaderView : public QHeaderView {
    Q_OBJECT
public:
    explicit MyTableHeaderView(QWidget* parent = nullptr);

    MyTableHeaderViewDelegate* actionDelegate() const { return m_actionDelegate; }
    // Not owned; the delegate must outlive the header or be reset first.
    void setActionDelegate(MyTableHeaderViewDelegate* delegate) { m_actionDelegate = delegate; }

    // Keeps a selection of its own instead of the table's (see the source).
    void setSelectionModel(QItemSelectionModel* selectionModel) override;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    MyTableHeaderViewDelegate* m_actionDelegate = nullptr;
    QPointer<QItemSelectionModel> m_ownSelection;
};

#pragma once

#include <QPointer>
#include <QTableView>

class JKDropInTipsView;
class MyTableViewDelegate;

// The library's file table: it hands Delete, Space, its row menu and its reloads to a
// delegate, and lays a drop prompt over its parent while it has no rows; drags and drops
// on the prompt are handled as drags and drops on the table.
class MyTableView : public QTableView {
    Q_OBJECT
public:
    explicit MyTableView(QWidget* parent = nullptr);
    ~MyTableView() override;

    QString dropInPrompt() const { return m_dropInPrompt; }
    void setDropInPrompt(const QString& prompt);

    MyTableViewDelegate* reloadDelegate() const { return m_reloadDelegate; }
    // Not owned; the delegate must outlive the table or be reset first.
    void setReloadDelegate(MyTableViewDelegate* delegate) { m_reloadDelegate = delegate; }

    void refreshState(bool highlighted);
    void reloadData();
    void onlineHelpClicked();

    // Null until the prompt was first needed.
    JKDropInTipsView* dropTipView() const { return m_dropTipView; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    JKDropInTipsView* dropTipViewCreatingIt();
    // Hands a drag event on the prompt to this table's own handler, in viewport terms.
    template <class Event, class Owner>
    void passDragFromPrompt(Event* event, void (Owner::*handler)(Event*));
    // A point on a grid line counts as the edge of the cell it borders; the view would take it
    // for the empty space past the last row.
    template <class Event, class Handler>
    void passOffGridLine(Event* event, Handler handler);

    QString m_dropInPrompt;
    MyTableViewDelegate* m_reloadDelegate = nullptr;
    QPointer<JKDropInTipsView> m_dropTipView;
};

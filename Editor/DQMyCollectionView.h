#pragma once

#include <QListView>

class QKeyEvent;

// Told when the Delete key is pressed in the grid.
class DQMyCollectionViewKeyActionDelegate {
public:
    virtual ~DQMyCollectionViewKeyActionDelegate() = default;
    virtual void deleteKeyDown(QKeyEvent* event) { Q_UNUSED(event); }
    // A drag that started in the grid ended, dropped or not.
    virtual void collectionViewDragEnded() {}
};

// The artwork grid: thumbnails flowing in rows. The Delete and Backspace keys go to the action
// delegate and are consumed; every other key goes to the list view.
class DQMyCollectionView : public QListView {
    Q_OBJECT
public:
    explicit DQMyCollectionView(QWidget* parent = nullptr);

    void setActionDelegate(DQMyCollectionViewKeyActionDelegate* delegate) { m_actionDelegate = delegate; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;

private:
    DQMyCollectionViewKeyActionDelegate* m_actionDelegate = nullptr;
};

#pragma once

class MyTableView;
class QMenu;

// Receives the file table's keys, its row menu and its reload notices.
class MyTableViewDelegate {
public:
    virtual ~MyTableViewDelegate() = default;

    // The menu for a right click on a row; null shows none. Owned by the delegate.
    virtual QMenu* menuForRightClick() = 0;
    virtual void deleteFileDown(MyTableView*) {}
    virtual void spaceKeyDown(MyTableView*) {}
    virtual void tableViewReloaded(MyTableView*) {}
};

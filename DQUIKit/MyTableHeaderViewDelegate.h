#pragma once

class MyTableHeaderView;
class QMenu;

// Gives the table header its menu, per column.
class MyTableHeaderViewDelegate {
public:
    virtual ~MyTableHeaderViewDelegate() = default;

    // columnIndex is -1 when no column is under the pointer; null shows no menu.
    virtual QMenu* menuForTableHeaderViewColumnIndex(MyTableHeaderView* headerView, int columnIndex) = 0;
};

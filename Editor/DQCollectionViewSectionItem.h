#pragma once

#include "Editor/DQCollectionViewBaseItem.h"

// A section header of the grid: its caption alone, without a box or a restore button.
class DQCollectionViewSectionItem : public DQCollectionViewBaseItem {
    Q_OBJECT
public:
    using DQCollectionViewBaseItem::DQCollectionViewBaseItem;

    // Headers show the plain caption, without the colon of the fields.
    void setObject(const DQTagEditorItemPtr& item) override;

protected:
    bool hasFieldControls() const override { return false; }
};

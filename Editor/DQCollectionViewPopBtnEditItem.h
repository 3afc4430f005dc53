#pragma once

#include "Editor/DQCollectionViewBaseItem.h"

class QComboBox;

// The rating as one of six entries: blank, then one to five stars; writes "0" to "5".
class DQCollectionViewPopBtnEditItem : public DQCollectionViewBaseItem {
    Q_OBJECT
public:
    using DQCollectionViewBaseItem::DQCollectionViewBaseItem;

    void setObject(const DQTagEditorItemPtr& item) override;
    void ratingPbtnClicked(int index);

    QComboBox* pbtnEditor() const { return m_pbtnEditor; }

protected:
    void buildEditors(QHBoxLayout* editorRow) override;
    void viewDidLoad() override;

private:
    QComboBox* m_pbtnEditor = nullptr;
};

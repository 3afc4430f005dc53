#pragma once

#include "Editor/DQCollectionViewBaseItem.h"

// A flag shown as a check box: "1" when on, "" when off, mixed while the files differ. A
// click on the mixed state turns it on.
class DQCollectionViewCheckboxEditItem : public DQCollectionViewBaseItem {
    Q_OBJECT
public:
    using DQCollectionViewBaseItem::DQCollectionViewBaseItem;

    void setObject(const DQTagEditorItemPtr& item) override;
    void chkPodcastDown();

    QCheckBox* chkPodcast() const { return m_chkPodcast; }

protected:
    void buildEditors(QHBoxLayout* editorRow) override;

private:
    QCheckBox* m_chkPodcast = nullptr;
    bool m_wasOn = false;
};

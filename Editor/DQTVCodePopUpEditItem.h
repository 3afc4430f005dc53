#pragma once

#include "Editor/DQCollectionViewBaseItem.h"
#include "Editor/DQTVShowSpecificTagsTransformer.h"

#include <QList>
#include <QPair>

class QComboBox;

// A TV field stored as a number code and shown as a pop-up of named codes. Subclasses give
// the entries; a pick writes the entry's code in decimal.
class DQTVCodePopUpEditItem : public DQCollectionViewBaseItem {
    Q_OBJECT
public:
    using Entry = QPair<QString, int>; // title, stored code

    using DQCollectionViewBaseItem::DQCollectionViewBaseItem;

    void setObject(const DQTagEditorItemPtr& item) override;
    void pbtnItemClicked(int index);
    // The box is offered exactly while an entry is selected.
    void flushCheckboxState();
    // The index of the entry of that code; -1 when there is none.
    int indexOfCode(int code) const;

    DQTVShowSpecificTagsTransformer* tvTransformer() const;
    QComboBox* popBtn() const { return m_popBtn; }

protected:
    virtual QList<Entry> entries() const = 0;
    void buildEditors(QHBoxLayout* editorRow) override;
    void viewDidLoad() override;

private:
    QComboBox* m_popBtn = nullptr;
    QList<Entry> m_entries;
};

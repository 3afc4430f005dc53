#pragma once

#include "Editor/DQCollectionViewBaseItem.h"

class DQMyTextView;

// A multi-line text; every change writes the whole text into every selected file.
class DQCollectionTextViewEditItem : public DQCollectionViewBaseItem {
    Q_OBJECT
public:
    using DQCollectionViewBaseItem::DQCollectionViewBaseItem;

    void setObject(const DQTagEditorItemPtr& item) override;
    void textDidChange();

    DQMyTextView* textView() const { return m_textView; }

protected:
    void buildEditors(QHBoxLayout* editorRow) override;

private:
    DQMyTextView* m_textView = nullptr;
};

#pragma once

#include "Editor/DQCollectionViewBaseItem.h"

class DQMyTextField;

// A plain text field; every keystroke writes the whole text into every selected file. A text
// the files cannot store is not written: the field keeps it and tells why.
class DQCollectionViewTextFiledEditItem : public DQCollectionViewBaseItem {
    Q_OBJECT
public:
    using DQCollectionViewBaseItem::DQCollectionViewBaseItem;

    void setObject(const DQTagEditorItemPtr& item) override;
    bool controlTextShouldBeginEditing() const { return true; }
    void controlTextDidChange(const QString& text);

    DQMyTextField* lblEditor() const { return m_lblEditor; }

protected:
    void buildEditors(QHBoxLayout* editorRow) override;

private:
    DQMyTextField* m_lblEditor = nullptr;
};

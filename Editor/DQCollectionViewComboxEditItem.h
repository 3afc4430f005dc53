#pragma once

#include "Editor/DQCollectionViewBaseItem.h"

class DQMyComboBox;

namespace platform {
struct Notification;
}

// A free text with suggestions from the user-editable genre, mood or media-kind list.
class DQCollectionViewComboxEditItem : public DQCollectionViewBaseItem {
    Q_OBJECT
public:
    using DQCollectionViewBaseItem::DQCollectionViewBaseItem;

    void setObject(const DQTagEditorItemPtr& item) override;
    // Replaces the suggestions by the list of the descriptor's key; the text stays.
    void updatePopList();
    void listItemsChanged(const platform::Notification& note);
    void controlTextDidChange(const QString& text);
    void comboBoxSelectionDidChange();

    DQMyComboBox* pbtnEditor() const { return m_pbtnEditor; }

protected:
    void buildEditors(QHBoxLayout* editorRow) override;
    void viewDidLoad() override;

private:
    void writeText(const QString& text);

    DQMyComboBox* m_pbtnEditor = nullptr;
};

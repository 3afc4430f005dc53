#pragma once

#include "Editor/DQCollectionViewBaseItem.h"
#include "Editor/DQStandardTagsTransformer.h"

class DQMyTextField;

// The disc number and total.
class DQCollectionViewDiscEditItem : public DQCollectionViewBaseItem {
    Q_OBJECT
public:
    using DQCollectionViewBaseItem::DQCollectionViewBaseItem;

    void setObject(const DQTagEditorItemPtr& item) override;

    DQStandardTagsTransformer* tsformer() const;
    DQMyTextField* lblDiscNum() const { return m_lblDiscNum; }
    DQMyTextField* lblTotalDisc() const { return m_lblTotalDisc; }

protected:
    void buildEditors(QHBoxLayout* editorRow) override;

private:
    // Clears the edited field's placeholder, writes its part and refreshes the restore button.
    void partEdited(DQMyTextField* field, void (DQStandardTagsTransformer::*write)(const std::optional<QString>&),
                    const QString& text);

    DQMyTextField* m_lblDiscNum = nullptr;
    DQMyTextField* m_lblTotalDisc = nullptr;
};

#pragma once

#include "Editor/DQCollectionViewBaseItem.h"

#include <optional>

class DQMyTextField;

// The title field with its "Use file name" box, which acts on the first selected file only
// and remembers the title it replaced until it is switched off or the cell is filled again.
class DQCollectionViewTitleEditItem : public DQCollectionViewBaseItem {
    Q_OBJECT
public:
    using DQCollectionViewBaseItem::DQCollectionViewBaseItem;

    void setObject(const DQTagEditorItemPtr& item) override;
    void controlTextDidChange(const QString& text);
    void useFilenameClicked();
    // The apply-to-all box says what it will apply: the file names or the current title.
    void refreshUseFlnChkState();

    DQMyTextField* lblEditor() const { return m_lblEditor; }
    QCheckBox* chkUseFilename() const { return m_chkUseFilename; }
    const std::optional<QString>& lastTitle() const { return m_lastTitle; }

protected:
    void buildEditors(QHBoxLayout* editorRow) override;

private:
    DQMyTextField* m_lblEditor = nullptr;
    QCheckBox* m_chkUseFilename = nullptr;
    std::optional<QString> m_lastTitle;
};

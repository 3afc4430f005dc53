#pragma once

#include "Editor/DQCollectionViewBaseItem.h"
#include "Editor/DQStandardTagsTransformer.h"

class DQMyTextField;
class QComboBox;

// The track number and total. The number's list starts with the automatic-numbering entry,
// which is only read by the general panel and never written into the files.
class DQCollectionViewTrackEditItem : public DQCollectionViewBaseItem {
    Q_OBJECT
public:
    using DQCollectionViewBaseItem::DQCollectionViewBaseItem;

    void setObject(const DQTagEditorItemPtr& item) override;
    void comboBoxSelectionDidChange();
    // Whether the number's text asks for automatic numbering.
    bool asksForAutoNumbering() const;

    DQStandardTagsTransformer* tsformer() const;
    QComboBox* cmbTrackNum() const { return m_cmbTrackNum; }
    DQMyTextField* lblTotalTrack() const { return m_lblTotalTrack; }

protected:
    void buildEditors(QHBoxLayout* editorRow) override;
    void viewDidLoad() override;

private:
    void trackNumEdited(const QString& text);
    void totalEdited(const QString& text);

    QComboBox* m_cmbTrackNum = nullptr;
    DQMyTextField* m_lblTotalTrack = nullptr;
};

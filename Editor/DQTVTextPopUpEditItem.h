#pragma once

#include "Editor/DQCollectionViewBaseItem.h"
#include "Editor/DQTVShowSpecificTagsTransformer.h"

#include <QStringList>

class DQMyTextField;
class QComboBox;

// A TV field shown as its text beside a pop-up of entries from the rating table: picking an
// entry puts its text into the field and the files; typed text is written when editing ends.
class DQTVTextPopUpEditItem : public DQCollectionViewBaseItem {
    Q_OBJECT
public:
    using DQCollectionViewBaseItem::DQCollectionViewBaseItem;

    void setObject(const DQTagEditorItemPtr& item) override;
    // Builds the pop-up once, after the view has loaded.
    void tryToLoadData();
    // Selects the entry that matches the field's text, or none.
    void relocatePopBtnSelection();
    // With selected files the box is offered exactly while the files share the value.
    void refreshChkBtnState();
    void controlTextDidEndEditing();
    void pbtnItemClicked(int index);

    DQTVShowSpecificTagsTransformer* tvTransformer() const;
    QComboBox* popBtn() const { return m_popBtn; }
    DQMyTextField* lblEditor() const { return m_lblEditor; }
    bool dataLoaded() const { return m_dataLoaded; }

protected:
    // The pop-up titles, in order.
    virtual QStringList loadEntries() = 0;
    // The entry the text stands for; -1 for none.
    virtual int matchingIndex(const QString& text) const = 0;
    // The text a pick of the entry gives, from the field's current text.
    virtual QString textForEntry(int index, const QString& currentText) const = 0;
    void buildEditors(QHBoxLayout* editorRow) override;

private:
    DQMyTextField* m_lblEditor = nullptr;
    QComboBox* m_popBtn = nullptr;
    bool m_dataLoaded = false;
};

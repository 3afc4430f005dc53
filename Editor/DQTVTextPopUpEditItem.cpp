/*
 * Keeps a text field and a pop-up in step over one TV tag. setObject loads the tag's value into
 * the field, and relocatePopBtnSelection then derives the pop-up's selection from that text. Edits
 * travel the other way, from typed text or a picked entry to the transformer. buildEditors has to
 * run before setObject.
 */
#include "Editor/DQTVTextPopUpEditItem.h"

#include "app/controls/DQMyTextField.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QSignalBlocker>

DQTVShowSpecificTagsTransformer* DQTVTextPopUpEditItem::tvTransformer() const
{
    return dynamic_cast<DQTVShowSpecificTagsTransformer*>(transformer());
}

void DQTVTextPopUpEditItem::buildEditors(QHBoxLayout* editorRow)
{
    m_lblEditor = new DQMyTextField;
    m_popBtn = new QComboBox;
    editorRow->addWidget(m_lblEditor, 1);
    editorRow->addWidget(m_popBtn, 1);
    connect(m_lblEditor, &DQMyTextField::editingFinished, this, &DQTVTextPopUpEditItem::controlTextDidEndEditing);
    connect(m_popBtn, &QComboBox::activated, this, &DQTVTextPopUpEditItem::pbtnItemClicked);
}

void DQTVTextPopUpEditItem::tryToLoadData()
{
    if (m_dataLoaded || !isViewLoaded())
        return;
    const QSignalBlocker blocker(m_popBtn);
    m_popBtn->addItems(loadEntries());
    // Adding entries to an empty combo box selects the first one, so the selection is taken back
    // to none.
    m_popBtn->setCurrentIndex(-1);
    m_dataLoaded = true;
}

void DQTVTextPopUpEditItem::setObject(const DQTagEditorItemPtr& item)
{
    DQCollectionViewBaseItem::setObject(item);
    if (hasSelectedFiles())
        tryToLoadData();
    const QSignalBlocker blocker(m_lblEditor);
    m_lblEditor->setStringValue(transformer() ? transformer()->getter(tagKey()) : QString());
    m_lblEditor->setObjectName(tagKey());
    relocatePopBtnSelection();
}

void DQTVTextPopUpEditItem::relocatePopBtnSelection()
{
    {
        const QSignalBlocker blocker(m_popBtn);
        m_popBtn->setCurrentIndex(matchingIndex(m_lblEditor->text()));
    }
    refreshChkBtnState();
}

void DQTVTextPopUpEditItem::refreshChkBtnState()
{
    enableApplyAllWithFiles(m_lblEditor->placeholderText().isEmpty());
}

void DQTVTextPopUpEditItem::controlTextDidEndEditing()
{
    if (!transformer())
        return;
    const QString text = m_lblEditor->text();
    const std::optional<QString> common = transformer()->getter(tagKey());
    // With a common value the write happens when the text differs, even if it is now empty.
    // Without one, an empty field is left alone, so merely leaving it does not blank the files'
    // values.
    if (common ? text != *common : !text.isEmpty()) {
        // Cleared before relocatePopBtnSelection, whose refresh offers the box only for an empty
        // placeholder.
        m_lblEditor->setPlaceholderText(QString());
        transformer()->setter(tagKey(), text);
    }
    relocatePopBtnSelection();
    updateRestoreBtnStatus();
}

void DQTVTextPopUpEditItem::pbtnItemClicked(int index)
{
    if (index < 0 || !transformer())
        return;
    const QString text = textForEntry(index, m_lblEditor->text());
    {
        const QSignalBlocker blocker(m_lblEditor);
        m_lblEditor->setStringValue(text);
    }
    transformer()->setter(tagKey(), text);
    updateRestoreBtnStatus();
}

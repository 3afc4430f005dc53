/*
 * Edits one tag as multi-line text: setObject() fills the editor from the transformer, and each
 * later change is written back through it.
 */
#include "Editor/DQCollectionTextViewEditItem.h"

#include "app/controls/DQMyTextView.h"

#include <QHBoxLayout>
#include <QSignalBlocker>

void DQCollectionTextViewEditItem::buildEditors(QHBoxLayout* editorRow)
{
    m_textView = new DQMyTextView;
    editorRow->addWidget(m_textView);
    connect(m_textView, &DQMyTextView::textChanged, this, &DQCollectionTextViewEditItem::textDidChange);
}

void DQCollectionTextViewEditItem::setObject(const DQTagEditorItemPtr& item)
{
    DQCollectionViewBaseItem::setObject(item);
    // Filling the editor must not reach textDidChange(), which would write the shown text into
    // every selected file.
    const QSignalBlocker blocker(m_textView);
    m_textView->setString(transformer() ? transformer()->getter(tagKey()) : QString());
    m_textView->setObjectName(tagKey());
    enableApplyAllWithFiles(m_textView->placeholderText().isEmpty());
}

void DQCollectionTextViewEditItem::textDidChange()
{
    if (!transformer())
        return;
    transformer()->setter(tagKey(), m_textView->toPlainText());
    updateRestoreBtnStatus();
}

/*
 * Edits one tag as plain text. Each edit is first offered to the transformer's refusalForValue,
 * and only an accepted text is written and followed by a refresh of the restore button.
 */
#include "Editor/DQCollectionViewTextFiledEditItem.h"

#include "app/controls/DQMyTextField.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QToolTip>

void DQCollectionViewTextFiledEditItem::buildEditors(QHBoxLayout* editorRow)
{
    m_lblEditor = new DQMyTextField;
    editorRow->addWidget(m_lblEditor);
    connect(m_lblEditor, &DQMyTextField::textEdited, this, &DQCollectionViewTextFiledEditItem::controlTextDidChange);
}

void DQCollectionViewTextFiledEditItem::setObject(const DQTagEditorItemPtr& item)
{
    DQCollectionViewBaseItem::setObject(item);
    const QSignalBlocker blocker(m_lblEditor);
    m_lblEditor->setStringValue(transformer() ? transformer()->getter(tagKey()) : QString());
    m_lblEditor->setObjectName(tagKey());
    // Drops a refusal left from an earlier descriptor or selection.
    m_lblEditor->setToolTip(QString());
    enableApplyAllWithFiles(m_lblEditor->placeholderText().isEmpty());
}

void DQCollectionViewTextFiledEditItem::controlTextDidChange(const QString& text)
{
    if (!transformer())
        return;
    // Returning before the setter leaves the files with the last accepted text while the field
    // still shows the refused one. The reason appears at once below the field and stays as its
    // tooltip until an accepted edit or a new fill.
    if (const std::optional<QString> refusal = transformer()->refusalForValue(tagKey(), text)) {
        m_lblEditor->setToolTip(*refusal);
        QToolTip::showText(m_lblEditor->mapToGlobal(QPoint(0, m_lblEditor->height())), *refusal, m_lblEditor);
        return;
    }
    m_lblEditor->setToolTip(QString());
    transformer()->setter(tagKey(), text);
    updateRestoreBtnStatus();
}

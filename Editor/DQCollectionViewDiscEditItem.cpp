/*
 * Edits the disc number and the disc total in two fields around a slash. Both are read and written
 * through the standard tags transformer, and each field's edits go through partEdited with the
 * setter of its own part, so changing one leaves the other unwritten.
 */
#include "Editor/DQCollectionViewDiscEditItem.h"

#include "app/controls/DQMyTextField.h"

#include <QHBoxLayout>
#include <QLabel>

DQStandardTagsTransformer* DQCollectionViewDiscEditItem::tsformer() const
{
    // Gives null when no transformer is set or it is of another kind; the fields are then filled
    // empty and edits write nothing.
    return dynamic_cast<DQStandardTagsTransformer*>(transformer());
}

void DQCollectionViewDiscEditItem::buildEditors(QHBoxLayout* editorRow)
{
    m_lblDiscNum = new DQMyTextField;
    m_lblTotalDisc = new DQMyTextField;
    editorRow->addWidget(m_lblDiscNum, 1);
    editorRow->addWidget(new QLabel(QStringLiteral("/")));
    editorRow->addWidget(m_lblTotalDisc, 1);
    connect(m_lblDiscNum, &DQMyTextField::textEdited, this,
            [this](const QString& text) { partEdited(m_lblDiscNum, &DQStandardTagsTransformer::setDiscNum, text); });
    connect(m_lblTotalDisc, &DQMyTextField::textEdited, this,
            [this](const QString& text) { partEdited(m_lblTotalDisc, &DQStandardTagsTransformer::setDiscTotal, text); });
}

void DQCollectionViewDiscEditItem::setObject(const DQTagEditorItemPtr& item)
{
    DQCollectionViewBaseItem::setObject(item);
    DQStandardTagsTransformer* standard = tsformer();
    m_lblDiscNum->setStringValue(standard ? standard->discNum() : QString());
    m_lblTotalDisc->setStringValue(standard ? standard->discTotal() : QString());
    // Both parts must be common to the files: with number 1 in each but totals of 2 and 3, the box
    // stays disabled.
    enableApplyAllWithFiles(m_lblDiscNum->placeholderText().isEmpty() && m_lblTotalDisc->placeholderText().isEmpty());
}

void DQCollectionViewDiscEditItem::partEdited(DQMyTextField* field,
                                              void (DQStandardTagsTransformer::*write)(const std::optional<QString>&),
                                              const QString& text)
{
    field->setPlaceholderText(QString());
    if (DQStandardTagsTransformer* standard = tsformer())
        (standard->*write)(text);
    updateRestoreBtnStatus();
}

/*
 * Shows a numeric tag as a pop-up and writes the picked code back through the transformer. The
 * entries are loaded once with the view, and their order is the order of the pop-up, so one index
 * serves both. Loading must come before setObject() or a pick.
 */
#include "Editor/DQTVCodePopUpEditItem.h"

#include "Editor/DQStringValue.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QSignalBlocker>

DQTVShowSpecificTagsTransformer* DQTVCodePopUpEditItem::tvTransformer() const
{
    // Null when there is no transformer or it is of another type.
    return dynamic_cast<DQTVShowSpecificTagsTransformer*>(transformer());
}

void DQTVCodePopUpEditItem::buildEditors(QHBoxLayout* editorRow)
{
    m_popBtn = new QComboBox;
    editorRow->addWidget(m_popBtn);
    // activated() comes only from the user's choice, so filling or selecting in code does not
    // write the tag.
    connect(m_popBtn, &QComboBox::activated, this, &DQTVCodePopUpEditItem::pbtnItemClicked);
}

void DQTVCodePopUpEditItem::viewDidLoad()
{
    DQCollectionViewBaseItem::viewDidLoad();
    m_entries = entries();
    const QSignalBlocker blocker(m_popBtn);
    for (const Entry& entry : m_entries)
        m_popBtn->addItem(entry.first);
    // Adding the first entry to an empty combo box selects it; clearing that avoids showing a
    // value the files do not have.
    m_popBtn->setCurrentIndex(-1);
}

int DQTVCodePopUpEditItem::indexOfCode(int code) const
{
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries.at(i).second == code)
            return int(i);
    }
    return -1;
}

void DQTVCodePopUpEditItem::setObject(const DQTagEditorItemPtr& item)
{
    DQCollectionViewBaseItem::setObject(item);
    const std::optional<QString> value = transformer() ? transformer()->getter(tagKey()) : QString();
    const QSignalBlocker blocker(m_popBtn);
    // Empty text is tested first because it would read as 0, which can be a real code. Differing,
    // empty or unlisted values select nothing.
    m_popBtn->setCurrentIndex(value && !value->isEmpty() ? indexOfCode(DQStringValue::intValue(*value)) : -1);
    flushCheckboxState();
}

void DQTVCodePopUpEditItem::flushCheckboxState()
{
    chkApplyAll()->setEnabled(m_popBtn->currentIndex() >= 0);
}

void DQTVCodePopUpEditItem::pbtnItemClicked(int index)
{
    // Without this check, a pick with no transformer would dereference null.
    if (index < 0 || index >= m_entries.size() || !transformer())
        return;
    transformer()->setter(tagKey(), QString::number(m_entries.at(index).second));
    flushCheckboxState();
    updateRestoreBtnStatus();
}

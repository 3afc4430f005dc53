/*
 * Shows one flag as a check box and writes it through the transformer on a click. Filling records
 * in m_wasOn whether the box was on, and the click handler flips that record rather than trusting
 * the box.
 */
#include "Editor/DQCollectionViewCheckboxEditItem.h"

#include "Editor/DQStringValue.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QSignalBlocker>

void DQCollectionViewCheckboxEditItem::buildEditors(QHBoxLayout* editorRow)
{
    m_chkPodcast = new QCheckBox;
    editorRow->addWidget(m_chkPodcast);
    connect(m_chkPodcast, &QCheckBox::clicked, this, &DQCollectionViewCheckboxEditItem::chkPodcastDown);
}

void DQCollectionViewCheckboxEditItem::setObject(const DQTagEditorItemPtr& item)
{
    DQCollectionViewBaseItem::setObject(item);
    const std::optional<QString> value = transformer() ? transformer()->getter(tagKey()) : QString();
    const QSignalBlocker blocker(m_chkPodcast);
    m_chkPodcast->setTristate(!value);
    m_chkPodcast->setCheckState(!value ? Qt::PartiallyChecked
                                       : DQStringValue::boolValue(*value) ? Qt::Checked : Qt::Unchecked);
    m_wasOn = m_chkPodcast->checkState() == Qt::Checked;
    enableApplyAllWithFiles(value.has_value());
}

void DQCollectionViewCheckboxEditItem::chkPodcastDown()
{
    // Qt has already moved the box by the time clicked arrives, so the new state comes from
    // m_wasOn. A mixed box was recorded as not on, so its first click gives "1".
    const bool on = !m_wasOn;
    {
        const QSignalBlocker blocker(m_chkPodcast);
        // The files agree after this write, so further clicks must not pass through the mixed
        // state.
        m_chkPodcast->setTristate(false);
        m_chkPodcast->setChecked(on);
    }
    m_wasOn = on;
    if (!transformer())
        return;
    transformer()->setter(tagKey(), on ? QStringLiteral("1") : QString());
    updateRestoreBtnStatus();
}

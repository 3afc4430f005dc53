/*
 * Shows a rating in a drop-down list where an entry's index is its number of stars. Filling turns
 * the stored text into an index, and a pick turns the index back into text for the transformer.
 */
#include "Editor/DQCollectionViewPopBtnEditItem.h"

#include "Editor/DQStringValue.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QSignalBlocker>

void DQCollectionViewPopBtnEditItem::buildEditors(QHBoxLayout* editorRow)
{
    m_pbtnEditor = new QComboBox;
    editorRow->addWidget(m_pbtnEditor);
    connect(m_pbtnEditor, &QComboBox::activated, this, &DQCollectionViewPopBtnEditItem::ratingPbtnClicked);
}

void DQCollectionViewPopBtnEditItem::viewDidLoad()
{
    DQCollectionViewBaseItem::viewDidLoad();
    const QSignalBlocker blocker(m_pbtnEditor);
    // The order matters, because the index is written as the rating: index 3 must be the entry
    // with three stars.
    m_pbtnEditor->addItems({QString(), QStringLiteral("★ (1 star)"), QStringLiteral("★★ (2 star)"),
                            QStringLiteral("★★★ (3 star)"), QStringLiteral("★★★★ (4 star)"),
                            QStringLiteral("★★★★★ (5 star)")});
}

void DQCollectionViewPopBtnEditItem::setObject(const DQTagEditorItemPtr& item)
{
    DQCollectionViewBaseItem::setObject(item);
    const std::optional<QString> value = transformer() ? transformer()->getter(tagKey()) : QString();
    // Over differing ratings the blank entry stands for none of them: applying it to every
    // file would clear their ratings.
    enableApplyAllWithFiles(value.has_value());
    const qint32 stars = value ? DQStringValue::intValue(*value) : 0;
    const QSignalBlocker blocker(m_pbtnEditor);
    // A stored number outside the list, such as 7, shows the blank entry; filling does not change
    // the files.
    m_pbtnEditor->setCurrentIndex(stars >= 0 && stars <= 5 ? stars : 0);
}

void DQCollectionViewPopBtnEditItem::ratingPbtnClicked(int index)
{
    if (!transformer())
        return;
    const QString value = QString::number(index);
    // Picking the rating already stored writes nothing. Differing ratings compare as an empty
    // text, so even the blank entry, "0", counts as a change then.
    if (value == transformer()->getter(tagKey()).value_or(QString()))
        return;
    transformer()->setter(tagKey(), value);
    // The selected files share the rating picked now.
    enableApplyAllWithFiles(true);
    updateRestoreBtnStatus();
}

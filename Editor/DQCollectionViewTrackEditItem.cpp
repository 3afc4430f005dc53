/*
 * Edits the track number in an editable list and the track total in a text field, both through the
 * standard tags transformer. The list offers an automatic-numbering entry ahead of the numbers;
 * picking it writes nothing and only leaves its text in the box, where asksForAutoNumbering finds
 * it. The apply-to-all box concerns the total alone.
 */
#include "Editor/DQCollectionViewTrackEditItem.h"

#include "app/controls/DQMyTextField.h"
#include "platform/core/DQLocalizedString.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

namespace {

// The list entry and the test in asksForAutoNumbering share this text; if they differed, the
// picked entry would be written as a track number.
QString increaseTrackNumText()
{
    return DQLocalizedString(QStringLiteral("IncreaseTrackNum"));
}

} // namespace

DQStandardTagsTransformer* DQCollectionViewTrackEditItem::tsformer() const
{
    return dynamic_cast<DQStandardTagsTransformer*>(transformer());
}

void DQCollectionViewTrackEditItem::buildEditors(QHBoxLayout* editorRow)
{
    m_cmbTrackNum = new QComboBox;
    m_cmbTrackNum->setEditable(true);
    // Qt would otherwise add a typed number to the list when Enter is pressed.
    m_cmbTrackNum->setInsertPolicy(QComboBox::NoInsert);
    // Qt's own completer would finish a typed text from the list, turning "0" into "01" while the
    // user is still typing.
    m_cmbTrackNum->setCompleter(nullptr);
    m_lblTotalTrack = new DQMyTextField;
    editorRow->addWidget(m_cmbTrackNum, 1);
    editorRow->addWidget(new QLabel(QStringLiteral("/")));
    editorRow->addWidget(m_lblTotalTrack, 1);
    connect(m_cmbTrackNum->lineEdit(), &QLineEdit::textEdited, this, &DQCollectionViewTrackEditItem::trackNumEdited);
    connect(m_cmbTrackNum, &QComboBox::activated, this, &DQCollectionViewTrackEditItem::comboBoxSelectionDidChange);
    connect(m_lblTotalTrack, &DQMyTextField::textEdited, this, &DQCollectionViewTrackEditItem::totalEdited);
}

void DQCollectionViewTrackEditItem::viewDidLoad()
{
    DQCollectionViewBaseItem::viewDidLoad();
    const QSignalBlocker blocker(m_cmbTrackNum);
    QStringList entries{increaseTrackNumText()};
    // Two digits each, "01" to "20"; other numbers can still be typed.
    for (int i = 1; i <= 20; ++i)
        entries.append(QString::asprintf("%02d", i));
    m_cmbTrackNum->addItems(entries);
    // Adding entries to an empty box selects the first one, here automatic numbering. Without this
    // line a fresh cell would seem to ask for it.
    m_cmbTrackNum->setEditText(QString());
}

void DQCollectionViewTrackEditItem::setObject(const DQTagEditorItemPtr& item)
{
    DQCollectionViewBaseItem::setObject(item);
    DQStandardTagsTransformer* standard = tsformer();
    // No value means that the files' numbers differ; without a standard transformer the number is
    // simply empty.
    const std::optional<QString> number = standard ? standard->trackNum() : QString();
    {
        const QSignalBlocker blocker(m_cmbTrackNum);
        m_cmbTrackNum->setEditText(number.value_or(QString()));
        // The placeholder belongs to the line edit inside the box, so it is set there, and cleared
        // again when the files agree.
        m_cmbTrackNum->lineEdit()->setPlaceholderText(
            number ? QString() : DQLocalizedString(QStringLiteral("<Multiple Values>")));
    }
    m_lblTotalTrack->setStringValue(standard ? standard->totoalTrack() : QString());
    // Only the total decides: files numbered 1, 2 and 3 that share a total of 12 still enable the
    // box.
    enableApplyAllWithFiles(m_lblTotalTrack->placeholderText().isEmpty());
    chkApplyAll()->setToolTip(applyAllToolTip(DQLocalizedString(QStringLiteral("Total Track Number"))));
}

bool DQCollectionViewTrackEditItem::asksForAutoNumbering() const
{
    // The text may hold more than the entry, and its case does not matter. Before the editors are
    // built the answer is no.
    return m_cmbTrackNum && m_cmbTrackNum->currentText().contains(increaseTrackNumText(), Qt::CaseInsensitive);
}

void DQCollectionViewTrackEditItem::trackNumEdited(const QString& text)
{
    // The typed number replaces the differing ones, so the hint about multiple values goes.
    m_cmbTrackNum->lineEdit()->setPlaceholderText(QString());
    if (DQStandardTagsTransformer* standard = tsformer())
        standard->setTrackNum(text);
    updateRestoreBtnStatus();
}

void DQCollectionViewTrackEditItem::totalEdited(const QString& text)
{
    m_lblTotalTrack->setPlaceholderText(QString());
    if (DQStandardTagsTransformer* standard = tsformer())
        standard->setTotoalTrack(text);
    updateRestoreBtnStatus();
}

void DQCollectionViewTrackEditItem::comboBoxSelectionDidChange()
{
    DQStandardTagsTransformer* standard = tsformer();
    // With automatic numbering picked, the files keep their numbers and the placeholder stays as
    // it was.
    if (standard && !asksForAutoNumbering()) {
        m_cmbTrackNum->lineEdit()->setPlaceholderText(QString());
        standard->setTrackNum(m_cmbTrackNum->currentText());
    }
    updateRestoreBtnStatus();
}

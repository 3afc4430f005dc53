/*
 * Supplies the frame of an edit cell: a caption, a restore button, an apply-to-all box and a row
 * that a subclass fills with its editors. The panel sets the transformer and then calls
 * setObject(), which builds the view if needed and loads the caption, tick and dirty state;
 * subclasses extend it to load their editor. Ticks are written to the descriptor, while restoring
 * goes through the transformer to the files. Changes of the restore button are announced by
 * notification.
 */
#include "Editor/DQCollectionViewBaseItem.h"

#include "Editor/DQEditorNotifications.h"
#include "app/controls/DQElidingLabel.h"
#include "app/controls/DQSaveAllTip.h"
#include "app/controls/DQWheelGuard.h"
#include "platform/core/DQLocalizedString.h"
#include "platform/core/NotificationCenter.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

DQCollectionViewBaseItem::DQCollectionViewBaseItem(QObject* parent)
    : DQMyGridCollectionViewItem(parent)
{
}

DQCollectionViewBaseItem::~DQCollectionViewBaseItem()
{
    delete m_view;
}

QWidget* DQCollectionViewBaseItem::view()
{
    if (!m_view) {
        // Built on demand and not in the constructor, where the virtual hasFieldControls() and
        // buildEditors() calls could not reach the subclass.
        buildView();
        viewDidLoad();
    }
    return m_view;
}

void DQCollectionViewBaseItem::buildView()
{
    m_view = new QWidget;
    auto* column = new QVBoxLayout(m_view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    auto* captionRow = m_captionRow = new QHBoxLayout;
    // A caption is cut only in a cell narrower than the caption itself.
    m_lblTitle = new DQElidingLabel;
    captionRow->addWidget(m_lblTitle, 1);
    column->addLayout(captionRow);
    // A cell without field controls ends here with its caption alone; its box, button and editor
    // row are never made, hence the null checks in the other methods.
    if (!hasFieldControls())
        return;
    m_chkApplyAll = new QCheckBox;
    // In a narrow cell the caption stays whole and the box's own words give way first.
    m_chkApplyAll->setMinimumWidth(m_chkApplyAll->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, m_chkApplyAll));
    m_btnRestore = new QToolButton;
    m_btnRestore->setText(QStringLiteral("\u21BA"));
    m_btnRestore->setAutoRaise(true);
    // Tab walks from field to field; the box and the button beside a caption take the mouse.
    m_chkApplyAll->setFocusPolicy(Qt::ClickFocus);
    m_btnRestore->setFocusPolicy(Qt::ClickFocus);
    captionRow->addWidget(m_btnRestore);
    captionRow->addWidget(m_chkApplyAll);
    auto* editorRow = m_editorRow = new QHBoxLayout;
    editorRow->setSpacing(4);
    buildEditors(editorRow);
    column->addLayout(editorRow, 1);
    // A wheel turned to scroll the panel passes over the cells: it changes no value.
    DQWheelGuard::guardValueControls(m_view);
    // clicked fires for the user's clicks and not for setChecked(), so loading a cell never counts
    // as a tick.
    connect(m_chkApplyAll, &QCheckBox::clicked, this, &DQCollectionViewBaseItem::applyAllClicked);
    connect(m_btnRestore, &QToolButton::clicked, this, &DQCollectionViewBaseItem::restoreClicked);
}

void DQCollectionViewBaseItem::buildEditors(QHBoxLayout*)
{
}

void DQCollectionViewBaseItem::viewDidLoad()
{
    if (m_chkApplyAll)
        m_chkApplyAll->setText(DQLocalizedString(QStringLiteral("Apply to all")));
    if (m_btnRestore)
        m_btnRestore->hide();
}

QString DQCollectionViewBaseItem::tagKey() const
{
    return m_editorItem ? m_editorItem->tagKey() : QString();
}

bool DQCollectionViewBaseItem::hasSelectedFiles() const
{
    return m_transformer && !m_transformer->audioFiles().isEmpty();
}

void DQCollectionViewBaseItem::enableApplyAllWithFiles(bool enabled)
{
    // Without files the box stays as setObject() left it, disabled.
    if (m_chkApplyAll && hasSelectedFiles())
        m_chkApplyAll->setEnabled(enabled);
}

int DQCollectionViewBaseItem::wholeWidth() const
{
    // keepCellsWhole() ignores a 0, so a cell without a view has no say in the panel's width.
    if (!m_view)
        return 0;
    int caption = m_lblTitle->fontMetrics().horizontalAdvance(m_lblTitle->text());
    if (m_chkApplyAll)
        caption += 2 * m_captionRow->spacing() + m_btnRestore->sizeHint().width() + m_chkApplyAll->sizeHint().width();
    // Room for a value of about a dozen characters beside what the row holds at its narrowest.
    constexpr int ValueCharacters = 12;
    const int editors = m_editorRow
        ? m_editorRow->minimumSize().width() + m_view->fontMetrics().averageCharWidth() * ValueCharacters
        : 0;
    // The wider row wins. A caption of 60, two gaps of 6, a button of 20 and a box of 90 make 182;
    // editors of at least 100 plus 12 characters of 7 make 184, so the cell needs 184.
    return std::max(caption, editors);
}

QString DQCollectionViewBaseItem::localizedTitle() const
{
    return m_editorItem ? DQLocalizedString(m_editorItem->title().value_or(QString())) : QString();
}

QString DQCollectionViewBaseItem::applyAllToolTip(const QString& caption)
{
    return DQLocalizedFormat(QStringLiteral("apply \"%@\" to all files in library"), {caption});
}

void DQCollectionViewBaseItem::setObject(const DQTagEditorItemPtr& item)
{
    // The descriptor goes in first because localizedTitle() and tagKey() read it, and view() must
    // follow before any control is touched.
    setEditorItem(item);
    view();
    const QString caption = localizedTitle();
    if (m_chkApplyAll) {
        const QSignalBlocker blocker(m_chkApplyAll);
        m_chkApplyAll->setChecked(item && item->applyAllChecked());
        m_chkApplyAll->setToolTip(applyAllToolTip(caption));
        // The base only switches the box off here; switching it on is left to
        // enableApplyAllWithFiles().
        if (!hasSelectedFiles())
            m_chkApplyAll->setEnabled(false);
    }
    if (m_lblTitle) {
        m_lblTitle->setText(caption + u':');
        // Holding the label at its full text width makes the layout take space from the box before
        // the caption.
        m_lblTitle->setMinimumWidth(m_lblTitle->fontMetrics().horizontalAdvance(m_lblTitle->text()));
    }
    updateRestoreBtnStatus();
}

void DQCollectionViewBaseItem::updateRestoreBtnStatus()
{
    if (!m_btnRestore)
        return;
    const bool wasHidden = m_btnRestore->isHidden();
    const bool hidden = !(m_transformer && m_transformer->isDirtyWithKey(tagKey()));
    m_btnRestore->setHidden(hidden);
    // Posted only on a real change, since this runs on every load and edit. The button is already
    // switched by then, so an observer asking groupIsDirty() gets the new state.
    if (hidden != wasHidden)
        platform::NotificationCenter::defaultCenter().post(DQEditorViewItemRestoreStatusChangedNotification, nullptr,
                                                           {{QStringLiteral("tagKey"), tagKey()}});
}

void DQCollectionViewBaseItem::applyAllClicked()
{
    if (!m_editorItem || !m_chkApplyAll)
        return;
    // The tick is kept in the descriptor, where applyAllRecords() collects it and the next
    // setObject() finds it.
    m_editorItem->setApplyAllChecked(m_chkApplyAll->isChecked());
    if (m_chkApplyAll->isChecked())
        DQSaveAllTip::promptForSaveAllCheckboxClick();
}

void DQCollectionViewBaseItem::restoreClicked()
{
    if (!hasSelectedFiles())
        return;
    m_transformer->restore(tagKey());
    updateRestoreBtnStatus();
    // Loads the cell again through the virtual setObject(), so that the subclass's editor shows
    // the restored value.
    setObject(m_editorItem);
}

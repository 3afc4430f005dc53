/*
 * Edits the title and can replace it by the file's name. Typing writes through the transformer to
 * the selected files, while the file-name box reads and writes the first selected file directly.
 * Switching that box on keeps the old title in m_lastTitle, and switching it off puts it back. The
 * state of the box also decides the wording of the apply-to-all box.
 */
#include "Editor/DQCollectionViewTitleEditItem.h"

#include "Editor/DQCommonValueCache.h"
#include "app/controls/DQMyTextField.h"
#include "platform/core/DQLocalizedString.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QSignalBlocker>

namespace {

// The file name without its last extension.
QString nameWithoutExtension(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    // "01.Song.mp3" gives "01.Song". A name without a dot, or with its only dot in front like
    // ".mp3", is kept whole so that the title does not become empty.
    return dot > 0 ? fileName.left(dot) : fileName;
}

} // namespace

void DQCollectionViewTitleEditItem::buildEditors(QHBoxLayout* editorRow)
{
    m_lblEditor = new DQMyTextField;
    m_chkUseFilename = new QCheckBox;
    editorRow->addWidget(m_lblEditor, 1);
    editorRow->addWidget(m_chkUseFilename);
    connect(m_lblEditor, &DQMyTextField::textEdited, this, &DQCollectionViewTitleEditItem::controlTextDidChange);
    connect(m_chkUseFilename, &QCheckBox::clicked, this, &DQCollectionViewTitleEditItem::useFilenameClicked);
}

void DQCollectionViewTitleEditItem::setObject(const DQTagEditorItemPtr& item)
{
    DQCollectionViewBaseItem::setObject(item);
    // The remembered title belongs to the file shown before and must not be restored into another
    // one.
    m_lastTitle.reset();
    const QSignalBlocker blocker(m_lblEditor);
    m_lblEditor->setStringValue(transformer() ? transformer()->getter(tagKey()) : QString());
    m_lblEditor->setObjectName(tagKey());
    m_chkUseFilename->setText(DQLocalizedString(QStringLiteral("Use file name")));
    m_chkUseFilename->setChecked(false);
    // Reads the file-name box, so it has to run after the box is cleared.
    refreshUseFlnChkState();
    m_chkUseFilename->setEnabled(hasSelectedFiles());
    enableApplyAllWithFiles(m_lblEditor->placeholderText().isEmpty());
}

void DQCollectionViewTitleEditItem::refreshUseFlnChkState()
{
    const bool useName = m_chkUseFilename->isChecked();
    chkApplyAll()->setText(DQLocalizedString(useName ? QStringLiteral("Use file name for all Titles")
                                                     : QStringLiteral("Apply to all")));
    chkApplyAll()->setToolTip(DQLocalizedString(useName ? QStringLiteral("Use file name for all Titles in library")
                                                        : QStringLiteral("Apply current Title to all files in library")));
}

void DQCollectionViewTitleEditItem::controlTextDidChange(const QString& text)
{
    if (!transformer())
        return;
    transformer()->setter(tagKey(), text);
    // A typed title is no longer the file name. setChecked does not emit clicked, so this does not
    // run useFilenameClicked and restore the old title over the typed one.
    m_chkUseFilename->setChecked(false);
    refreshUseFlnChkState();
    updateRestoreBtnStatus();
}

void DQCollectionViewTitleEditItem::useFilenameClicked()
{
    // Also guards first() below, which needs a list that is not empty.
    if (!hasSelectedFiles())
        return;
    // A write over many files goes on in steps over later turns of the event loop. It is completed
    // here so that no step remains to run after the direct change to the first file.
    DQCommonValueCache::shared().finishWrites();
    const ZORAudioFilePtr file = transformer()->audioFiles().first();
    refreshUseFlnChkState();
    if (m_chkUseFilename->isChecked()) {
        // Must be read before the setter below replaces it.
        m_lastTitle = file->getter(tagKey());
        const QString name = nameWithoutExtension(file->fileName());
        file->setter(tagKey(), name);
        m_lblEditor->setStringValue(name);
    } else {
        if (m_lastTitle) {
            file->setter(tagKey(), *m_lastTitle);
            m_lastTitle.reset();
        }
        // Shows what the file holds now, whether or not a title was put back.
        m_lblEditor->setStringValue(file->getter(tagKey()));
    }
    updateRestoreBtnStatus();
}

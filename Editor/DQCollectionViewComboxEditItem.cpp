/*
 * Edits a text tag in a combo box whose suggestions come from the custom list that belongs to the
 * tag's key. Filling the cell reloads the suggestions when the key changes and then shows the
 * files' common value. A list-change notification reloads them for the matching key only. Typing
 * and picking both end in writeText, which passes the text to the transformer and refreshes the
 * restore button.
 */
#include "Editor/DQCollectionViewComboxEditItem.h"

#include "Editor/DQItemsListCustomMgr.h"
#include "app/controls/DQMyComboBox.h"
#include "app/core/DQAppNotifications.h"
#include "platform/core/DQLog.h"
#include "platform/core/NotificationCenter.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalBlocker>

namespace {

// The list each key offers and the list name its change notification carries.
struct ListOfKey {
    // Compared with the descriptor's key; it can differ from the list name, as "mediaType" does
    // from "mediakind".
    const char* tagKey;
    const char* listName;
    const QStringList& (DQItemsListCustomMgr::*list)() const;
};

const ListOfKey listsOfKeys[] = {
    {"genre", "genre", &DQItemsListCustomMgr::aryGenres},
    {"mood", "mood", &DQItemsListCustomMgr::aryMood},
    {"mediaType", "mediakind", &DQItemsListCustomMgr::aryMediaKind},
};

// Gives null for a key without a list; callers then leave the suggestions alone.
const ListOfKey* listOfKey(const QString& tagKey)
{
    for (const ListOfKey& entry : listsOfKeys) {
        if (tagKey == QLatin1String(entry.tagKey))
            return &entry;
    }
    return nullptr;
}

} // namespace

void DQCollectionViewComboxEditItem::buildEditors(QHBoxLayout* editorRow)
{
    m_pbtnEditor = new DQMyComboBox;
    editorRow->addWidget(m_pbtnEditor);
    connect(m_pbtnEditor->lineEdit(), &QLineEdit::textEdited, this,
            &DQCollectionViewComboxEditItem::controlTextDidChange);
    connect(m_pbtnEditor, &DQMyComboBox::activated, this, &DQCollectionViewComboxEditItem::comboBoxSelectionDidChange);
}

void DQCollectionViewComboxEditItem::viewDidLoad()
{
    DQCollectionViewBaseItem::viewDidLoad();
    platform::NotificationCenter::defaultCenter().addObserver(
        DQCustomListItemsChangedNotification, nullptr,
        [this](const platform::Notification& note) { listItemsChanged(note); }, this);
    updatePopList();
}

void DQCollectionViewComboxEditItem::updatePopList()
{
    const ListOfKey* entry = listOfKey(tagKey());
    if (!m_pbtnEditor || !entry)
        return;
    const QSignalBlocker blocker(m_pbtnEditor);
    // Clearing and refilling the box disturbs its edit text, so the text is saved first and put
    // back last. A value that is not in the new list survives this way.
    const QString text = m_pbtnEditor->currentText();
    m_pbtnEditor->clear();
    m_pbtnEditor->addItems((DQItemsListCustomMgr::sharedMgr().*(entry->list))());
    m_pbtnEditor->setEditText(text);
}

void DQCollectionViewComboxEditItem::setObject(const DQTagEditorItemPtr& item)
{
    // Both are read before the base call, since afterwards the cell answers for the new
    // descriptor.
    const QString previousKey = tagKey();
    const bool hadItem = editorItem() != nullptr;
    DQCollectionViewBaseItem::setObject(item);
    // Refilling for the same key keeps the suggestions; changes to the list itself arrive through
    // listItemsChanged.
    if (!hadItem || previousKey != tagKey())
        updatePopList();
    const QSignalBlocker blocker(m_pbtnEditor);
    m_pbtnEditor->setStringValue(transformer() ? transformer()->getter(tagKey()) : QString());
    m_pbtnEditor->setObjectName(tagKey());
    // This must follow setStringValue: a placeholder left by the fill means that the files have no
    // common value to apply.
    enableApplyAllWithFiles(m_pbtnEditor->placeholderString().isEmpty());
}

void DQCollectionViewComboxEditItem::listItemsChanged(const platform::Notification& note)
{
    const ListOfKey* entry = listOfKey(tagKey());
    // The notification carries the list name, not the tag key: a cell for "mediaType" reacts to
    // "mediakind" and ignores "genre".
    if (entry && note.userInfo.value(DQCustomListNotiUInfoKey).toString() == QLatin1String(entry->listName))
        updatePopList();
}

void DQCollectionViewComboxEditItem::writeText(const QString& text)
{
    // The text now goes to all selected files, so a hint about differing values no longer fits.
    m_pbtnEditor->setPlaceholderString(QString());
    if (transformer())
        transformer()->setter(tagKey(), text);
    updateRestoreBtnStatus();
}

void DQCollectionViewComboxEditItem::controlTextDidChange(const QString& text)
{
    writeText(text);
}

void DQCollectionViewComboxEditItem::comboBoxSelectionDidChange()
{
    qCDebug(DQLog) << "selection changed...";
    // The signal carries an index, while the tag stores the text, so the text is read back from
    // the box.
    writeText(m_pbtnEditor->currentText());
}

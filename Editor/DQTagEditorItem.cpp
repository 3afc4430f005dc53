/*
 * Makes the shared items that describe the fields of a tag panel. The factories for text fields,
 * check boxes, combo boxes and pop-up buttons differ in the identifier they pass. Each ends in the
 * three-argument itemWithKey, either directly with a given title or through the two-argument one,
 * which looks the title up in ZORTagMap.
 */
#include "Editor/DQTagEditorItem.h"

#include "engine/ZORTagMap.h"

const QString DQTagEditorSectionKey = QStringLiteral("Section");

namespace {

// These strings name edit-cell classes, so renaming such a class means changing its string here
// too.
const QString textFieldIdentifier = QStringLiteral("DQCollectionViewTextFiledEditItem");
const QString checkboxIdentifier = QStringLiteral("DQCollectionViewCheckboxEditItem");
const QString comboxIdentifier = QStringLiteral("DQCollectionViewComboxEditItem");
const QString popBtnIdentifier = QStringLiteral("DQCollectionViewPopBtnEditItem");

} // namespace

DQTagEditorItemPtr DQTagEditorItem::itemWithKey(const QString& tagKey, const std::optional<QString>& title,
                                                const QString& identifier)
{
    auto item = std::make_shared<DQTagEditorItem>();
    item->setTagKey(tagKey);
    item->setTitle(title);
    item->setIdentifier(identifier);
    return item;
}

// The second argument is the identifier, not a title; a caller with its own title needs the
// three-argument form.
DQTagEditorItemPtr DQTagEditorItem::itemWithKey(const QString& tagKey, const QString& identifier)
{
    return itemWithKey(tagKey, ZORTagMap::sharedMap().getTagNameWithKey(tagKey), identifier);
}

DQTagEditorItemPtr DQTagEditorItem::textFieldItemWithKey(const QString& tagKey)
{
    return itemWithKey(tagKey, textFieldIdentifier);
}

DQTagEditorItemPtr DQTagEditorItem::textFieldItemWithKey(const QString& tagKey, const QString& title)
{
    return itemWithKey(tagKey, title, textFieldIdentifier);
}

DQTagEditorItemPtr DQTagEditorItem::checkboxItemWithKey(const QString& tagKey)
{
    return itemWithKey(tagKey, checkboxIdentifier);
}

DQTagEditorItemPtr DQTagEditorItem::checkboxItemWithKey(const QString& tagKey, const QString& title)
{
    return itemWithKey(tagKey, title, checkboxIdentifier);
}

DQTagEditorItemPtr DQTagEditorItem::comboxItemWithKey(const QString& tagKey)
{
    return itemWithKey(tagKey, comboxIdentifier);
}

DQTagEditorItemPtr DQTagEditorItem::comboxItemWithKey(const QString& tagKey, const QString& title)
{
    return itemWithKey(tagKey, title, comboxIdentifier);
}

DQTagEditorItemPtr DQTagEditorItem::popBtnItemWithKey(const QString& tagKey)
{
    return itemWithKey(tagKey, popBtnIdentifier);
}

DQTagEditorItemPtr DQTagEditorItem::popBtnItemWithKey(const QString& tagKey, const QString& title)
{
    return itemWithKey(tagKey, title, popBtnIdentifier);
}

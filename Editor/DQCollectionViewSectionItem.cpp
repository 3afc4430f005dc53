/*
 * Fills a section header: view() comes first because it creates the caption label used below.
 */
#include "Editor/DQCollectionViewSectionItem.h"

#include <QLabel>

void DQCollectionViewSectionItem::setObject(const DQTagEditorItemPtr& item)
{
    setEditorItem(item);
    view();
    QFont font = lblTitle()->font();
    font.setBold(true);
    lblTitle()->setFont(font);
    lblTitle()->setText(localizedTitle());
}

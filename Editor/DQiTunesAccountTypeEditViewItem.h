/*
 * Supplies the two store account types, iTunes as 0 and AOL as 1, to the code pop-up.
 */
#pragma once

#include "Editor/DQTVCodePopUpEditItem.h"

// The store account type (iTuensAccountType).
class DQiTunesAccountTypeEditViewItem : public DQTVCodePopUpEditItem {
    Q_OBJECT
public:
    using DQTVCodePopUpEditItem::DQTVCodePopUpEditItem;

protected:
    QList<Entry> entries() const override { return {{QStringLiteral("iTunes"), 0}, {QStringLiteral("AOL"), 1}}; }
};

#pragma once

#include "Editor/DQTVTextPopUpEditItem.h"

// The store country (iTuensCountry), stored as the country's store code.
class DQiTunesCountryEditViewItem : public DQTVTextPopUpEditItem {
    Q_OBJECT
public:
    using DQTVTextPopUpEditItem::DQTVTextPopUpEditItem;

protected:
    QStringList loadEntries() override;
    int matchingIndex(const QString& text) const override;
    QString textForEntry(int index, const QString& currentText) const override;
};

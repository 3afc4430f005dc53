#pragma once

#include "Editor/DQTVRatingSubItem.h"
#include "Editor/DQTVTextPopUpEditItem.h"

// The TV rating (tvRating), "prefix|code|value|" with an optional fourth field, over the
// ratings of the rating table; ratings with the same title are offered once, the first wins.
class DQTVRatingEditItem : public DQTVTextPopUpEditItem {
    Q_OBJECT
public:
    using DQTVTextPopUpEditItem::DQTVTextPopUpEditItem;

    const QList<DQTVRatingSubItemPtr>& ratingItems() const { return m_ratingItems; }

protected:
    QStringList loadEntries() override;
    int matchingIndex(const QString& text) const override;
    QString textForEntry(int index, const QString& currentText) const override;

private:
    QList<DQTVRatingSubItemPtr> m_ratingItems;
};

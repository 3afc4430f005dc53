/*
 * Supplies the four advisory titles and their codes to the code pop-up.
 */
#pragma once

#include "Editor/DQTVCodePopUpEditItem.h"

// The content advisory (tvContentRating).
class DQiTunesContentRatingEditViewItem : public DQTVCodePopUpEditItem {
    Q_OBJECT
public:
    using DQTVCodePopUpEditItem::DQTVCodePopUpEditItem;

    int getIndexWithRatingValue(int code) const { return indexOfCode(code); }

protected:
    QList<Entry> entries() const override
    {
        // Codes and positions are not the same: "Explicit (Old)" is code 4 at position 3.
        return {{QStringLiteral("None"), 0}, {QStringLiteral("Explicit"), 1}, {QStringLiteral("Clean"), 2},
                {QStringLiteral("Explicit (Old)"), 4}};
    }
};

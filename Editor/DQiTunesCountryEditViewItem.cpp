/*
 * Lets a store country be picked by name while the field holds its numeric store code. All three
 * overrides rely on the order of the same rating table, so a pop-up row is also the index of its
 * country there.
 */
#include "Editor/DQiTunesCountryEditViewItem.h"

#include "Editor/DQStringValue.h"
#include "Editor/DQTVRatingsHelper.h"
#include "platform/core/DQLog.h"

#include <QDebug>

QStringList DQiTunesCountryEditViewItem::loadEntries()
{
    QStringList names;
    for (const DQTVRatingItemPtr& country : DQTVRatingsHelper::shared().ratingItems())
        names.append(country->country());
    return names;
}

int DQiTunesCountryEditViewItem::matchingIndex(const QString& text) const
{
    if (text.isEmpty())
        return -1;
    const QList<DQTVRatingItemPtr>& countries = DQTVRatingsHelper::shared().ratingItems();
    for (qsizetype i = 0; i < countries.size(); ++i) {
        // The first country with this code wins if several share it.
        if (countries.at(i)->storeCode() == DQStringValue::intValue(text))
            return int(i);
    }
    return -1;
}

QString DQiTunesCountryEditViewItem::textForEntry(int index, const QString&) const
{
    const DQTVRatingItem& country = *DQTVRatingsHelper::shared().ratingItems().at(index);
    qCDebug(DQLog).noquote() << "sel item :" << country.country();
    return QString::number(country.storeCode());
}

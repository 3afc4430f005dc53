/*
 * Builds a country and its ratings from one JSON object, linking each rating to the country before
 * storing the list.
 */
#include "Editor/DQTVRatingItem.h"

#include <QJsonArray>

DQTVRatingItemPtr DQTVRatingItem::itemWithDictionary(const QJsonObject& dictionary)
{
    auto item = std::make_shared<DQTVRatingItem>();
    item->setCountry(dictionary.value(QLatin1String("country")).toString());
    item->setStoreCode(dictionary.value(QLatin1String("storeCode")).toInteger());
    QList<DQTVRatingSubItemPtr> ratings;
    for (const QJsonValue& rating : dictionary.value(QLatin1String("ratings")).toArray()) {
        DQTVRatingSubItemPtr sub = DQTVRatingSubItem::itemWithDictionary(rating.toObject());
        // A plain pointer avoids an ownership cycle, but a rating kept longer than its country
        // must not use its parent.
        sub->setParent(item.get());
        ratings.append(sub);
    }
    item->setRatings(ratings);
    return item;
}

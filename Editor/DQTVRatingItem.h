#pragma once

#include "Editor/DQTVRatingSubItem.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>

class DQTVRatingItem;
using DQTVRatingItemPtr = std::shared_ptr<DQTVRatingItem>;

// One store country of the rating table with its ratings in table order.
class DQTVRatingItem {
public:
    // "storeCode" that is not a number reads as 0; the ratings point back at the new item.
    static DQTVRatingItemPtr itemWithDictionary(const QJsonObject& dictionary);

    const QString& country() const { return m_country; }
    void setCountry(const QString& value) { m_country = value; }
    qint64 storeCode() const { return m_storeCode; }
    void setStoreCode(qint64 value) { m_storeCode = value; }
    const QList<DQTVRatingSubItemPtr>& ratings() const { return m_ratings; }
    void setRatings(const QList<DQTVRatingSubItemPtr>& value) { m_ratings = value; }

private:
    QString m_country;
    qint64 m_storeCode = 0;
    QList<DQTVRatingSubItemPtr> m_ratings;
};

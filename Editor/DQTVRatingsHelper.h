#pragma once

#include "Editor/DQTVRatingItem.h"

#include <QList>
#include <QString>

// The TV rating table, read once from the resource "Ratings.json": store countries in file
// order, each with its ratings. An unreadable table leaves the list empty.
class DQTVRatingsHelper {
public:
    static DQTVRatingsHelper& shared();

    // The table read from a file of that path (a resource path or a plain one).
    explicit DQTVRatingsHelper(const QString& path);

    const QList<DQTVRatingItemPtr>& ratingItems() const { return m_ratingItems; }
    void setRatingItems(const QList<DQTVRatingItemPtr>& value) { m_ratingItems = value; }

private:
    QList<DQTVRatingItemPtr> m_ratingItems;
};

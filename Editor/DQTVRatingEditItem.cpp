/*
 * Flattens the ratings of all countries into one list of titles and translates between a title's
 * index and the stored rating text.
 */
#include "Editor/DQTVRatingEditItem.h"

#include "Editor/DQTVRatingsHelper.h"
#include "platform/core/DQLog.h"

#include <QDebug>

QStringList DQTVRatingEditItem::loadEntries()
{
    QStringList titles;
    m_ratingItems.clear();
    for (const DQTVRatingItemPtr& country : DQTVRatingsHelper::shared().ratingItems()) {
        for (const DQTVRatingSubItemPtr& rating : country->ratings()) {
            const QString title = rating->description();
            // Skipping a title skips its rating too, so titles and m_ratingItems keep the same
            // indexes.
            if (titles.contains(title))
                continue;
            titles.append(title);
            m_ratingItems.append(rating);
        }
    }
    return titles;
}

int DQTVRatingEditItem::matchingIndex(const QString& text) const
{
    const QStringList parts = text.split(u'|');
    // The first three fields identify a rating; a fourth is ignored here, so "a|b|c" and "a|b|c|d"
    // match the same entry.
    if (parts.size() < 3)
        return -1;
    for (qsizetype i = 0; i < m_ratingItems.size(); ++i) {
        const DQTVRatingSubItem& rating = *m_ratingItems.at(i);
        if (rating.prefix() == parts.at(0) && rating.itunesCode() == parts.at(1) && rating.itunesValue() == parts.at(2))
            return int(i);
    }
    return -1;
}

QString DQTVRatingEditItem::textForEntry(int index, const QString& currentText) const
{
    // The index is not checked, so it must be one of the loaded entries.
    const DQTVRatingSubItem& rating = *m_ratingItems.at(index);
    const QStringList parts = currentText.split(u'|');
    QString text = rating.tagValue();
    // tagValue() already ends in "|", so the old fourth field is appended directly: over
    // "a|b|c|d", a pick of "x|y|z|" gives "x|y|z|d".
    if (parts.size() > 3 && !parts.at(3).isEmpty())
        text += parts.at(3);
    qCDebug(DQLog).noquote() << "sel item :" << rating.description();
    return text;
}

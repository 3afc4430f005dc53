/*
 * Reads one rating from JSON and forms its two texts: the one stored in the tag and the title
 * shown to the user.
 */
#include "Editor/DQTVRatingSubItem.h"

#include "Editor/DQTVRatingItem.h"

DQTVRatingSubItemPtr DQTVRatingSubItem::itemWithDictionary(const QJsonObject& dictionary)
{
    auto item = std::make_shared<DQTVRatingSubItem>();
    item->setMedia(dictionary.value(QLatin1String("media")).toString());
    item->setPrefix(dictionary.value(QLatin1String("prefix")).toString());
    item->setItunesCode(dictionary.value(QLatin1String("itunes-code")).toString());
    item->setItunesValue(dictionary.value(QLatin1String("itunes-value")).toString());
    item->setDesc(dictionary.value(QLatin1String("description")).toString());
    return item;
}

QString DQTVRatingSubItem::tagValue() const
{
    // The three-argument arg() fills all places in one pass, so a "%1" inside a value is not
    // replaced again.
    return QStringLiteral("%1|%2|%3|").arg(m_prefix, m_itunesCode, m_itunesValue);
}

QString DQTVRatingSubItem::description() const
{
    // Reads the country through the parent, which must still exist; without a parent the country
    // part is empty.
    return QStringLiteral("%1 %2:%3").arg(m_parent ? m_parent->country() : QString(), m_media, m_itunesCode);
}

#pragma once

#include <QJsonObject>
#include <QString>

#include <memory>

class DQTVRatingItem;
class DQTVRatingSubItem;
using DQTVRatingSubItemPtr = std::shared_ptr<DQTVRatingSubItem>;

// One rating of one store country, as the rating table gives it.
class DQTVRatingSubItem {
public:
    // Fields of the wrong JSON type read as "".
    static DQTVRatingSubItemPtr itemWithDictionary(const QJsonObject& dictionary);

    // The text stored in the tvRating field: "prefix|code|value|".
    QString tagValue() const;
    // "country media:code", the title under which the rating is offered.
    QString description() const;

    const QString& media() const { return m_media; }
    void setMedia(const QString& value) { m_media = value; }
    const QString& prefix() const { return m_prefix; }
    void setPrefix(const QString& value) { m_prefix = value; }
    const QString& itunesCode() const { return m_itunesCode; }
    void setItunesCode(const QString& value) { m_itunesCode = value; }
    const QString& itunesValue() const { return m_itunesValue; }
    void setItunesValue(const QString& value) { m_itunesValue = value; }
    const QString& desc() const { return m_desc; }
    void setDesc(const QString& value) { m_desc = value; }
    // The country that holds the rating; not owned.
    const DQTVRatingItem* parent() const { return m_parent; }
    void setParent(const DQTVRatingItem* value) { m_parent = value; }

private:
    QString m_media;
    QString m_prefix;
    QString m_itunesCode;
    QString m_itunesValue;
    QString m_desc;
    const DQTVRatingItem* m_parent = nullptr;
};

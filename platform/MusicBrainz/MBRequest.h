#pragma once

#include <QList>
#include <QPair>
#include <QString>

// One web-service request: a search of an entity, or the look-up of one entity by its id.
class MBRequest {
public:
    enum Entity : qint64 { EntityRecording = 8, EntityRelease = 9 };

    static MBRequest searchForEntity(qint64 entity, const QString& query, qint64 limit, qint64 offset);
    // includeFlags: one bit per kind of related data to include.
    static MBRequest lookupWithEntity(qint64 entity, const QString& mbid, qint64 includeFlags);

    // Empty for an entity the service does not know here.
    QString path() const { return m_path; }
    // Names and values as they go on the wire, percent-encoded (an include list keeps its "+").
    QList<QPair<QString, QString>> encodedQueryItems() const { return m_queryItems; }

private:
    QString m_path;
    QList<QPair<QString, QString>> m_queryItems;
};

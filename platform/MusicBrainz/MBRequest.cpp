/*
 * Builds the path and query items of MusicBrainz web-service requests without sending anything.
 * Both factories start from an empty request and fill it only once the entity maps to a name, so
 * an unusable request is recognised by its empty path. Values are percent-encoded here and must
 * not be encoded again when the URL is put together.
 */
#include "platform/MusicBrainz/MBRequest.h"

#include <QUrl>

namespace {

// Escapes all but unreserved characters, so AC/DC becomes AC%2FDC and cannot split a path or a
// query.
QString encoded(const QString& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QString entityName(qint64 entity)
{
    switch (entity) {
    case MBRequest::EntityRecording:
        return QStringLiteral("recording");
    case MBRequest::EntityRelease:
        return QStringLiteral("release");
    default:
        return {};
    }
}

// The include switch of each flag bit; every name here is one the release resource accepts.
constexpr std::pair<int, const char*> kIncludes[] = {
    {0, "artists"},        {1, "labels"},          {2, "recordings"},           {3, "release-groups"},
    {5, "media"},          {7, "isrcs"},           {8, "artist-credits"},       {10, "aliases"},
    {11, "annotation"},    {13, "artist-rels"},    {15, "recording-level-rels"}, {23, "work-rels"},
    {24, "work-level-rels"},
};

} // namespace

MBRequest MBRequest::searchForEntity(qint64 entity, const QString& query, qint64 limit, qint64 offset)
{
    MBRequest request;
    const QString name = entityName(entity);
    if (name.isEmpty())
        return request;
    request.m_path = QStringLiteral("/ws/2/") + name;
    request.m_queryItems = {{QStringLiteral("query"), encoded(query)},
                            {QStringLiteral("limit"), QString::number(limit)},
                            {QStringLiteral("offset"), QString::number(offset)}};
    return request;
}

MBRequest MBRequest::lookupWithEntity(qint64 entity, const QString& mbid, qint64 includeFlags)
{
    MBRequest request;
    const QString name = entityName(entity);
    if (name.isEmpty() || mbid.isEmpty())
        return request;
    // Both arguments go in at once: with chained arg calls, a percent sign from the encoded id
    // could be taken for a place marker.
    request.m_path = QStringLiteral("/ws/2/%1/%2").arg(name, encoded(mbid));
    QStringList includes;
    // Flags of 5 have bits 0 and 2 set and give artists+recordings; bits without a table entry are
    // ignored.
    for (const auto& [bit, include] : kIncludes)
        if (includeFlags & (qint64(1) << bit))
            includes.append(QString::fromLatin1(include));
    if (!includes.isEmpty())
        request.m_queryItems = {{QStringLiteral("inc"), includes.join(QLatin1Char('+'))}};
    return request;
}

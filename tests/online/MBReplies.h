#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Web-service answers in the service's XML form, built for one test each.
namespace mbreplies {

struct Track {
    QString title;
    QString artist;
    QString recordingId = {};
};

// A search answer naming one recording of one release, or none.
QByteArray searchReply(const QString& recordingId, const QString& releaseId);
QByteArray emptySearchReply();

// A release with one medium of the given tracks, by the given release artist.
QByteArray releaseReply(const QList<Track>& tracks, const QString& releaseArtist = QStringLiteral("The Band"));
// A release with one medium per list of tracks, numbered from 1.
QByteArray mediaReleaseReply(const QList<QList<Track>>& media, const QString& releaseArtist = QStringLiteral("The Band"));

// A release with everything the look-up reads: two media (3 and 2 tracks), two credited
// artists joined by " & ", label info, a release group, ISRCs and work relations.
QByteArray fullReleaseReply();

} // namespace mbreplies

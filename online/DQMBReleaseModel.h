#pragma once

#include "online/DQMBUtils.h"
#include "platform/MusicBrainz/MBMetadata.h"

#include <QList>
#include <QMap>
#include <QString>

#include <compare>
#include <optional>

// The values of one track by key type; "" where the answer lacks a part.
using DQMBTrackValues = QMap<DQMBKeyType, QString>;

// One track of a looked-up release: what the outline shows and the values it gives a file.
struct DQMBTrackModel {
    qint64 position = 0;   // on its medium
    qint64 lengthMs = 0;
    QString recordingId;
    DQMBTrackValues values;
    // The values a file takes from it, by standard field key and by custom tag name; an empty
    // value and "0" are never among them.
    QMap<QString, QString> tags;
    QMap<QString, QString> customTags;

    QString title() const;
    QString artist() const;
};

struct DQMBMediumModel {
    qint64 position = 0;
    double durationMs = 0;
    QList<DQMBTrackModel> tracks;
};

// Where a track sits: its medium's index in the release and its index on that medium.
struct DQMBTrackPlace {
    qint64 medium = 0;
    qint64 track = 0;
    auto operator<=>(const DQMBTrackPlace&) const = default;
};

// A looked-up release with every medium, pregap and data tracks included, and the values of
// every track worked out once. Tracks are told apart by their place, so a recording on two
// media keeps each medium's disc and track numbers.
class DQMBReleaseModel {
public:
    DQMBReleaseModel() = default;
    explicit DQMBReleaseModel(const MBRelease& release);

    const QString& id() const { return m_id; }
    const QString& title() const { return m_title; }
    const QString& artist() const { return m_artist; }
    const QList<DQMBMediumModel>& media() const { return m_media; }
    // Null outside the release.
    const DQMBTrackModel* trackAt(DQMBTrackPlace place) const;

    // The first track whose title and artist the inputs both contain (ignoring case); else the
    // last whose title they contain, else the last whose artist; else the track of the searched
    // recording. None when no track is any of these, so nothing unrelated is written.
    std::optional<DQMBTrackPlace> bestMatch(const QString& trackName, const QString& artist,
                                            const QString& recordingId) const;

private:
    QString m_id;
    QString m_title;
    QString m_artist;
    QList<DQMBMediumModel> m_media;
};

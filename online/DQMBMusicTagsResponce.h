#pragma once

#include "engine/ZORAudioAlbumImgItem.h"
#include "online/DQMBCoverArtItem.h"
#include "online/DQMBReleaseModel.h"

#include <QList>
#include <QMap>
#include <QString>

#include <memory>
#include <optional>

// The result of one look-up: the release with every track's values, the chosen track and the cover.
class DQMBMusicTagsResponce {
public:
    const DQMBReleaseModel& release() const { return m_release; }
    // The best-matching track; none for a release without tracks.
    const std::optional<DQMBTrackPlace>& defaultPlace() const { return m_defaultPlace; }
    void setRelease(const DQMBReleaseModel& release, const std::optional<DQMBTrackPlace>& defaultPlace)
    {
        m_release = release;
        m_defaultPlace = defaultPlace;
    }
    // Null without one.
    const DQMBTrackModel* defaultTrack() const { return m_defaultPlace ? m_release.trackAt(*m_defaultPlace) : nullptr; }

    // Standard tag field keys of the chosen track.
    const QMap<QString, QString>& tags() const { return defaultTrack() ? defaultTrack()->tags : kNone; }
    // Custom tag names of the chosen track.
    const QMap<QString, QString>& customTags() const { return defaultTrack() ? defaultTrack()->customTags : kNone; }
    // The release's front cover ("AlbumImg"): empty, or exactly one picture.
    const QList<ZORAudioAlbumImgItemPtr>& albumImg() const { return m_albumImg; }
    void setAlbumImg(const QList<ZORAudioAlbumImgItemPtr>& images) { m_albumImg = images; }

    const DQMBCoverArtItemPtr& coverArtItem() const { return m_coverArtItem; }
    void setCoverArtItem(const DQMBCoverArtItemPtr& item) { m_coverArtItem = item; }

private:
    static inline const QMap<QString, QString> kNone;

    DQMBReleaseModel m_release;
    std::optional<DQMBTrackPlace> m_defaultPlace;
    QList<ZORAudioAlbumImgItemPtr> m_albumImg;
    DQMBCoverArtItemPtr m_coverArtItem;
};

using DQMBMusicTagsResponcePtr = std::shared_ptr<DQMBMusicTagsResponce>;

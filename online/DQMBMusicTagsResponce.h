#pragma once

#include "engine/ZORAudioAlbumImgItem.h"
#include "online/DQMBCoverArtItem.h"
#include "online/DQMBUtils.h"
#include "platform/MusicBrainz/MBMetadata.h"

#include <QList>
#include <QMap>
#include <QString>

#include <memory>

// Per recording id, the values of one track by key type.
using DQMBTrackValues = QMap<DQMBKeyType, QString>;
using DQMBMetaDataDic = QMap<QString, DQMBTrackValues>;
using DQMBMetaDataDicPtr = std::shared_ptr<DQMBMetaDataDic>;

// The result of one look-up: the chosen track's values, every track's values and the release.
class DQMBMusicTagsResponce {
public:
    // Standard tag field keys of the chosen track.
    QMap<QString, QString>& tags() { return m_tags; }
    const QMap<QString, QString>& tags() const { return m_tags; }
    // The release's front cover ("AlbumImg"): empty, or exactly one picture.
    const QList<ZORAudioAlbumImgItemPtr>& albumImg() const { return m_albumImg; }
    void setAlbumImg(const QList<ZORAudioAlbumImgItemPtr>& images) { m_albumImg = images; }
    // Custom tag names of the chosen track.
    QMap<QString, QString>& customTags() { return m_customTags; }
    const QMap<QString, QString>& customTags() const { return m_customTags; }

    const MBMetadataPtr& mbMetaData() const { return m_mbMetaData; }
    void setMbMetaData(const MBMetadataPtr& metadata) { m_mbMetaData = metadata; }
    const DQMBCoverArtItemPtr& coverArtItem() const { return m_coverArtItem; }
    void setCoverArtItem(const DQMBCoverArtItemPtr& item) { m_coverArtItem = item; }
    // The outline row of the best-matching track (media and tracks counted, all media expanded).
    qint64 defaultIndex() const { return m_defaultIndex; }
    void setDefaultIndex(qint64 index) { m_defaultIndex = index; }
    // Shared with the request model that filled it.
    const DQMBMetaDataDicPtr& dicMetaData() const { return m_dicMetaData; }
    void setDicMetaData(const DQMBMetaDataDicPtr& dic) { m_dicMetaData = dic; }

private:
    QMap<QString, QString> m_tags;
    QList<ZORAudioAlbumImgItemPtr> m_albumImg;
    QMap<QString, QString> m_customTags;
    MBMetadataPtr m_mbMetaData;
    DQMBCoverArtItemPtr m_coverArtItem;
    qint64 m_defaultIndex = 0;
    DQMBMetaDataDicPtr m_dicMetaData;
};

using DQMBMusicTagsResponcePtr = std::shared_ptr<DQMBMusicTagsResponce>;

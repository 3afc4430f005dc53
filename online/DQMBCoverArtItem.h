#pragma once

#include <QString>

#include <memory>

// The pictures the cover-art archive lists for a release: the full picture and its thumbnails.
class DQMBCoverArtItem {
public:
    const QString& largeImageUrl() const { return m_largeImageUrl; }
    void setLargeImageUrl(const QString& url) { m_largeImageUrl = url; }
    // About 500 pixels.
    const QString& largeThumbnail() const { return m_largeThumbnail; }
    void setLargeThumbnail(const QString& url) { m_largeThumbnail = url; }
    // About 250 pixels.
    const QString& smallThumbnail() const { return m_smallThumbnail; }
    void setSmallThumbnail(const QString& url) { m_smallThumbnail = url; }

private:
    QString m_largeImageUrl;
    QString m_largeThumbnail;
    QString m_smallThumbnail;
};

using DQMBCoverArtItemPtr = std::shared_ptr<DQMBCoverArtItem>;

#pragma once

#include <QCache>
#include <QImage>
#include <QString>

// The process's pictures by web address, kept in memory (main thread only).
class DQImageCache {
public:
    static DQImageCache& sharedCache();

    // A null image when the address has none.
    QImage imageForAddress(const QString& address) const;
    void storeImage(const QString& address, const QImage& image);
    void removeAllImages();

private:
    DQImageCache();
    QCache<QString, QImage> m_images;
};

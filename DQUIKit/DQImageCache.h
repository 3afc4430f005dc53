#pragma once

#include <QByteArray>
#include <QCache>
#include <QImage>
#include <QString>

// The process's pictures by web address, kept in memory (main thread only).
class DQImageCache {
public:
    static DQImageCache& sharedCache();

    // A null image when the address has none.
    QImage imageForAddress(const QString& address) const;
    // The picture's bytes as they came, so that a picture taken from the cache keeps its
    // format; empty when the address has none or they were not given.
    QByteArray bytesForAddress(const QString& address) const;
    void storeImage(const QString& address, const QImage& image, const QByteArray& bytes = {});
    void removeAllImages();

private:
    struct Entry {
        QImage image;
        QByteArray bytes;
    };
    DQImageCache();
    QCache<QString, Entry> m_images;
};

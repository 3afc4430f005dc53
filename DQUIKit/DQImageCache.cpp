/*
 * Keeps decoded pictures together with their original bytes under one address, in a
 * least-recently-used cache bounded by size. Both lookups read the same entry, so a picture and
 * its bytes appear and go together.
 */
#include "DQUIKit/DQImageCache.h"

#include "platform/core/Dispatch.h"

namespace {
// The cost of an entry is its size in kilobytes; this keeps about 64 MB.
constexpr qsizetype kMaxCostKilobytes = 64 * 1024;
}

DQImageCache::DQImageCache()
    : m_images(kMaxCostKilobytes)
{
}

DQImageCache& DQImageCache::sharedCache()
{
    static DQImageCache cache;
    return cache;
}

QImage DQImageCache::imageForAddress(const QString& address) const
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    const Entry* entry = m_images.object(address);
    return entry ? entry->image : QImage();
}

QByteArray DQImageCache::bytesForAddress(const QString& address) const
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    const Entry* entry = m_images.object(address);
    return entry ? entry->bytes : QByteArray();
}

void DQImageCache::storeImage(const QString& address, const QImage& image, const QByteArray& bytes)
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    if (address.isEmpty() || image.isNull())
        return;
    // The cost counts pixels and original bytes, and is at least 1 so that tiny pictures count
    // too: 4,000,000 bytes of pixels and 96,000 of file give 4,096,000 / 1024 = 4000. QCache owns
    // the entry from here on, and deletes it at once if its cost alone exceeds the limit.
    m_images.insert(address, new Entry{image, bytes}, qMax<qsizetype>(1, (image.sizeInBytes() + bytes.size()) / 1024));
}

void DQImageCache::removeAllImages()
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    m_images.clear();
}

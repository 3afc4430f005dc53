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
    const QImage* image = m_images.object(address);
    return image ? *image : QImage();
}

void DQImageCache::storeImage(const QString& address, const QImage& image)
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    if (address.isEmpty() || image.isNull())
        return;
    m_images.insert(address, new QImage(image), qMax<qsizetype>(1, image.sizeInBytes() / 1024));
}

void DQImageCache::removeAllImages()
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    m_images.clear();
}

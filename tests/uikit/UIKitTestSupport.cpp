/*
 * Allocates an uninitialised ARGB32 image, then fills it with one colour.
 */
#include "UIKitTestSupport.h"

#include <QColor>

namespace uikittest {

QImage solidImage(const QSize& size, const QColor& colour)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

} // namespace uikittest

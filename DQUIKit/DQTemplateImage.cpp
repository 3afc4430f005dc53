/*
 * Recolours an icon by painting over each of its pixmaps, and does the same in place for a button,
 * which remembers the result in two dynamic properties.
 */
#include "DQUIKit/DQTemplateImage.h"

#include <QAbstractButton>
#include <QImage>
#include <QPainter>
#include <QPixmap>

QIcon DQTemplateImage::tinted(const QIcon& icon, const QColor& color, const QSize& fallbackSize)
{
    if (icon.isNull())
        return icon;
    QList<QSize> sizes = icon.availableSizes();
    if (sizes.isEmpty())
        sizes << fallbackSize;
    QIcon result;
    for (const QSize& size : std::as_const(sizes)) {
        QImage image = icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        // SourceIn takes the colour from the fill and the coverage from the pixels already there,
        // so transparent areas stay transparent.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), color);
        // Painting must end before the image is turned into a pixmap.
        painter.end();
        result.addPixmap(QPixmap::fromImage(image));
    }
    return result;
}

void DQTemplateImage::markImageOf(QAbstractButton& button, const QColor& colour)
{
    // Setting an icon asks for a new layout pass; an icon already marked in this colour is
    // left alone so that the passes come to rest.
    static const char* const kMarkedIcon = "DQTemplateImageIcon";
    static const char* const kMarkedColour = "DQTemplateImageColour";
    if (button.icon().isNull()
        || (button.property(kMarkedIcon).toLongLong() == button.icon().cacheKey()
            && button.property(kMarkedColour).value<QColor>() == colour))
        return;
    // The key is read back after setIcon(), so it names the tinted icon. A new icon or another
    // colour no longer matches the marks and is tinted again.
    button.setIcon(tinted(button.icon(), colour, button.iconSize()));
    button.setProperty(kMarkedIcon, button.icon().cacheKey());
    button.setProperty(kMarkedColour, colour);
}

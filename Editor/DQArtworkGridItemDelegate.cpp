/*
 * Paints a grid cell from the roles of its model index, without the base delegate's painting. The
 * selection background goes down first, then one of three picture forms, then the caption. The
 * placeholder role is tested before the unreadable one, and each form is laid out inside the same
 * picture box.
 */
#include "Editor/DQArtworkGridItemDelegate.h"

#include "Editor/DQArtworkGridModel.h"
#include "platform/core/DQLocalizedString.h"

#include <QPainter>

namespace {

// Pixels set aside below the picture; paint uses the same value to shrink the picture box and to
// place the caption.
constexpr int CaptionHeight = 18;
constexpr int Margin = 4;

void drawPicture(QPainter* painter, const QRect& box, const QImage& image)
{
    if (image.isNull())
        return;
    // Fits the image inside the box without distortion and centres it: a 280 by 140 image in a 62
    // by 64 box becomes 62 by 31.
    const QSize size = image.size().scaled(box.size(), Qt::KeepAspectRatio);
    const QRect target(box.center() - QPoint(size.width() / 2, size.height() / 2), size);
    painter->drawImage(target, image);
}

void drawUnreadable(QPainter* painter, const QRect& box, const QPalette& palette)
{
    painter->setPen(QPen(palette.color(QPalette::Mid), 1, Qt::DashLine));
    // An outline drawn with a pen reaches one pixel past the rectangle's width and height, so it
    // is shrunk to stay inside the box.
    painter->drawRect(box.adjusted(0, 0, -1, -1));
    painter->setPen(palette.color(QPalette::PlaceholderText));
    painter->drawText(box, Qt::AlignCenter | Qt::TextWordWrap, DQLocalizedString(QStringLiteral("Unreadable")));
}

void drawBadge(QPainter* painter, const QRect& box, qint64 count)
{
    const QString text = QString::number(count);
    // At least as wide as it is high, so a short count gives a circle; a longer one adds 4 pixels
    // on each side of the text. The corner radius of 9 is half the height, which rounds the ends
    // fully.
    const int side = std::max(18, painter->fontMetrics().horizontalAdvance(text) + 8);
    const QRect badge(box.right() - side, box.top(), side, 18);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(Qt::red));
    painter->drawRoundedRect(badge, 9, 9);
    painter->setPen(Qt::white);
    painter->drawText(badge, Qt::AlignCenter, text);
}

} // namespace

QSize DQArtworkGridItemDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return m_cellSize;
}

void DQArtworkGridItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The view shares one painter among its cells, so the pen, brush and hint changed below must
    // be undone by the restore at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const bool selected = option.state & QStyle::State_Selected;
    if (selected) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(option.palette.color(QPalette::Highlight));
        painter->drawRoundedRect(option.rect, 4, 4);
    }
    // A cell of 70 by 90 leaves a picture box of 62 by 64, with 22 pixels kept free at the bottom.
    const QRect picture = option.rect.adjusted(Margin, Margin, -Margin, -CaptionHeight - Margin);
    const QImage image = index.data(Qt::DecorationRole).value<QImage>();
    if (index.data(DQArtworkGridModel::PlaceholderRole).toBool()) {
        // Each picture of the stack gives up a sixth of the box: in 62 by 64 both get 52 by 54,
        // the lower one at the top right and the upper one at the bottom left.
        const QRect lower = picture.adjusted(picture.width() / 6, 0, 0, -picture.height() / 6);
        const QRect upper = picture.adjusted(0, picture.height() / 6, -picture.width() / 6, 0);
        // Drawing order makes the stack: second picture, then first, then the badge over both.
        drawPicture(painter, lower, index.data(DQArtworkGridModel::SecondImageRole).value<QImage>());
        drawPicture(painter, upper, image);
        drawBadge(painter, picture, index.data(DQArtworkGridModel::CountRole).toLongLong());
    } else if (index.data(DQArtworkGridModel::UnreadableRole).toBool()) {
        drawUnreadable(painter, picture, option.palette);
    } else {
        drawPicture(painter, picture, image);
    }
    // In a 90 pixel high cell the caption starts at 69, just below the picture box, which ends at
    // 67.
    const QRect caption(option.rect.left(), option.rect.bottom() - CaptionHeight - Margin / 2, option.rect.width(), CaptionHeight);
    painter->setPen(selected ? QColor(Qt::white) : option.palette.color(QPalette::Text));
    // A title too wide for the cell is cut at its end with an ellipsis instead of running into the
    // neighbour.
    const QString text = painter->fontMetrics().elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, caption.width());
    painter->drawText(caption, Qt::AlignCenter, text);
    painter->restore();
}

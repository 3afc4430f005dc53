/*
 * Paints a dashed square, an arrow and a prompt text, and places a button under them. The geometry
 * methods work out each shape with y growing upwards, starting from squareRect(), and the results
 * are flipped just before painting or moving the button. Measuring and drawing the text share one
 * font and one set of flags, so the box fits what is painted.
 */
#include "DQUIKit/JKDropInTipsView.h"

#include "DQUIKit/DQYUpGeometry.h"

#include <algorithm>
#include <limits>

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace {
constexpr int kButtonWidth = 180;
constexpr int kButtonHeight = 38;
constexpr double kButtonDrop = 128;
constexpr double kCornerRadius = 20;
constexpr double kDashLineWidth = 4;
constexpr double kShaftWidth = 18;
constexpr double kTextGap = 20;
constexpr double kTextPointSize = 18;
constexpr double kButtonGap = 12;
constexpr double kTextMargin = 8;
// A text wider than the view goes on as many centred lines as it needs.
constexpr int kPromptFlags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
} // namespace

JKDropInTipsView::JKDropInTipsView(QWidget* parent)
    : QWidget(parent)
{
    setAcceptDrops(true);
    m_btnFunction = new QPushButton(this);
    m_btnFunction->setObjectName(QStringLiteral("btnFunction"));
    m_btnFunction->setGeometry(0, 0, kButtonWidth, kButtonHeight);
    // The explicit hide keeps the button out of sight when the view is shown, until a caller shows
    // it.
    m_btnFunction->hide();
}

QColor JKDropInTipsView::clrNorBg() const
{
    return m_clrNorBg.value_or(palette().color(QPalette::Base));
}

QColor JKDropInTipsView::clrHlBg() const
{
    return m_clrHlBg.value_or(palette().color(QPalette::Highlight));
}

QColor JKDropInTipsView::clrNorArrowFill() const
{
    return m_clrNorArrowFill.value_or(palette().color(QPalette::Disabled, QPalette::Text));
}

QColor JKDropInTipsView::clrHlArrowFill() const
{
    return m_clrHlArrowFill.value_or(palette().color(QPalette::HighlightedText));
}

void JKDropInTipsView::setStrPromot(const QString& text)
{
    m_strPromot = text;
    setAccessibleName(text);
    layoutCenterBtn();
}

QFont JKDropInTipsView::promptFont() const
{
    QFont font = this->font();
    font.setPointSizeF(kTextPointSize);
    return font;
}

double JKDropInTipsView::promptRoom() const
{
    // The text keeps a margin on both sides: a width of 300 leaves 284, and a view narrower than
    // 16 leaves 0 rather than a negative width.
    return std::max(0.0, width() - 2 * kTextMargin);
}

QSizeF JKDropInTipsView::promptSize() const
{
    if (m_strPromot.isEmpty())
        return {};
    // The height is practically unlimited, so only the width decides where lines break.
    const QRectF room(0, 0, promptRoom(), std::numeric_limits<int>::max());
    return QFontMetricsF(promptFont()).boundingRect(room, kPromptFlags, m_strPromot).size();
}

QRectF JKDropInTipsView::squareRect() const
{
    const double side = m_fArrowRectWidth;
    return {(width() - side) * 0.5, (height() - side) * 0.5, side, side};
}

QPolygonF JKDropInTipsView::arrowOutline() const
{
    const QRectF square = squareRect();
    const double a = m_fArrowWidth;
    // With the default sizes 100 and 50 the margin is 25, which centres the arrow in the square.
    const double margin = (m_fArrowRectWidth - a) * 0.5;
    const double left = square.x() + margin;
    const double right = square.x() + m_fArrowRectWidth - margin;
    const double bottom = square.y() + margin;
    const double top = square.y() + m_fArrowRectWidth - margin;
    // The head fills the lower half and the shaft the upper. For an arrow of 50 the shaft is inset
    // by 16 on each side, leaving its width of 18.
    const double mid = bottom + a * 0.5;
    const double shaftInset = (a - kShaftWidth) * 0.5;
    return QPolygonF({{left, mid}, {left + a * 0.5, bottom}, {right, mid}, {right - shaftInset, mid},
                      {right - shaftInset, top}, {left + shaftInset, top}, {left + shaftInset, mid}});
}

QRectF JKDropInTipsView::promptRect(const QSizeF& textSize) const
{
    // The left edge centres the text, but the width is the whole view's, so paintEvent() takes
    // only the corner from here and the size from the text.
    return {(width() - textSize.width()) * 0.5, squareRect().y() - textSize.height() - kTextGap, double(width()),
            textSize.height()};
}

void JKDropInTipsView::layoutCenterBtn()
{
    double bottom = height() * 0.5 - kButtonDrop;
    const QSizeF text = promptSize();
    // The button moves down only if the text needs the room. In a height of 400 with the default
    // square, text 25 high starts at 105; the usual bottom of 72 then drops to 105 - 12 - 38 = 55.
    if (!text.isEmpty())
        bottom = std::min(bottom, promptRect(text).y() - kButtonGap - m_btnFunction->height());
    const QRectF yUp((width() - m_btnFunction->width()) * 0.5, bottom, m_btnFunction->width(), m_btnFunction->height());
    m_btnFunction->move(DQYUpGeometry::toQt(yUp, height()).topLeft().toPoint());
}

void JKDropInTipsView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Both the square's place and the text's line breaks depend on the view's size, so the button
    // is placed again.
    layoutCenterBtn();
}

void JKDropInTipsView::paintEvent(QPaintEvent*)
{
    const double h = height();
    const QColor background = m_bHighlighted ? clrHlBg() : clrNorBg();
    const QColor arrow = m_bHighlighted ? clrHlArrowFill() : clrNorArrowFill();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), background);

    painter.save();
    // The pattern of 22 and 12 pixels becomes 5.5 and 3 for a pen 4 wide.
    QPen dashed(arrow, kDashLineWidth);
    // Qt counts dashes in line widths.
    dashed.setDashPattern({22 / kDashLineWidth, 12 / kDashLineWidth});
    dashed.setDashOffset(0);
    painter.setPen(dashed);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(DQYUpGeometry::toQt(squareRect(), h), kCornerRadius, kCornerRadius);
    painter.restore();

    painter.save();
    QPainterPath outline;
    outline.addPolygon(DQYUpGeometry::toQt(arrowOutline(), h));
    outline.closeSubpath();
    painter.fillPath(outline, arrow);
    painter.restore();

    const QSizeF textSize = promptSize();
    if (!textSize.isEmpty()) {
        painter.save();
        painter.setFont(promptFont());
        painter.setPen(arrow);
        // topLeft() is the corner with the smallest y, which in y-up terms is the bottom-left one;
        // toQt() then finds the upper edge from the height.
        const QRectF box(promptRect(textSize).topLeft(), textSize);
        painter.drawText(DQYUpGeometry::toQt(box, h), kPromptFlags, m_strPromot);
        painter.restore();
    }
}

/*
 * Draws a label's text cut to its width and offers the whole text as a tip. Painting and tip both
 * ask isElided(), which measures afresh with the current font and width, so a resize needs no
 * update of state.
 */
#include "app/controls/DQElidingLabel.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

bool DQElidingLabel::isElided() const
{
    return fontMetrics().horizontalAdvance(text()) > contentsRect().width();
}

QSize DQElidingLabel::minimumSizeHint() const
{
    // Room for a few letters and the ellipsis.
    return {fontMetrics().horizontalAdvance(QStringLiteral("Abc…")), QLabel::minimumSizeHint().height()};
}

bool DQElidingLabel::event(QEvent* event)
{
    // A tip set by the caller wins over the automatic one.
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty() && isElided()) {
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text(), this);
        return true;
    }
    return QLabel::event(event);
}

void DQElidingLabel::paintEvent(QPaintEvent* event)
{
    if (!isElided()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    const QRect area = contentsRect();
    // Only the drawn copy is cut; text() is left alone.
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
    style()->drawItemText(&painter, area, int(alignment()), palette(), isEnabled(), shown, foregroundRole());
}

/*
 * Shows one value in a plain-text editor and works out where a find hit lies on screen.
 * selectHit() selects the range and scrolls to it; hitRects() then walks the text blocks and their
 * wrapped lines. The rectangles depend on the scroll position, so they hold only until the view
 * scrolls or its text is laid out anew.
 */
#include "app/controls/DQMyTextView.h"

#include "platform/core/DQLocalizedString.h"

#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>

DQMyTextView::DQMyTextView(QWidget* parent)
    : QPlainTextEdit(parent)
    , DQFindHitHighlighter(this)
{
}

void DQMyTextView::setString(const std::optional<QString>& value)
{
    tryToRemoveAnimationView();
    setPlainText(value.value_or(QString()));
    setPlaceholder(value ? QString() : DQLocalizedString(QStringLiteral("<Multiple Values>")));
}

void DQMyTextView::mousePressEvent(QMouseEvent* event)
{
    QPlainTextEdit::mousePressEvent(event);
    tryToRemoveAnimationView();
}

void DQMyTextView::focusInEvent(QFocusEvent* event)
{
    tryToRemoveAnimationView();
    QPlainTextEdit::focusInEvent(event);
}

void DQMyTextView::selectHit(qint64 location, qint64 length)
{
    QTextCursor cursor(document());
    // The first call sets the anchor, the second moves only the caret. Location 5 and length 3
    // select the characters 5 to 7.
    cursor.setPosition(int(location));
    cursor.setPosition(int(location + length), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    ensureCursorVisible();
}

QList<QRect> DQMyTextView::hitRects(qint64 location, qint64 length) const
{
    QList<QRect> rects;
    const int start = int(location);
    const int end = int(location + length);
    for (QTextBlock block = document()->findBlock(start); block.isValid() && block.position() <= end;
         block = block.next()) {
        const QTextLayout* layout = block.layout();
        // contentOffset() brings in the scrolling, which turns the block's place into viewport
        // coordinates.
        const QPointF origin = blockBoundingGeometry(block).translated(contentOffset()).topLeft();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            // A line counts from the start of its block, while the hit counts from the start of
            // the document.
            const int lineStart = block.position() + line.textStart();
            const int lineEnd = lineStart + line.textLength();
            const int from = std::max(start, lineStart);
            const int to = std::min(end, lineEnd);
            // Skips lines the hit does not reach or only touches. A hit from 5 to 8 gives from =
            // to = 8 on a line starting at 8, so nothing is added; a zero-length hit is let
            // through.
            if (from > to || (from == to && length > 0))
                continue;
            // cursorToX() wants a position within the block, so the block's start is taken off
            // again.
            const qreal x1 = line.cursorToX(from - block.position());
            const qreal x2 = line.cursorToX(to - block.position());
            rects.append(QRectF(origin.x() + x1, origin.y() + line.y(), x2 - x1, line.height()).toAlignedRect());
        }
    }
    return rects;
}

#include "app/controls/DQHitLineEdit.h"

#include <QFontMetrics>

QRect DQHitLineEdit::selectionRect() const
{
    // A selection made forwards leaves the cursor at its end.
    const QFontMetrics metrics(font());
    const int width = metrics.horizontalAdvance(selectedText());
    const int start = selectionStart() < cursorPosition() ? cursorRect().center().x() - width : cursorRect().center().x();
    const int height = metrics.height();
    return QRect(start, cursorRect().center().y() - height / 2, width, height);
}

/*
 * Shows one value, or a placeholder when there is none, and marks find hits through the field's
 * own selection. hitRects() measures what selectHit() selected.
 */
#include "app/controls/DQMyTextField.h"

#include "platform/core/DQLocalizedString.h"

DQMyTextField::DQMyTextField(QWidget* parent)
    : DQHitLineEdit(parent)
    , DQFindHitHighlighter(this)
{
}

void DQMyTextField::setStringValue(const std::optional<QString>& value)
{
    tryToRemoveAnimationView();
    setText(value.value_or(QString()));
    // An empty string is still a value and leaves the placeholder blank; only nullopt brings up
    // the "<Multiple Values>" text.
    setPlaceholderText(value ? QString() : DQLocalizedString(QStringLiteral("<Multiple Values>")));
}

void DQMyTextField::mousePressEvent(QMouseEvent* event)
{
    DQHitLineEdit::mousePressEvent(event);
    tryToRemoveAnimationView();
}

void DQMyTextField::focusInEvent(QFocusEvent* event)
{
    tryToRemoveAnimationView();
    DQHitLineEdit::focusInEvent(event);
}

void DQMyTextField::selectHit(qint64 location, qint64 length)
{
    setSelection(int(location), int(length));
}

QList<QRect> DQMyTextField::hitRects(qint64, qint64) const
{
    return {selectionRect()};
}

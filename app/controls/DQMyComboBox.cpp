/*
 * Shows one value in an editable combo box whose text part also carries the highlight of a find
 * hit. selectHit() marks the hit in the line edit, and hitRects() then measures that selection.
 */
#include "app/controls/DQMyComboBox.h"

#include "app/controls/DQHitLineEdit.h"

#include "platform/core/DQLocalizedString.h"

DQMyComboBox::DQMyComboBox(QWidget* parent)
    : QComboBox(parent)
    , DQFindHitHighlighter(this)
{
    setEditable(true);
    m_editor = new DQHitLineEdit(this);
    setLineEdit(m_editor);
    // Text confirmed with Enter is not added to the list of choices.
    setInsertPolicy(QComboBox::NoInsert);
}

void DQMyComboBox::setStringValue(const std::optional<QString>& value)
{
    tryToRemoveAnimationView();
    setEditText(value.value_or(QString()));
    setPlaceholderString(value ? QString() : DQLocalizedString(QStringLiteral("<Multiple Values>")));
}

void DQMyComboBox::setPlaceholderString(const QString& placeholder)
{
    m_editor->setPlaceholderText(placeholder);
}

QString DQMyComboBox::placeholderString() const
{
    return m_editor->placeholderText();
}

void DQMyComboBox::mousePressEvent(QMouseEvent* event)
{
    QComboBox::mousePressEvent(event);
    tryToRemoveAnimationView();
}

void DQMyComboBox::focusInEvent(QFocusEvent* event)
{
    tryToRemoveAnimationView();
    QComboBox::focusInEvent(event);
}

void DQMyComboBox::selectHit(qint64 location, qint64 length)
{
    m_editor->setSelection(int(location), int(length));
}

QList<QRect> DQMyComboBox::hitRects(qint64, qint64) const
{
    // Both arguments go unused, because the selection already holds the range. The overlay lies on
    // the combo box, so a rectangle at x 10 in an editor at x 4 becomes x 14.
    return {m_editor->selectionRect().translated(m_editor->geometry().topLeft())};
}

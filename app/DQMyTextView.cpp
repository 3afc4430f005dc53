/*
 * Fills a plain text view from an optional text; each fill also discards the view's undo history.
 */
#include "app/DQMyTextView.h"

#include "platform/core/DQLocalizedString.h"

DQMyTextView::DQMyTextView(QWidget* parent)
    : QPlainTextEdit(parent)
{
}

void DQMyTextView::setString(const std::optional<QString>& value)
{
    setPlainText(value.value_or(QString()));
    setPlaceholderText(value ? QString() : DQLocalizedString(QStringLiteral("<Multiple Values>")));
}

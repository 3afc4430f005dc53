/*
 * Fills a line edit from an optional text, telling an empty value from none by the placeholder
 * alone.
 */
#include "app/DQMyTextField.h"

#include "platform/core/DQLocalizedString.h"

DQMyTextField::DQMyTextField(QWidget* parent)
    : QLineEdit(parent)
{
}

void DQMyTextField::setStringValue(const std::optional<QString>& value)
{
    setText(value.value_or(QString()));
    setPlaceholderText(value ? QString() : DQLocalizedString(QStringLiteral("<Multiple Values>")));
}

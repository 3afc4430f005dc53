/*
 * Shows one optional text in an editable combo box, with the placeholder marking the case of no
 * value.
 */
#include "app/DQMyComboBox.h"

#include "platform/core/DQLocalizedString.h"

#include <QLineEdit>

DQMyComboBox::DQMyComboBox(QWidget* parent)
    : QComboBox(parent)
{
    // Must come first: lineEdit(), used unchecked below, is null while the box is not editable.
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
}

void DQMyComboBox::setStringValue(const std::optional<QString>& value)
{
    setEditText(value.value_or(QString()));
    setPlaceholderString(value ? QString() : DQLocalizedString(QStringLiteral("<Multiple Values>")));
}

void DQMyComboBox::setPlaceholderString(const QString& placeholder)
{
    lineEdit()->setPlaceholderText(placeholder);
}

QString DQMyComboBox::placeholderString() const
{
    return lineEdit()->placeholderText();
}

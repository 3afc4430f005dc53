#pragma once

#include <QComboBox>

#include <optional>

// An editable combo box over one tag key of all selected files, with the same value rule as
// DQMyTextField.
class DQMyComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit DQMyComboBox(QWidget* parent = nullptr);

    void setStringValue(const std::optional<QString>& value);
    // Sets the placeholder of the text part.
    void setPlaceholderString(const QString& placeholder);
    QString placeholderString() const;
};

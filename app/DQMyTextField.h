#pragma once

#include <QLineEdit>

#include <optional>

// A single-line field over one tag key of all selected files; the owner puts the key in the
// objectName. No value means the files differ: the field is then empty with the
// "<Multiple Values>" placeholder.
class DQMyTextField : public QLineEdit {
    Q_OBJECT
public:
    explicit DQMyTextField(QWidget* parent = nullptr);

    // Shows the text (clearing the placeholder), or the placeholder for none. Emits no
    // textEdited, so showing a value never writes it.
    void setStringValue(const std::optional<QString>& value);
};

#pragma once

#include <QPlainTextEdit>

#include <optional>

// A multi-line text view over one tag key of all selected files, with the same value rule as
// DQMyTextField.
class DQMyTextView : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit DQMyTextView(QWidget* parent = nullptr);

    // Shows the text or, for none, the placeholder. Callers that write on textChanged block
    // this view's signals while they fill it.
    void setString(const std::optional<QString>& value);
};

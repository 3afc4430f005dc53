#pragma once

#include <QPlainTextEdit>

// The lyric editor's text: plain text with a caret of adjustable width. Its text is the
// document's with "\n" between lines; a text given to it comes back unchanged until it is
// edited, even where the document would normalise it (line ends "\r\n", "\r").
class DQLRCTextView : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit DQLRCTextView(QWidget* parent = nullptr);

    double caretWidth() const { return m_caretWidth; }
    void setCaretWidth(double width);

    QString string() const;
    // Replaces the text, which clears the undo history.
    void setString(const QString& text);

private:
    double m_caretWidth = 1;
    QString m_givenText;
    QString m_shownText;
};

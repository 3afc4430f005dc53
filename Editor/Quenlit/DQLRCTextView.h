#pragma once

#include <QBasicTimer>
#include <QColor>
#include <QPlainTextEdit>

// The lyric editor's text: plain text with a caret of its own width and colour. Its text is
// the document's with "\n" between lines; a text given to it comes back unchanged until it is
// edited, even where the document would normalise it (line ends "\r\n", "\r").
class DQLRCTextView : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit DQLRCTextView(QWidget* parent = nullptr);

    void setCaretWidth(double width);
    // Invalid: the text colour.
    QColor insertionPointColor() const { return m_insertionPointColor; }
    void setInsertionPointColor(const QColor& color);
    // The rectangle the caret is drawn in, in the viewport's coordinates.
    QRect caretRect() const;

    QString string() const;
    // Replaces the text, which clears the undo history.
    void setString(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // Shows the caret and starts its blinking again, as after every move.
    void restartBlink();
    void updateCaret();

    double m_caretWidth = 1;
    QColor m_insertionPointColor;
    QBasicTimer m_blink;
    bool m_caretOn = false;
    QRect m_lastCaretRect;
    QString m_givenText;
    QString m_shownText;
};

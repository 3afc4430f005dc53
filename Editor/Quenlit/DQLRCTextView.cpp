/*
 * Draws a blinking caret over a plain-text editor and remembers the exact text it was given.
 * restartBlink, run on focus and on each caret move, turns the caret on and starts the timer;
 * timerEvent flips m_caretOn, and paintEvent draws from it. setString stores the given and the
 * shown form of a text, which string compares later.
 */
#include "Editor/Quenlit/DQLRCTextView.h"

#include "Editor/Quenlit/DQLrcTagOperations.h"

#include <QApplication>
#include <QPainter>

#include <algorithm>
#include <cmath>

DQLRCTextView::DQLRCTextView(QWidget* parent)
    : QPlainTextEdit(parent)
{
    // The view draws its caret itself, in its own width and colour.
    setCursorWidth(0);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &DQLRCTextView::restartBlink);
}

void DQLRCTextView::setCaretWidth(double width)
{
    m_caretWidth = width;
    updateCaret();
}

void DQLRCTextView::setInsertionPointColor(const QColor& color)
{
    m_insertionPointColor = color;
    updateCaret();
}

QRect DQLRCTextView::caretRect() const
{
    QRect rect = cursorRect();
    // At least one pixel wide: 0.3 rounds to 0 and becomes 1, while 2.6 becomes 3.
    rect.setWidth(std::max(1, int(std::lround(m_caretWidth))));
    return rect;
}

QString DQLRCTextView::string() const
{
    const QString shown = DQLrcTagOperations::textOf(*document());
    // Given "a\r\nb", the document shows "a\nb"; while that still matches, the "\r\n" form is
    // returned, also after an edit has been undone.
    return shown == m_shownText ? m_givenText : shown;
}

void DQLRCTextView::setString(const QString& text)
{
    setPlainText(text);
    m_givenText = text;
    // Read back after setPlainText, since it must hold the document's own form of the text.
    m_shownText = DQLrcTagOperations::textOf(*document());
}

void DQLRCTextView::paintEvent(QPaintEvent* event)
{
    QPlainTextEdit::paintEvent(event);
    if (!m_caretOn || !hasFocus() || isReadOnly())
        return;
    QPainter painter(viewport());
    const QColor color = m_insertionPointColor.isValid() ? m_insertionPointColor : palette().color(QPalette::Text);
    m_lastCaretRect = caretRect();
    painter.fillRect(m_lastCaretRect, color);
}

void DQLRCTextView::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_blink.timerId()) {
        QPlainTextEdit::timerEvent(event);
        return;
    }
    m_caretOn = !m_caretOn;
    updateCaret();
}

void DQLRCTextView::focusInEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusInEvent(event);
    restartBlink();
}

void DQLRCTextView::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    m_blink.stop();
    m_caretOn = false;
    updateCaret();
}

void DQLRCTextView::restartBlink()
{
    m_caretOn = true;
    const int flash = QApplication::cursorFlashTime();
    // The flash time covers a full on and off cycle, so 1000 ms gives 500 ms for each half. Zero
    // or less keeps the caret steady.
    if (flash > 0)
        m_blink.start(flash / 2, this);
    else
        m_blink.stop();
    updateCaret();
}

void DQLRCTextView::updateCaret()
{
    // The old place and the new one: a wide caret must be erased whole.
    viewport()->update(m_lastCaretRect);
    viewport()->update(caretRect());
}

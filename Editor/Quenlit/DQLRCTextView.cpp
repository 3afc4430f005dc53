#include "Editor/Quenlit/DQLRCTextView.h"

#include "Editor/Quenlit/DQLrcTagOperations.h"

#include <cmath>

DQLRCTextView::DQLRCTextView(QWidget* parent)
    : QPlainTextEdit(parent)
{
    setCaretWidth(1);
}

void DQLRCTextView::setCaretWidth(double width)
{
    m_caretWidth = width;
    setCursorWidth(int(std::lround(width)));
}

QString DQLRCTextView::string() const
{
    const QString shown = DQLrcTagOperations::textOf(*document());
    return shown == m_shownText ? m_givenText : shown;
}

void DQLRCTextView::setString(const QString& text)
{
    setPlainText(text);
    m_givenText = text;
    m_shownText = DQLrcTagOperations::textOf(*document());
}

#include "engine/ZORTagText.h"

namespace {

// Whether every surrogate of the text is one of a pair: only such text has a UTF-8 form.
bool pairsSurrogates(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text[i];
        if (!unit.isSurrogate())
            continue;
        if (!unit.isHighSurrogate() || i + 1 == text.size() || !text[i + 1].isLowSurrogate())
            return false;
        ++i;
    }
    return true;
}

} // namespace

std::variant<QString, QByteArray> ZORTagText::held(QString&& text)
{
    if (text.size() < CompactFrom || !pairsSurrogates(text))
        return std::move(text);
    QByteArray bytes = text.toUtf8();
    if (bytes.size() >= text.size() * qsizetype(sizeof(QChar)))
        return std::move(text);
    // The encoder leaves room for the longest form; the value keeps only what it holds.
    bytes.squeeze();
    return bytes;
}

qsizetype ZORTagText::size() const
{
    if (const QString* text = std::get_if<QString>(&m_held))
        return text->size();
    // Every character starts with a byte other than a continuation byte; one of four bytes
    // takes two UTF-16 units.
    qsizetype units = 0;
    for (const char byte : std::get<QByteArray>(m_held)) {
        const auto unit = static_cast<unsigned char>(byte);
        units += (unit & 0xC0) != 0x80;
        units += unit >= 0xF0;
    }
    return units;
}

qsizetype ZORTagText::heldBytes() const
{
    if (const QString* text = std::get_if<QString>(&m_held))
        return text->capacity() * qsizetype(sizeof(QChar));
    return std::get<QByteArray>(m_held).capacity();
}

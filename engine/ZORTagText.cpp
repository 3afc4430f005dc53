#include "engine/ZORTagText.h"

#include <algorithm>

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

// The UTF-16 units of valid UTF-8 bytes: every character starts with a byte other than a
// continuation byte, and one of four bytes takes two units.
qsizetype utf16Units(QByteArrayView utf8)
{
    qsizetype units = 0;
    for (const char byte : utf8) {
        const auto unit = static_cast<unsigned char>(byte);
        units += (unit & 0xC0) != 0x80;
        units += unit >= 0xF0;
    }
    return units;
}

// The length of the UTF-8 form of a text whose surrogates are all paired: a pair takes four
// bytes, two for each of its units.
qsizetype utf8Length(QStringView text)
{
    qsizetype length = 0;
    for (const QChar unit : text)
        length += unit.unicode() < 0x80 ? 1 : unit.unicode() < 0x800 || unit.isSurrogate() ? 2 : 3;
    return length;
}

} // namespace

std::variant<QString, QByteArray> ZORTagText::held(QString&& text)
{
    // Measured before it is made: a long text of other scripts would make a longer form in vain.
    if (text.size() < CompactFrom || !pairsSurrogates(text)
        || utf8Length(text) >= text.size() * qsizetype(sizeof(QChar)))
        return std::move(text);
    QByteArray bytes = text.toUtf8();
    // The encoder leaves room for the longest form; the value keeps only what it holds.
    bytes.squeeze();
    return bytes;
}

ZORTagText ZORTagText::fromUtf8(QByteArray bytes)
{
    ZORTagText text;
    // A byte order mark is left to the decoder, as is anything that is not UTF-8.
    const qsizetype units = bytes.startsWith("\xef\xbb\xbf") || !bytes.isValidUtf8() ? -1 : utf16Units(bytes);
    if (units < CompactFrom || bytes.size() >= units * qsizetype(sizeof(QChar)))
        text.m_held = held(QString::fromUtf8(bytes));
    else
        text.m_held = std::move(bytes);
    return text;
}

ZORTagText ZORTagText::fromLatin1(QByteArrayView bytes)
{
    const qsizetype high = std::count_if(bytes.begin(), bytes.end(), [](char byte) { return byte & 0x80; });
    if (high == 0)
        return fromUtf8(bytes.toByteArray());
    if (bytes.size() < CompactFrom || high == bytes.size())
        return ZORTagText(QString::fromLatin1(bytes));
    QByteArray utf8(bytes.size() + high, Qt::Uninitialized);
    char* out = utf8.data();
    for (const char byte : bytes) {
        const auto unit = static_cast<unsigned char>(byte);
        if (unit < 0x80) {
            *out++ = byte;
        } else {
            *out++ = char(0xC0 | (unit >> 6));
            *out++ = char(0x80 | (unit & 0x3F));
        }
    }
    return fromUtf8(std::move(utf8));
}

qsizetype ZORTagText::size() const
{
    if (const QString* text = std::get_if<QString>(&m_held))
        return text->size();
    return utf16Units(std::get<QByteArray>(m_held));
}

qsizetype ZORTagText::heldBytes() const
{
    if (const QString* text = std::get_if<QString>(&m_held))
        return text->capacity() * qsizetype(sizeof(QChar));
    return std::get<QByteArray>(m_held).capacity();
}

/*
 * Reads numbers and truth values from the start of a text and converts text to and from 8-bit
 * encodings, without ever reporting an error. The number readers skip leading white space and one
 * sign, take ASCII digits and ignore whatever follows, so text without digits gives zero. The
 * encoding functions first check whether every character fits in one byte, which decides whether
 * the text can stand for raw bytes.
 */
#include "engine/DQString.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <limits>

namespace DQString {

namespace {

bool isLatin1(const QString& text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() <= 0xFF; });
}

qsizetype skipSign(const QString& text, qsizetype i)
{
    return i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-') ? i + 1 : i;
}

// Skips white space (line ends included) and an optional sign; answers whether it was a minus.
bool skipToDigits(const QString& text, qsizetype& i)
{
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    const bool negative = i < text.size() && text.at(i) == u'-';
    i = skipSign(text, i);
    return negative;
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

qsizetype skipDigits(const QString& text, qsizetype i)
{
    while (i < text.size() && isDigit(text.at(i)))
        ++i;
    return i;
}

} // namespace

// Takes each character as one raw byte and decodes those bytes again: U+00C3 U+00A9 read as UTF-8
// becomes U+00E9. A character above 0xFF, an unknown encoding or a decoding error gives the text
// back whole, including what follows a zero.
QString stringWithEncoding(const QString& text, const QString& encodingName)
{
    if (!isLatin1(text))
        return text;
    QByteArray bytes = text.toLatin1();
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    QStringDecoder decoder(encodingName.toLatin1().constData(), QStringConverter::Flag::Stateless);
    if (!decoder.isValid())
        return text;
    QString decoded = decoder.decode(bytes);
    if (decoder.hasError())
        return text;
    return decoded;
}

// Falls back to UTF-8 when a character exceeds 0xFF; an unpaired surrogate then gives an empty
// array, the same as empty text does.
QByteArray isoLatin1CString(const QString& text)
{
    if (isLatin1(text))
        return text.toLatin1();
    QStringEncoder encoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QByteArray utf8 = encoder.encode(text);
    if (encoder.hasError())
        return {};
    return utf8;
}

// Saturates rather than wraps: "3000000000" gives 2147483647.
qint32 intValue(const QString& text)
{
    return qint32(std::clamp<qint64>(longLongValue(text), std::numeric_limits<qint32>::min(),
                                     std::numeric_limits<qint32>::max()));
}

qint64 longLongValue(const QString& text)
{
    qsizetype i = 0;
    const bool negative = skipToDigits(text, i);
    // Accumulated as a negative number, whose range reaches one further.
    constexpr qint64 lowest = std::numeric_limits<qint64>::min();
    qint64 value = 0;
    for (; i < text.size() && isDigit(text.at(i)); ++i) {
        const int digit = text.at(i).unicode() - u'0';
        // Tests before multiplying, so nothing overflows. At -922337203685477580 a digit 8 still
        // fits and gives the lowest value exactly, while a 9 saturates; once there, further digits
        // keep it there.
        value = value < (lowest + digit) / 10 ? lowest : value * 10 - digit;
    }
    if (negative)
        return value;
    // The lowest value has no positive counterpart, so negating it would overflow.
    return value == lowest ? std::numeric_limits<qint64>::max() : -value;
}

double doubleValue(const QString& text)
{
    qsizetype start = 0;
    while (start < text.size() && text.at(start).isSpace())
        ++start;
    const qsizetype intStart = skipSign(text, start);
    qsizetype end = skipDigits(text, intStart);
    qsizetype mantissaDigits = end - intStart;
    if (end < text.size() && text.at(end) == u'.') {
        const qsizetype fracEnd = skipDigits(text, end + 1);
        mantissaDigits += fracEnd - end - 1;
        end = fracEnd;
    }
    if (mantissaDigits == 0)
        return 0.0;
    if (end < text.size() && (text.at(end) == u'e' || text.at(end) == u'E')) {
        const qsizetype expStart = skipSign(text, end + 1);
        const qsizetype expEnd = skipDigits(text, expStart);
        // An exponent counts only with digits: "2e+" is read as 2.
        if (expEnd > expStart)
            end = expEnd;
    }
    return text.mid(start, end - start).toDouble();
}

bool boolValue(const QString& text)
{
    qsizetype i = 0;
    skipToDigits(text, i);
    // Leading zeros decide nothing: "007" is true, "000" and "0.5" are false.
    while (i < text.size() && text.at(i) == u'0')
        ++i;
    if (i == text.size())
        return false;
    const QChar c = text.at(i);
    return c == u'Y' || c == u'y' || c == u'T' || c == u't' || (c >= u'1' && c <= u'9');
}

} // namespace DQString

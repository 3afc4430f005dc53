/*
 * Scans text by hand from the left and stops at the first character that does not fit, so bad
 * input gives 0 or false and never an error.
 */
#include "Editor/DQStringValue.h"

#include <limits>

namespace {

// Index of the first character after leading white space.
qsizetype skipBlanks(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    return i;
}

} // namespace

qint32 DQStringValue::intValue(const QString& text)
{
    qsizetype i = skipBlanks(text);
    bool negative = false;
    if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    qint64 value = 0;
    // One above the largest qint32, so that -2147483648 can still be reached; a positive value is
    // cut to 2147483647 at the end.
    constexpr qint64 limit = qint64(std::numeric_limits<qint32>::max()) + 1;
    // Capping after every digit keeps long digit runs from overflowing the 64-bit value.
    for (; i < text.size() && text.at(i) >= u'0' && text.at(i) <= u'9'; ++i)
        value = std::min(limit, value * 10 + (text.at(i).unicode() - u'0'));
    if (negative)
        return qint32(-value);
    return qint32(std::min<qint64>(value, std::numeric_limits<qint32>::max()));
}

bool DQStringValue::boolValue(const QString& text)
{
    qsizetype i = skipBlanks(text);
    if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-'))
        ++i;
    while (i < text.size() && text.at(i) == u'0')
        ++i;
    // Only blanks, a sign or zeros were found: "" and "00" are false, while "-01" goes on to its 1
    // and is true.
    if (i >= text.size())
        return false;
    const QChar c = text.at(i);
    return c == u'Y' || c == u'y' || c == u'T' || c == u't' || (c >= u'1' && c <= u'9');
}

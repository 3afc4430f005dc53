#include "engine/lyrics/HNUtils.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

qsizetype skipBlanks(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    return i;
}

qsizetype skipDigits(const QString& text, qsizetype i)
{
    while (i < text.size() && isAsciiDigit(text.at(i)))
        ++i;
    return i;
}

qsizetype skipSign(const QString& text, qsizetype i)
{
    return i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-') ? i + 1 : i;
}

// Whole number from the leading digits, saturating at the limits of int.
int leadingInt(const QString& text)
{
    qsizetype i = skipBlanks(text);
    const bool negative = i < text.size() && text.at(i) == u'-';
    i = skipSign(text, i);
    // Accumulate no further than one past INT_MAX, so both limits stay reachable.
    constexpr qint64 limit = qint64(std::numeric_limits<int>::max()) + 1;
    qint64 value = 0;
    for (; i < text.size() && isAsciiDigit(text.at(i)); ++i)
        value = std::min(limit, value * 10 + (text.at(i).unicode() - u'0'));
    if (negative)
        return int(-value);
    return int(std::min<qint64>(value, std::numeric_limits<int>::max()));
}

// Decimal number from the longest numeric prefix, in the C locale ("02.50x" is 2.5).
double leadingDouble(const QString& text)
{
    const qsizetype start = skipBlanks(text);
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
        if (expEnd > expStart)
            end = expEnd;
    }
    return text.mid(start, end - start).toDouble();
}

QString timeTagOf(long minutes, long seconds, long hundredths)
{
    return QString::asprintf("[%02ld:%02ld.%02ld]", minutes, seconds, hundredths);
}

} // namespace

double HNUtils::getTimeInterval(const QString& timeTag)
{
    const QStringList pieces = timeTag.mid(1, timeTag.size() - 2).split(u':');
    return leadingInt(pieces.first()) * 60.0 + leadingDouble(pieces.last());
}

QString HNUtils::getTimeIntervalPeerStr(double seconds)
{
    // Negative or unreadable times show as zero; the cap keeps the integer conversions defined.
    constexpr double largest = 1e15;
    const double t = seconds >= 0.0 ? std::min(seconds, largest) : 0.0;
    const auto minutes = static_cast<long>(t / 60);
    const auto wholeSeconds = static_cast<long>(t - minutes * 60.0);
    const auto hundredths = static_cast<long>((t - std::trunc(t)) * 100);
    return timeTagOf(minutes, wholeSeconds, hundredths);
}

QString HNUtils::shiftedTimeTag(const QString& timeTag, double offset)
{
    // Whole hundredths keep [00:12.34] + 1 s at [00:13.34]; doubles would truncate it to .33.
    constexpr double largest = 1e15;
    const double shifted = std::round(getTimeInterval(timeTag) * 100) + std::round(offset * 100);
    const auto hundredths = static_cast<long>(shifted > 0.0 ? std::min(shifted, largest) : 0.0);
    return timeTagOf(hundredths / 6000, hundredths / 100 % 60, hundredths % 100);
}

/*
 * Converts between bracketed LRC time tags and seconds, and moves a tag by an offset by way of
 * whole hundredths.
 */
#include "engine/lyrics/HNUtils.h"

#include "engine/DQString.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

QString timeTagOf(long minutes, long seconds, long hundredths)
{
    return QString::asprintf("[%02ld:%02ld.%02ld]", minutes, seconds, hundredths);
}

} // namespace

double HNUtils::getTimeInterval(const QString& timeTag)
{
    // For [01:02.50] the brackets are cut off and the pieces are “01” and “02.50”, which give 60 +
    // 2.5 = 62.5.
    const QStringList pieces = timeTag.mid(1, timeTag.size() - 2).split(u':');
    return DQString::intValue(pieces.first()) * 60.0 + DQString::doubleValue(pieces.last());
}

QString HNUtils::getTimeIntervalPeerStr(double seconds)
{
    // Negative or unreadable times show as zero; the cap keeps the integer conversions defined.
    constexpr double largest = 1e15;
    // A NaN fails the comparison and so becomes 0 as well.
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
    // Integer division splits the total: 7550 hundredths are 1 minute, 75 % 60 = 15 seconds and 50
    // hundredths, so [01:15.50].
    return timeTagOf(hundredths / 6000, hundredths / 100 % 60, hundredths % 100);
}

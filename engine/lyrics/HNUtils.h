#pragma once

#include <QString>

// Conversions between an LRC time tag such as [01:02.50] and seconds.
class HNUtils {
public:
    // Seconds of a bracketed time tag: whole minutes before the first ":", decimal seconds
    // after the last one; numbers are read from their leading digits, 0 when there are none.
    static double getTimeInterval(const QString& timeTag);

    // The tag "[mm:ss.cc]" of a time, every field truncated; minutes are not capped at 59.
    static QString getTimeIntervalPeerStr(double seconds);

    // The time tag moved by an offset in whole hundredths of a second, each rounded to the
    // nearest; a result before the start is [00:00.00].
    static QString shiftedTimeTag(const QString& timeTag, double offset);
};

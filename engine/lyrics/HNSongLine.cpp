/*
 * Describes a line as its times to three decimals, its range and its text; a line without times
 * shows 0.000, as playTime() gives it.
 */
#include "engine/lyrics/HNSongLine.h"

QString HNSongLine::description() const
{
    const QString range = QStringLiteral("{%1, %2}").arg(m_txtRg.location).arg(m_txtRg.length);
    if (m_aryTimes.size() < 2)
        return QString::asprintf("%.3f | ", playTime()) + range + QStringLiteral(" | ") + m_lineText + u'\n';
    QString times;
    for (const double time : m_aryTimes)
        times += QString::asprintf("%.3f |", time);
    return times + QStringLiteral(" | ") + range + QStringLiteral(" | ") + m_lineText + u'\n';
}

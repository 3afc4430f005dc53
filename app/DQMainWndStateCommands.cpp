#include "app/DQMainWndStateCommands.h"

#include "DQBaseCore/Classes/GlobalFun.h"
#include "platform/core/DQLocalizedString.h"

#include <algorithm>

bool DQMainWndStateCommands::hasPendingWrite(const ZORAudioFilePtr& file)
{
    return file->isDirty() || file->encodingChanged();
}

qint64 DQMainWndStateCommands::hiddenPendingCount(const Files& library, const Files& shown)
{
    return std::count_if(library.cbegin(), library.cend(), [&shown](const ZORAudioFilePtr& file) {
        return hasPendingWrite(file) && !shown.contains(file);
    });
}

DQMainButtonState DQMainWndStateCommands::buttonStateFor(bool hasFile, qsizetype selectedCount, qint64 dirtyCount)
{
    return DQMainButtonState{hasFile, hasFile && dirtyCount > 0, hasFile && selectedCount < 2};
}

QString DQMainWndStateCommands::selectionText(qsizetype selectedCount)
{
    return DQLocalizedFormat(QStringLiteral("%@ files selected <Multiple Editing Mode>"),
                             {QString::number(selectedCount)});
}

QString DQMainWndStateCommands::statusLineText(qsizetype shown, qint64 dirty, qint64 durationMs)
{
    if (shown == 0)
        return QString();
    return DQLocalizedFormat(QStringLiteral("StatusBarInfo"),
                             {DQLocalizedPlural(QStringLiteral("FileCount"), shown), QString::number(dirty),
                              GlobalFun::getTimeStringBySecond(double(durationMs) / 1000)});
}

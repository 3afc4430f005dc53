#include "app/DQMainWndStateCommands.h"

#include "DQBaseCore/Classes/GlobalFun.h"
#include "platform/core/DQLocalizedString.h"

#include <algorithm>

qint64 DQMainWndStateCommands::dirtyCount(const Files& files)
{
    return std::count_if(files.cbegin(), files.cend(), [](const ZORAudioFilePtr& file) { return file->isDirty(); });
}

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

QString DQMainWndStateCommands::statusLineText(const Files& shown)
{
    if (shown.isEmpty())
        return QString();
    double total = 0;
    for (const ZORAudioFilePtr& file : shown)
        total += file->duration();
    return DQLocalizedFormat(QStringLiteral("StatusBarInfo"),
                             {DQLocalizedPlural(QStringLiteral("FileCount"), shown.size()), QString::number(dirtyCount(shown)),
                              GlobalFun::getTimeStringBySecond(total)});
}

/*
 * Holds the window's state rules as functions that keep nothing between calls: the caller passes
 * in files and counts and gets back a flag, a number or a text. One test of a pending write
 * underlies both the quit check and the count of hidden files, so the two agree on what would be
 * lost.
 */
#include "app/DQMainWndStateCommands.h"

#include "DQBaseCore/Classes/GlobalFun.h"
#include "DQUIKit/DQPrompter.h"
#include "platform/core/DQLog.h"
#include "platform/core/DQLocalizedString.h"

#include <algorithm>

bool DQMainWndStateCommands::hasPendingWrite(const ZORAudioFilePtr& file)
{
    return file->isDirty() || file->encodingChanged();
}

bool DQMainWndStateCommands::nothingPending(const Files& shown)
{
    // Gathered for the log alone; the answer comes from the second loop, which stops at the first
    // pending file. An empty list gives true.
    QStringList paths;
    for (const ZORAudioFilePtr& file : shown)
        paths << file->filePath();
    qCDebug(DQLog).noquote() << "filter items :" << paths;
    for (const ZORAudioFilePtr& file : shown) {
        qCDebug(DQLog).noquote() << "filter items : enter...";
        if (hasPendingWrite(file)) {
            qCDebug(DQLog).noquote() << "filter items : enter...111";
            return false;
        }
    }
    return true;
}

bool DQMainWndStateCommands::confirmExit(qint64 hiddenPending, QWidget* parent)
{
    DQPromptRequest request;
    request.title = DQLocalizedString(QStringLiteral("Warning"));
    request.message = DQLocalizedString(QStringLiteral("Exit Confirm Tip"));
    if (hiddenPending > 0)
        request.informative = DQLocalizedPlural(QStringLiteral("HiddenDirtyFilesTip"), hiddenPending);
    // The order matters: Exit is button 0 and Cancel is 1, which both the default and the returned
    // comparison rely on.
    request.buttons = {DQLocalizedString(QStringLiteral("Exit")), DQLocalizedString(QStringLiteral("Cancel"))};
    // Enter keeps the changes.
    request.defaultButton = 1;
    // Any answer other than button 0 counts as staying.
    return DQPrompter::current().runAlert(request, parent).button == 0;
}

qint64 DQMainWndStateCommands::hiddenPendingCount(const Files& library, const Files& shown)
{
    // The cheap test comes first, so the shown list is searched just for pending files. With A and
    // B pending and only A shown, the count is 1.
    return std::count_if(library.cbegin(), library.cend(), [&shown](const ZORAudioFilePtr& file) {
        return hasPendingWrite(file) && !shown.contains(file);
    });
}

DQMainButtonState DQMainWndStateCommands::buttonStateFor(bool hasFile, qsizetype selectedCount, qint64 dirtyCount)
{
    // One file with no changes gives {true, false, true}; two selected with three changed give
    // {true, true, false}. Without a file all three are false.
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
    // Dividing as double keeps fractions: 90500 ms is passed on as 90.5 seconds.
    return DQLocalizedFormat(QStringLiteral("StatusBarInfo"),
                             {DQLocalizedPlural(QStringLiteral("FileCount"), shown), QString::number(dirty),
                              GlobalFun::getTimeStringBySecond(double(durationMs) / 1000)});
}

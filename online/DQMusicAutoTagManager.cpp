/*
 * Queues one operation per file and shows their common progress in a sheet. Operations run on the
 * serial queue, while m_pending, the sheet and the counts are touched on the main thread only.
 * Each queued task reports back through operationDidEnd, whether it ran or was skipped, and the
 * last one to leave m_pending closes the sheet. Progress arrives in between through
 * operationSubTaskStarted.
 */
#include "online/DQMusicAutoTagManager.h"

#include "platform/core/DQLocalizedString.h"
#include "platform/core/Dispatch.h"
#include "platform/core/SerialQueue.h"

#include <QDialog>

namespace {

QString subTitleOfStep(DQAutoTagSubTask step)
{
    switch (step) {
    case DQAutoTagSubTaskAlbumCover: return DQLocalizedString(QStringLiteral("Identifying Album Cover Image..."));
    case DQAutoTagSubTaskLyric: return DQLocalizedString(QStringLiteral("Identifying Music Lyric..."));
    case DQAutoTagSubTaskTags: return DQLocalizedString(QStringLiteral("Identifying Music Tags..."));
    }
    return {};
}

// The part of one file's share that is already behind when a step starts: the cover step starts at
// 0, the lyric step at one third, the tags step at two thirds.
double weightOfStep(DQAutoTagSubTask step)
{
    switch (step) {
    case DQAutoTagSubTaskLyric: return 1.0 / 3.0;
    case DQAutoTagSubTaskTags: return 2.0 / 3.0;
    default: return 0.0;
    }
}

} // namespace

DQMusicAutoTagManager& DQMusicAutoTagManager::sharedInstance()
{
    static DQMusicAutoTagManager manager;
    return manager;
}

DQMusicAutoTagManager::DQMusicAutoTagManager()
    : m_quit(std::make_shared<std::atomic<bool>>(false))
    , m_taskQueue(std::make_unique<platform::SerialQueue>(QStringLiteral("com.kd.autotag"), m_quit))
{
    m_loadingWndCtl.setDelegate(this);
}

DQMusicAutoTagManager::~DQMusicAutoTagManager()
{
    for (const DQMusicAutoTagOperationPtr& operation : std::as_const(m_pending))
        operation->cancel();
}

void DQMusicAutoTagManager::addTaskWithAudios(const QList<ZORAudioFilePtr>& files)
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    for (const ZORAudioFilePtr& file : files) {
        auto operation = std::make_shared<DQMusicAutoTagOperation>(file, this);
        m_pending.append(operation);
        m_taskQueue->async([this, operation] {
            // At quit the files still waiting are left as they are.
            if (!operation->isCancelled() && !m_quit->load())
                operation->main();
            // Posted for cancelled operations too; without it they would stay in m_pending and the
            // sheet would never close.
            platform::Dispatch::mainAsync([this, operation] { operationDidEnd(operation); });
        });
    }
    m_totalCount = files.size();
    QDialog* sheet = m_loadingWndCtl.window(m_mainWindow);
    m_loadingWndCtl.updateTitle(QString());
    m_loadingWndCtl.updateSubTitle(QString());
    m_loadingWndCtl.setProgress(0);
    sheet->open();
    // With no files no operation will ever end, so the sheet just opened has to be closed here.
    if (m_pending.isEmpty())
        allTaskFinished();
}

void DQMusicAutoTagManager::operationDidEnd(const DQMusicAutoTagOperationPtr& operation)
{
    m_pending.removeOne(operation);
    if (m_pending.isEmpty())
        allTaskFinished();
}

void DQMusicAutoTagManager::allTaskFinished()
{
    if (QDialog* sheet = m_loadingWndCtl.window(m_mainWindow); sheet->isVisible()) {
        // Hides the sheet without emitting its signals, so nothing connected to them takes this
        // for an action of the user.
        const QSignalBlocker blocker(sheet);
        sheet->hide();
    }
}

// Only marks the operations. They stay in m_pending until their queued tasks end, so the sheet
// closes after the running operation has returned.
void DQMusicAutoTagManager::loadingWndCancelClicked()
{
    for (const DQMusicAutoTagOperationPtr& operation : std::as_const(m_pending))
        operation->cancel();
}

void DQMusicAutoTagManager::operationSubTaskStarted(DQMusicAutoTagOperation* operation, DQAutoTagSubTask step)
{
    const qint64 total = std::max<qint64>(m_totalCount, 1);
    // Files that have left m_pending are done. With 4 files and 3 pending, done is 1, the title
    // shows (2/4), and the tags step sets 100/4 * 2/3 + 25, about 41.7 percent.
    const qint64 done = m_totalCount - operationCount();
    m_loadingWndCtl.updateTitle(DQLocalizedFormat(QStringLiteral("Auto Identifying Tags for %@...(%@/%@)"),
                                                  {operation->audioFile()->fileName(), QString::number(done + 1),
                                                   QString::number(m_totalCount)}));
    m_loadingWndCtl.updateSubTitle(subTitleOfStep(step));
    m_loadingWndCtl.setProgress(100.0 / double(total) * weightOfStep(step) + 100.0 * double(done) / double(total));
}

#pragma once

#include "online/DQAutoTagLoadingWndCtl.h"
#include "online/DQMusicAutoTagOperation.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <atomic>
#include <memory>

namespace platform {
class SerialQueue;
}

// Runs auto-tag over many files, one file after another on a worker thread, behind a
// progress sheet with Cancel. Main thread only.
class DQMusicAutoTagManager : public DQAutoTagOperationOberver, public DQAutoTagLoadingWndCtlDelegate {
public:
    static DQMusicAutoTagManager& sharedInstance();
    ~DQMusicAutoTagManager() override;

    // The window the progress sheet covers.
    void setMainWindow(QWidget* window) { m_mainWindow = window; }
    QWidget* mainWindow() const { return m_mainWindow; }

    void addTaskWithAudios(const QList<ZORAudioFilePtr>& files);
    void allTaskFinished();
    void loadingWndCancelClicked() override;
    void operationSubTaskStarted(DQMusicAutoTagOperation* operation, DQAutoTagSubTask step) override;

    qint64 totalCount() const { return m_totalCount; }
    // Operations queued or running.
    qint64 operationCount() const { return m_pending.size(); }
    DQAutoTagLoadingWndCtl& loadingWndCtl() { return m_loadingWndCtl; }

private:
    DQMusicAutoTagManager();
    void operationDidEnd(const DQMusicAutoTagOperationPtr& operation);

    DQAutoTagLoadingWndCtl m_loadingWndCtl;
    std::shared_ptr<std::atomic<bool>> m_quit; // set by the quit
    std::unique_ptr<platform::SerialQueue> m_taskQueue;
    QList<DQMusicAutoTagOperationPtr> m_pending;
    qint64 m_totalCount = 0;
    QPointer<QWidget> m_mainWindow;
};

#pragma once

#include "engine/ZORAudioFile.h"
#include "library/DQSaveFilePolicy.h"
#include "platform/core/Workers.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class DQConfirmExportMainCtl;
class DQSavePlan;
class QButtonGroup;
class QCheckBox;
class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;

// Settings key: the last text of the output-folder field.
extern const QString DQConfirmExportDefaultPathKey;

// The save worker: writes the edited tags of a batch of files, in place or as copies in an
// output folder chosen in its save-options sheet, one job at a time on a worker thread behind
// the main window's progress sheet, and ends with one report. Its methods run on the main
// thread; the job's thread hands everything that touches the user or the library's lists to it.
class DQConfirmExportWndCtl : public QObject {
    Q_OBJECT
public:
    using AlertRet = DQSaveFilePolicy::AlertRet;

    explicit DQConfirmExportWndCtl(QObject* parent = nullptr);
    ~DQConfirmExportWndCtl() override;

    void setMainCtl(DQConfirmExportMainCtl* mainCtl) { m_mainCtl = mainCtl; }
    DQConfirmExportMainCtl* mainCtl() const { return m_mainCtl; }

    bool bSaveAll() const { return m_bSaveAll; }
    QList<ZORAudioFilePtr> savingItmes() const;
    std::optional<QString> strCurOutPath() const;
    bool bSaveCanceled() const { return m_bSaveCanceled->load(); }
    void setBSaveCanceled(bool canceled) { m_bSaveCanceled->store(canceled); }
    qint64 modifiedCount() const { return m_modifiedCount; }
    // A job is running; a new start is ignored until it has ended.
    bool isSaving() const { return m_saving.load(); }

    // Saves the files in place at once, or shows the save-options sheet first.
    void startWithItems(const QList<ZORAudioFilePtr>& items, bool isSaveall, bool isSaveAs);
    void mtrixOutPathDown();
    void browseDown();
    // Where the output-folder panel opens.
    QString browseStartFolder() const;
    bool checkFolderAvalable(const QString& path, bool alert);
    void saveDown();
    void cancelDown();
    void endSheetWindow();
    void saveDefaultsInfo();
    // The name-conflict question, {"stip": message, "gtip": detail}: the answer and the state
    // of its "Apply all" box.
    DQSaveFilePolicy::ConflictAnswer mainSelPopAlertWnd(const QMap<QString, QString>& info);
    QString lostFilesTip() const;
    QString readonlyFilesTip() const;
    // The files whose write failed, each with the reason.
    QString failedFilesTip() const;

    // The sheet, built on first use.
    QDialog* window();
    QButtonGroup* mtrixOption();
    QLineEdit* lblOutput();
    QPushButton* btnBrowser();
    QPushButton* btnSave();
    QCheckBox* chkClear();
    QLabel* lblTopTip();

signals:
    // A job ended, reported or cancelled.
    void saveEnded();

private:
    struct Job;

    void loadWindow();
    void awakeFromNib();
    void setStrCurOutPath(const std::optional<QString>& path);
    void saveID3AttribInfoThread();
    // The job's thread: waits until the window has no edit on its way; false on a cancel.
    bool waitForPendingEdits();
    // The job's thread: a cancelled job ends without a report, after the files it did not
    // write took their values from before its plan back (no plan: it made none).
    void postCancelledEnd(const std::shared_ptr<DQSavePlan>& plan = {});
    // Main thread: the files the job planned but did not write take their values back.
    static void restoreUnwritten(DQSavePlan& plan);
    void saveOneFile(Job& job, qsizetype index);
    // Counts a file done, taking the status changes of its save, and tells the window of the
    // progress when it is time; false once the user stopped the job.
    bool noteSaved(Job& job, ZORAudioFile::StatusBatch& statuses);
    // Tells the window how far the job is after done files of the batch (done > 0), and hands
    // it the files written since the last report.
    void reportProgress(Job& job, qsizetype done);
    void finishReport(qint64 savedCount, const ZORAudioFilePtr& lastItem, qsizetype batchCount);
    // What ends a job once the window's after-save step is over.
    void endReport(qsizetype batchCount);
    void endJob();
    static QString namesTip(const QString& head, const QStringList& names);

    DQConfirmExportMainCtl* m_mainCtl = nullptr;
    bool m_bSaveAll = false;
    mutable std::mutex m_mutex;
    QList<ZORAudioFilePtr> m_savingItmes;
    std::optional<QString> m_strCurOutPath;
    // Set by Cancel, and by the quit.
    const platform::Workers::CancelFlag m_bSaveCanceled = std::make_shared<std::atomic<bool>>(false);
    std::atomic<bool> m_saving{false};
    qint64 m_modifiedCount = 0;

    // Written by the job's thread, read by the report that follows it on the main queue.
    QStringList m_aryLostFiles;
    QStringList m_aryReadonlyFiles;
    QStringList m_aryFailedFiles;
    qint32 m_iCanceledNum = 0;
    qint64 m_keptUndecodedCount = 0;
    DQSaveFilePolicy m_policy;
    platform::Workers::Task m_job;
    std::function<void()> m_applyAllMerge; // taken and run on the main thread

    QPointer<QDialog> m_window;
    QButtonGroup* m_mtrixOption = nullptr;
    QLineEdit* m_lblOutput = nullptr;
    QPushButton* m_btnBrowser = nullptr;
    QPushButton* m_btnSave = nullptr;
    QCheckBox* m_chkClear = nullptr;
    QLabel* m_lblTopTip = nullptr;
};

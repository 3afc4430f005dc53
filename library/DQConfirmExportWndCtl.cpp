#include "library/DQConfirmExportWndCtl.h"

#include "DQBaseCore/Classes/GlobalFun.h"
#include "DQUIKit/DQLoadingWndCtl.h"
#include "DQUIKit/DQPrompter.h"
#include "DQUIKit/DQTrustedPathViewCtl.h"
#include "Editor/DQCommonValueCache.h"
#include "Editor/DQEditorNotifications.h"
#include "app/core/ZORExtension.h"
#include "engine/ZORMp3TagSettings.h"
#include "engine/save/ZORSafeSave.h"
#include "engine/save/ZORSaveGroup.h"
#include "library/DQConfirmExportMainCtl.h"
#include "library/DQLibraryRestorer.h"
#include "library/DQLibraryViewController.h"
#include "library/DQSavePlan.h"
#include "library/DQSummaryViewController.h"
#include "library/DQSummaryWndCtl.h"
#include "platform/Workspace/Workspace.h"
#include "platform/core/DQLocalizedString.h"
#include "platform/core/Dispatch.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDebug>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

const QString DQConfirmExportDefaultPathKey = QStringLiteral("defaultPath12");

namespace {

QString L(const char* key)
{
    return DQLocalizedString(QString::fromLatin1(key));
}

// The job tells the window of its progress, and of the files it saved, at most this often,
// and at most this many times a batch, so that the window's work for it stays the same
// whatever the batch holds.
constexpr qint64 kReportIntervalMs = 100;
constexpr qsizetype kReportsPerBatch = 50;
// How often a job that waits for edits on their way looks again.
constexpr int kPendingEditsPollMs = 20;

QStringList inBatchOrder(QList<std::pair<qsizetype, QString>> noted)
{
    std::sort(noted.begin(), noted.end(), [](const auto& one, const auto& other) { return one.first < other.first; });
    QStringList names;
    for (const auto& entry : std::as_const(noted))
        names << entry.second;
    return names;
}

} // namespace

// One pass over a batch, as the job's thread sees it.
struct DQConfirmExportWndCtl::Job {
    QList<ZORAudioFilePtr> items;
    ZORAudioFilePtr lastItem;
    std::optional<QString> outPath;
    bool saveAll = false;
    qint64 saved = 0;
    // Saved files whose ID3v1 tag kept its 8-bit text (keptUndecodedText()).
    qint64 keptUndecoded = 0;
    // The files written since the last report.
    QList<ZORAudioFilePtr> unreported;
    // Guards what the saves note down, and the report, while they run together.
    std::mutex mutex;
    qsizetype done = 0;
    qsizetype reported = 0;
    QElapsedTimer sinceReport;
    // The saved files' status changes, which reach the window in batches with the progress.
    ZORAudioFile::StatusBatch* statuses = nullptr;
    // The names the report lists, each with its file's place in the batch: saves that run
    // together end in any order.
    QList<std::pair<qsizetype, QString>> lost, readonly, failed;
    // What the job did to the values before writing; the files it did not write take theirs
    // back in the job's last step on the main thread.
    std::shared_ptr<DQSavePlan> plan;
    // Reads of written files whose disk holds what their values do not (another program wrote
    // them since they were read), taken over in the job's last step, so that the window shows
    // the disk.
    QList<DQLibraryRestorer::Read> reads;
};

DQConfirmExportWndCtl::DQConfirmExportWndCtl(QObject* parent)
    : QObject(parent)
{
}

DQConfirmExportWndCtl::~DQConfirmExportWndCtl()
{
    // The job hands work to the main thread and waits for some of it: the wait serves the
    // queue until the job has seen the cancel flag and ended.
    m_bSaveCanceled->store(true);
    m_job.wait();
    delete m_window;
}

QList<ZORAudioFilePtr> DQConfirmExportWndCtl::savingItmes() const
{
    std::lock_guard lock(m_mutex);
    return m_savingItmes;
}

std::optional<QString> DQConfirmExportWndCtl::strCurOutPath() const
{
    std::lock_guard lock(m_mutex);
    return m_strCurOutPath;
}

void DQConfirmExportWndCtl::setStrCurOutPath(const std::optional<QString>& path)
{
    std::lock_guard lock(m_mutex);
    m_strCurOutPath = path;
}

// The sheet's controls, each built with the sheet on first use.
#define DQ_CONFIRM_OUTLET(type, name)         \
    type* DQConfirmExportWndCtl::name()       \
    {                                         \
        loadWindow();                         \
        return m_##name;                      \
    }
DQ_CONFIRM_OUTLET(QDialog, window)
DQ_CONFIRM_OUTLET(QButtonGroup, mtrixOption)
DQ_CONFIRM_OUTLET(QLineEdit, lblOutput)
DQ_CONFIRM_OUTLET(QPushButton, btnBrowser)
DQ_CONFIRM_OUTLET(QPushButton, btnSave)
DQ_CONFIRM_OUTLET(QCheckBox, chkClear)
DQ_CONFIRM_OUTLET(QLabel, lblTopTip)
#undef DQ_CONFIRM_OUTLET

void DQConfirmExportWndCtl::loadWindow()
{
    if (m_window)
        return;
    m_window = new QDialog;
    m_window->setObjectName(QStringLiteral("DQConfirmExportWndCtl"));
    m_window->setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(m_window);
    m_lblTopTip = new QLabel;
    layout->addWidget(m_lblTopTip);

    m_mtrixOption = new QButtonGroup(m_window);
    auto* inPlace = new QRadioButton(L("Save in place"));
    auto* toFolder = new QRadioButton(L("Save to folder:"));
    m_mtrixOption->addButton(inPlace, 0);
    m_mtrixOption->addButton(toFolder, 1);
    layout->addWidget(inPlace);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(toFolder);
    m_lblOutput = new QLineEdit;
    folderRow->addWidget(m_lblOutput, 1);
    m_btnBrowser = new QPushButton(L("Browse..."));
    folderRow->addWidget(m_btnBrowser);
    layout->addLayout(folderRow);

    m_chkClear = new QCheckBox(L("Clear the library after saving"));
    layout->addWidget(m_chkClear);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(L("Cancel"));
    m_btnSave = new QPushButton(L("Save"));
    buttons->addWidget(cancel);
    buttons->addWidget(m_btnSave);
    layout->addLayout(buttons);

    connect(m_mtrixOption, &QButtonGroup::idClicked, this, [this] { mtrixOutPathDown(); });
    connect(m_btnBrowser, &QPushButton::clicked, this, &DQConfirmExportWndCtl::browseDown);
    connect(m_btnSave, &QPushButton::clicked, this, &DQConfirmExportWndCtl::saveDown);
    connect(cancel, &QPushButton::clicked, this, &DQConfirmExportWndCtl::cancelDown);
    awakeFromNib();
}

void DQConfirmExportWndCtl::awakeFromNib()
{
    m_btnSave->setDefault(true);
    m_mtrixOption->button(0)->setChecked(true);
    const QString last = platform::UserDefaults::standard().stringForKey(DQConfirmExportDefaultPathKey);
    if (!last.isEmpty())
        m_lblOutput->setText(last);
    setStrCurOutPath(m_lblOutput->text());
    mtrixOutPathDown();
}

void DQConfirmExportWndCtl::startWithItems(const QList<ZORAudioFilePtr>& items, bool isSaveall, bool isSaveAs)
{
    // What was typed is in every file before the files are counted and saved.
    DQCommonValueCache::shared().finishWrites();
    // One batch and one set of counters: a request while a job runs is held off.
    if (m_saving.load() || items.isEmpty())
        return;
    loadWindow();
    {
        std::lock_guard lock(m_mutex);
        m_savingItmes = items;
    }
    m_bSaveAll = isSaveall;
    if (m_mainCtl && m_mainCtl->isAnyApplyallSelected())
        m_modifiedCount = items.size();
    else
        m_modifiedCount = std::count_if(items.cbegin(), items.cend(), [](const ZORAudioFilePtr& f) { return f->isDirty(); });

    m_chkClear->setVisible(isSaveall);
    m_chkClear->setChecked(false);
    if (isSaveAs) {
        m_lblTopTip->setText(isSaveall ? DQLocalizedFormat(QStringLiteral("SavingFilesTip"),
                                                           {DQLocalizedPlural(QStringLiteral("FileCount"), items.size()),
                                                            QString::number(m_modifiedCount)})
                                       : QStringLiteral("Saving %1").arg(items.first()->fileName()));
        if (m_mainCtl && m_mainCtl->sheetParentWindow())
            m_window->setParent(m_mainCtl->sheetParentWindow(), Qt::Dialog);
        m_window->open();
    } else {
        m_mtrixOption->button(0)->setChecked(true);
        saveDown();
    }
}

void DQConfirmExportWndCtl::mtrixOutPathDown()
{
    const bool toFolder = m_mtrixOption->checkedId() == 1;
    m_lblOutput->setEnabled(toFolder);
    m_btnBrowser->setEnabled(toFolder);
    if (!toFolder) {
        setStrCurOutPath(std::nullopt);
        return;
    }
    setStrCurOutPath(m_lblOutput->text());
    if (m_lblOutput->text().isEmpty())
        checkFolderAvalable(QString(), false);
}

void DQConfirmExportWndCtl::browseDown()
{
    const std::optional<QString> folder = DQPrompter::current().chooseFolder(L("Choose"), browseStartFolder());
    if (!folder) {
        m_mtrixOption->button(0)->setChecked(true);
        mtrixOutPathDown();
        return;
    }
    if (DQTrustedPathViewCtl* trusted = DQTrustedPathViewCtl::sharedInstance())
        trusted->addToBookmarkWithURL(QUrl::fromLocalFile(*folder));
    GlobalFun::MakeSureFolderExsist(*folder);
    m_lblOutput->setText(*folder);
    setStrCurOutPath(*folder);
}

QString DQConfirmExportWndCtl::browseStartFolder() const
{
    // The last output folder, else the folder of the first file to save, else the home folder;
    // never the folder the program happened to start in.
    if (!m_lblOutput->text().isEmpty())
        return m_lblOutput->text();
    const QList<ZORAudioFilePtr> items = savingItmes();
    return items.isEmpty() ? QDir::homePath() : QFileInfo(items.first()->filePath()).absolutePath();
}

bool DQConfirmExportWndCtl::checkFolderAvalable(const QString& path, bool alert)
{
    QWidget* parent = m_window;
    if (path.isEmpty()) {
        if (!alert) {
            browseDown();
            return false;
        }
        DQPromptRequest request;
        request.message = QStringLiteral("You must specify an output path to Save to new place!");
        request.buttons = {QStringLiteral("OK"), QStringLiteral("Cancel")};
        if (DQPrompter::current().runAlert(request, parent).button == 0)
            browseDown();
        return false;
    }
    const QFileInfo info(path);
    if (!info.exists()) {
        if (alert) {
            DQPromptRequest request;
            request.title = L("NotWritablePath");
            request.message = L("NotWritablePath");
            request.buttons = {L("OK")};
            DQPrompter::current().runAlert(request, parent);
        }
        return false;
    }
    if (info.isWritable())
        return true;
    if (alert) {
        DQPromptRequest request;
        request.title = L("Alert");
        request.message = QStringLiteral("Permission denied to save files! Click Authorize to show the folder selection "
                                         "dialog and authorize the app writeable to the directory!");
        request.buttons = {L("Authorize"), L("Cancel")};
        if (DQPrompter::current().runAlert(request, parent).button == 0) {
            if (const std::optional<QString> folder = DQPrompter::current().chooseFolder(L("Authorize"), path)) {
                if (DQTrustedPathViewCtl* trusted = DQTrustedPathViewCtl::sharedInstance())
                    trusted->addToBookmarkWithURL(QUrl::fromLocalFile(*folder));
            }
        }
    }
    return false;
}

void DQConfirmExportWndCtl::saveDown()
{
    if (m_mtrixOption->checkedId() == 1 && !checkFolderAvalable(m_lblOutput->text(), true))
        return;
    endSheetWindow();
    mtrixOutPathDown();
    saveDefaultsInfo();
    // The job before has ended but for its last steps; its cancel flag is this one's.
    m_job.wait();
    m_bSaveCanceled->store(false);
    const std::optional<QString> outPath = strCurOutPath();
    if (outPath && !outPath->isEmpty())
        GlobalFun::MakeSureFolderExsist(*outPath);
    // What the apply-to-all boxes say when Save is pressed is what the job merges, whatever a
    // refresh of the panels unticks before the job gets there.
    m_applyAllMerge = m_bSaveAll && m_mainCtl ? m_mainCtl->applyAllMerge() : std::function<void()>();
    m_saving.store(true);
    m_job = platform::Workers::start([this] { saveID3AttribInfoThread(); }, m_bSaveCanceled);
    if (m_mainCtl && m_mainCtl->loadWndCtl())
        m_mainCtl->loadWndCtl()->startLoading(L("SavingPrgTip"), m_mainCtl->sheetParentWindow());
}

void DQConfirmExportWndCtl::cancelDown()
{
    endSheetWindow();
    m_bSaveCanceled->store(true);
    saveDefaultsInfo();
}

void DQConfirmExportWndCtl::endSheetWindow()
{
    if (m_window && m_window->isVisible())
        m_window->close();
}

void DQConfirmExportWndCtl::saveDefaultsInfo()
{
    platform::UserDefaults::standard().setString(DQConfirmExportDefaultPathKey, m_lblOutput->text());
}

bool DQConfirmExportWndCtl::waitForPendingEdits()
{
    // A file the job passes before an edit lands in it would be neither written nor reported.
    for (;;) {
        if (m_bSaveCanceled->load())
            return false;
        bool pending = false;
        platform::Dispatch::mainSync([this, &pending] { pending = m_mainCtl && m_mainCtl->hasPendingEdits(); });
        if (!pending)
            return true;
        QThread::msleep(kPendingEditsPollMs);
    }
}

void DQConfirmExportWndCtl::saveID3AttribInfoThread()
{
    if (!waitForPendingEdits()) {
        postCancelledEnd();
        return;
    }
    Job job;
    job.saveAll = m_bSaveAll;
    job.outPath = strCurOutPath();
    if (job.outPath && job.outPath->isEmpty())
        job.outPath.reset();
    // The merge, the batch and the values to be written are made in one step on the main
    // thread, where the library's lists and the panels' values change; from then on this
    // thread only writes.
    platform::Dispatch::mainSync([this, &job] {
        if (const std::function<void()> merge = std::exchange(m_applyAllMerge, {}); job.saveAll && merge)
            merge();
        job.items = savingItmes();
        const QList<ZORAudioFilePtr> shown =
            m_mainCtl && m_mainCtl->libViewCtl() ? m_mainCtl->libViewCtl()->filteredItems() : QList<ZORAudioFilePtr>();
        job.plan
            = std::make_shared<DQSavePlan>(shown, gEncoding(), ZORMp3TagSettings::sharedSettings().getTrackNumFmt());
        job.plan->prepare(job.items, job.outPath.has_value());
    });
    if (!job.saveAll && !job.items.isEmpty())
        job.lastItem = job.items.last();
    if (job.outPath)
        ZORSafeSave::recoverFolder(*job.outPath);
    m_iCanceledNum = 0;
    m_policy.startJob();

    job.sinceReport.start();
    std::atomic<bool> cancelled{false};
    const auto saveOne = [this, &job, &cancelled](qsizetype index) {
        if (m_bSaveCanceled->load()) {
            cancelled.store(true);
            return false;
        }
        ZORAudioFile::StatusBatch fileStatuses;
        saveOneFile(job, index);
        return noteSaved(job, fileStatuses);
    };
    // Saves in place are independent of each other: they run together, sharing the syncs of
    // their journals. Into an output folder one after another, since a name taken there asks
    // the user.
    {
        ZORAudioFile::StatusBatch statuses;
        job.statuses = &statuses;
        ZORSaveGroup().run(job.items.size(), job.outPath ? 1 : ZORSaveGroup::defaultWidth(), saveOne);
        job.statuses = nullptr;
    }
    m_aryLostFiles = inBatchOrder(job.lost);
    m_aryReadonlyFiles = inBatchOrder(job.readonly);
    m_aryFailedFiles = inBatchOrder(job.failed);
    m_keptUndecodedCount = job.keptUndecoded;
    if (cancelled.load()) {
        postCancelledEnd(job.plan);
        return;
    }
    if (!job.unreported.isEmpty())
        reportProgress(job, job.items.size());
    QPointer<DQConfirmExportWndCtl> self(this);
    const qint64 saved = job.saved;
    const ZORAudioFilePtr lastItem = job.lastItem;
    const qsizetype count = job.items.size();
    platform::Dispatch::mainAsync([self, plan = job.plan, reads = std::move(job.reads), saved, lastItem, count] {
        restoreUnwritten(*plan);
        DQLibraryRestorer::adopt(reads);
        if (self)
            self->finishReport(saved, lastItem, count);
    });
}

void DQConfirmExportWndCtl::restoreUnwritten(DQSavePlan& plan)
{
    // The rows show these values too, not only the files' dirty state.
    if (plan.restoreUnwritten() > 0)
        platform::NotificationCenter::defaultCenter().post(DQTagsTransformerValueChangedNotification, nullptr, {});
}

void DQConfirmExportWndCtl::postCancelledEnd(const std::shared_ptr<DQSavePlan>& plan)
{
    QPointer<DQConfirmExportWndCtl> self(this);
    platform::Dispatch::mainAsync([self, plan] {
        if (plan)
            restoreUnwritten(*plan);
        if (!self)
            return;
        if (self->m_mainCtl && self->m_mainCtl->loadWndCtl())
            self->m_mainCtl->loadWndCtl()->endLoading();
        self->endJob();
    });
}

void DQConfirmExportWndCtl::saveOneFile(Job& job, qsizetype index)
{
    const ZORAudioFilePtr file = job.items.at(index);
    const auto ask = [this](const QString& name) {
        const QMap<QString, QString> info{{QStringLiteral("stip"), L("SingleReplaceTip").arg(name)},
                                          {QStringLiteral("gtip"), L("GeneralReplaceTip")}};
        DQSaveFilePolicy::ConflictAnswer answer;
        platform::Dispatch::mainSync([this, &info, &answer] { answer = mainSelPopAlertWnd(info); });
        return answer;
    };
    // Only a file another program may have written since it was read can hold what its
    // values do not once saved.
    const bool writtenElsewhere = !job.outPath && !file->isUnchangedOnDisk();
    const DQSaveFilePolicy::Result result = m_policy.saveFile(file, job.outPath, ask);
    std::optional<DQLibraryRestorer::Read> read;
    if (result.outcome == DQSaveFilePolicy::Outcome::Saved && writtenElsewhere)
        read = DQLibraryRestorer::readIfDiffering(file);
    const std::lock_guard lock(job.mutex);
    if (read)
        job.reads.append(std::move(*read));
    switch (result.outcome) {
    case DQSaveFilePolicy::Outcome::Skipped:
        return;
    case DQSaveFilePolicy::Outcome::Lost:
        job.lost.append({index, result.name});
        return;
    case DQSaveFilePolicy::Outcome::Readonly:
        job.readonly.append({index, result.name});
        return;
    case DQSaveFilePolicy::Outcome::Stopped:
        m_iCanceledNum = qint32(job.items.size() - index);
        return;
    case DQSaveFilePolicy::Outcome::Saved:
        ++job.saved;
        job.keptUndecoded += file->keptUndecodedText() ? 1 : 0;
        job.plan->noteWritten(*file);
        break;
    case DQSaveFilePolicy::Outcome::Unchanged:
        job.plan->noteWritten(*file);
        break;
    case DQSaveFilePolicy::Outcome::Failed:
        job.failed.append({index, result.reason.isEmpty() ? result.name : QStringLiteral("%1: %2").arg(result.name, result.reason)});
        break;
    }
    job.unreported.append(file);
}

bool DQConfirmExportWndCtl::noteSaved(Job& job, ZORAudioFile::StatusBatch& statuses)
{
    const std::lock_guard lock(job.mutex);
    job.statuses->takeFrom(statuses);
    ++job.done;
    if (m_iCanceledNum != 0)
        return false;
    if (job.sinceReport.elapsed() >= kReportIntervalMs && (job.done - job.reported) * kReportsPerBatch >= job.items.size()) {
        job.statuses->flush();
        job.reported = job.done;
        reportProgress(job, job.reported);
        job.sinceReport.restart();
    }
    return true;
}

void DQConfirmExportWndCtl::reportProgress(Job& job, qsizetype done)
{
    QPointer<DQConfirmExportWndCtl> self(this);
    const double fraction = double(done) / double(job.items.size());
    const QString path = job.items.at(done - 1)->filePath();
    platform::Dispatch::mainAsync([self, files = std::exchange(job.unreported, {}), fraction, path] {
        if (!self || !self->m_mainCtl)
            return;
        if (DQLoadingWndCtl* progress = self->m_mainCtl->loadWndCtl())
            progress->updateProgress(fraction, path);
        DQSummaryWndCtl* summary = self->m_mainCtl->summaryWndCtl();
        if (summary && files.contains(summary->summaryViewCtl()->audioFile()))
            summary->summaryViewCtl()->flushWithAudioFile(summary->summaryViewCtl()->audioFile());
    });
}

DQSaveFilePolicy::ConflictAnswer DQConfirmExportWndCtl::mainSelPopAlertWnd(const QMap<QString, QString>& info)
{
    DQPromptRequest request;
    request.style = DQPromptRequest::Critical;
    request.message = info.value(QStringLiteral("stip"));
    request.informative = info.value(QStringLiteral("gtip"));
    request.buttons = {L("Replace"), L("Stop"), L("Keep Both Files")};
    request.checkboxTitle = L("Apply all");
    const DQPromptAnswer answer =
        DQPrompter::current().runAlert(request, m_mainCtl ? m_mainCtl->sheetParentWindow() : nullptr);
    static const AlertRet results[] = {DQSaveFilePolicy::AlertReplace, DQSaveFilePolicy::AlertStop,
                                       DQSaveFilePolicy::AlertKeepBoth};
    return {answer.button >= 0 && answer.button < 3 ? results[answer.button] : DQSaveFilePolicy::AlertStop,
            answer.checkboxChecked};
}

void DQConfirmExportWndCtl::finishReport(qint64 savedCount, const ZORAudioFilePtr& lastItem, qsizetype batchCount)
{
    if (m_mainCtl && m_mainCtl->loadWndCtl())
        m_mainCtl->loadWndCtl()->endLoading();
    if (!m_bSaveCanceled->load()) {
        const bool problems = !m_aryReadonlyFiles.isEmpty() || !m_aryLostFiles.isEmpty() || !m_aryFailedFiles.isEmpty();
        QString message;
        if (!lastItem)
            message = DQLocalizedPlural(QStringLiteral("FileSaveDone"), savedCount);
        else if (!problems)
            message = L("SingleFileSaved").arg(lastItem->fileName());
        if (problems)
            message += readonlyFilesTip() + lostFilesTip() + failedFilesTip();
        if (m_iCanceledNum != 0)
            message += DQLocalizedPlural(QStringLiteral("UserCanceledTip"), m_iCanceledNum);
        if (lastItem && problems)
            message = message.trimmed();
        // Kept 8-bit text goes into the status line with the save's own message, not in a later
        // one that a user who saw the save end no longer looks for.
        const QString kept = m_mainCtl && m_keptUndecodedCount > 0
            ? DQFilledFormat(DQLocalizedPlural(QStringLiteral("KeptUndecodedTagTip"), m_keptUndecodedCount),
                             {m_mainCtl->encodingMenuName()})
            : QString();
        if (problems) {
            DQPromptRequest request;
            request.message = message;
            request.buttons = {L("OK")};
            DQPrompter::current().runAlert(request, m_mainCtl ? m_mainCtl->sheetParentWindow() : nullptr);
            if (!kept.isEmpty())
                m_mainCtl->postBottomNotification(kept);
        } else if (m_mainCtl) {
            m_mainCtl->postBottomNotification(kept.isEmpty() ? message : message + u' ' + kept);
        }
        if (m_mainCtl) {
            const QPointer<DQConfirmExportWndCtl> self(this);
            m_mainCtl->doSomethingAfterSave(!m_chkClear->isHidden() && m_chkClear->isChecked(), [self, batchCount] {
                if (self)
                    self->endReport(batchCount);
            });
            return;
        }
    }
    endReport(batchCount);
}

void DQConfirmExportWndCtl::endReport(qsizetype batchCount)
{
    const std::optional<QString> outPath = strCurOutPath();
    if (outPath && !outPath->isEmpty() && m_iCanceledNum != batchCount)
        platform::Workspace::openURL(QUrl::fromLocalFile(*outPath));
    {
        std::lock_guard lock(m_mutex);
        m_savingItmes.clear();
    }
    endJob();
}

void DQConfirmExportWndCtl::endJob()
{
    m_saving.store(false);
    emit saveEnded();
}

QString DQConfirmExportWndCtl::namesTip(const QString& head, const QStringList& names)
{
    if (names.isEmpty())
        return QString();
    QString tip = DQLocalizedPlural(head, names.size());
    for (const QString& name : names.mid(0, 4))
        tip += name + u'\n';
    if (names.size() > 4)
        tip += QStringLiteral("\n...\n");
    return tip;
}

QString DQConfirmExportWndCtl::lostFilesTip() const
{
    return namesTip(QStringLiteral("LostFilesTip"), m_aryLostFiles);
}

QString DQConfirmExportWndCtl::readonlyFilesTip() const
{
    return namesTip(QStringLiteral("NotWritableFilesTip"), m_aryReadonlyFiles);
}

QString DQConfirmExportWndCtl::failedFilesTip() const
{
    return namesTip(QStringLiteral("FailedFilesTip"), m_aryFailedFiles);
}

/*
 * Runs the rename dialog and the batch it starts. The window is built on first use and filled for
 * one file by flushWithAudioItem. Rename checks the destination, closes the dialog, builds every
 * name on the main thread and hands a shared Batch to a serial queue. The queue moves and re-reads
 * one file at a time and posts each outcome back to the main thread, which updates the library,
 * the progress and the lists of failures. A last post ends the job, opens the last folder and
 * shows one summary.
 */
#include "library/DQRenameWndCtl.h"

#include "DQBaseCore/Classes/GlobalFun.h"
#include "DQUIKit/DQLoadingWndCtl.h"
#include "DQUIKit/DQPrompter.h"
#include "DQUIKit/DQTrustedPathViewCtl.h"
#include "app/controls/DQTokenField.h"
#include "app/controls/QLStyledView.h"
#include "app/core/DQAppNotifications.h"
#include "library/DQLibraryRestorer.h"
#include "library/DQLibraryToolMainCtl.h"
#include "library/DQLibraryViewController.h"
#include "library/DQRenameNameBuilder.h"
#include "library/DQRenameViewCtl.h"
#include "platform/Workspace/Workspace.h"
#include "platform/core/DQLocalizedString.h"
#include "platform/core/DQLog.h"
#include "platform/core/Dispatch.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/SerialQueue.h"
#include "platform/core/UserDefaults.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDebug>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Both are read once when the window is built and written each time the dialog is cancelled or a
// rename starts.
const QString kPathOptionKey = QStringLiteral("DefaultRenamePathOptionKey");
const QString kOutputPathKey = QStringLiteral("DefaultRenameOutputPathKey");
// In microseconds, so 0.1 s per file: a batch of 50 spends at least 5 s in pauses.
constexpr unsigned long kPauseAfterFileUs = 100000;


} // namespace

// One rename job. The queue reads only items and outputFolder, which are fixed before it
// starts; the rest is written on the main thread.
struct DQRenameWndCtl::Batch {
    QList<DQRenameJob::Item> items;
    QString outputFolder;
    QMap<QString, QString> errors;
    QStringList kept;
    // Overwritten by each outcome that names a folder, so a batch spread over several folders
    // opens just one at the end.
    QString lastFolder;
};

DQRenameWndCtl::DQRenameWndCtl(DQLibraryToolMainCtl* mainCtl, QObject* parent)
    : QObject(parent)
    , m_mainCtl(mainCtl)
{
}

DQRenameWndCtl::~DQRenameWndCtl()
{
    m_queue.reset(); // lets the queued files finish; their outcomes find this object gone
    // This also deletes the editor's view, which sits in the window. The view controller is a
    // child of this object and is destroyed later, when its QPointer to the view is already null.
    delete m_window;
}

// Defines an accessor that builds the window before returning the member, so callers may use any
// of these parts before the dialog was ever shown.
#define DQ_RENAME_OUTLET(type, name) \
    type* DQRenameWndCtl::name()     \
    {                                \
        loadWindow();                \
        return m_##name;             \
    }
DQ_RENAME_OUTLET(QDialog, window)
DQ_RENAME_OUTLET(QWidget, editorView)
DQ_RENAME_OUTLET(QLabel, lblTitle)
DQ_RENAME_OUTLET(QPushButton, btnPrev)
DQ_RENAME_OUTLET(QPushButton, btnNext)
DQ_RENAME_OUTLET(QLStyledView, bottomView)
DQ_RENAME_OUTLET(QCheckBox, chkApplyAll)
DQ_RENAME_OUTLET(QButtonGroup, mtrixOption)
DQ_RENAME_OUTLET(QLineEdit, lblOutput)
DQ_RENAME_OUTLET(QPushButton, btnBrowser)
DQ_RENAME_OUTLET(QPushButton, btnRename)
DQ_RENAME_OUTLET(DQRenameViewCtl, renameViewCtl)
#undef DQ_RENAME_OUTLET

void DQRenameWndCtl::loadWindow()
{
    // m_window is set before the rest is built, so an accessor called during the building returns
    // here instead of starting a second window.
    if (m_window)
        return;
    m_window = new QDialog;
    m_window->setObjectName(QStringLiteral("DQRenameWndCtl"));
    m_window->setWindowTitle(DQLocalizedString(QStringLiteral("Rename")));
    m_window->setWindowModality(Qt::WindowModal);
    m_window->resize(640, 460);
    auto* layout = new QVBoxLayout(m_window);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(12, 10, 12, 0);
    m_btnPrev = new QPushButton(QStringLiteral("<"));
    m_btnNext = new QPushButton(QStringLiteral(">"));
    // A click on them leaves the keys with the pattern, and Return never steps the library.
    for (QPushButton* button : {m_btnPrev, m_btnNext}) {
        button->setFocusPolicy(Qt::TabFocus);
        button->setAutoDefault(false);
    }
    m_lblTitle = new QLabel;
    top->addWidget(m_btnPrev);
    top->addWidget(m_btnNext);
    top->addWidget(m_lblTitle, 1);
    layout->addLayout(top);

    m_editorView = new QWidget;
    auto* editor = new QVBoxLayout(m_editorView);
    editor->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_editorView, 1);

    auto* options = new QVBoxLayout;
    options->setContentsMargins(12, 0, 12, 8);
    m_chkApplyAll = new QCheckBox(DQLocalizedString(QStringLiteral("Rename all files in the list")));
    options->addWidget(m_chkApplyAll);
    // Makes the two choices exclusive and gives each an id. These ids are what saveDefaultsInfo
    // stores, so changing their values would change the meaning of settings already saved.
    m_mtrixOption = new QButtonGroup(m_window);
    auto* ownFolder = new QRadioButton(DQLocalizedString(QStringLiteral("Keep each file in its own folder")));
    auto* toFolder = new QRadioButton(DQLocalizedString(QStringLiteral("Move the files to:")));
    m_mtrixOption->addButton(ownFolder, OwnFolderOption);
    m_mtrixOption->addButton(toFolder, OutputFolderOption);
    options->addWidget(ownFolder);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(toFolder);
    m_lblOutput = new QLineEdit;
    folderRow->addWidget(m_lblOutput, 1);
    m_btnBrowser = new QPushButton(DQLocalizedString(QStringLiteral("Browse...")));
    folderRow->addWidget(m_btnBrowser);
    options->addLayout(folderRow);
    layout->addLayout(options);

    m_bottomView = new QLStyledView;
    m_bottomView->setFixedHeight(56);
    auto* buttons = new QHBoxLayout(m_bottomView);
    buttons->setContentsMargins(12, 0, 12, 0);
    buttons->addStretch(1);
    auto* cancel = new QPushButton(DQLocalizedString(QStringLiteral("Cancel")));
    m_btnRename = new QPushButton(DQLocalizedString(QStringLiteral("Rename")));
    buttons->addWidget(cancel);
    buttons->addWidget(m_btnRename);
    layout->addWidget(m_bottomView);
    // Only a button inside the dialog becomes its default.
    m_btnRename->setDefault(true);

    connect(m_btnPrev, &QPushButton::clicked, this, &DQRenameWndCtl::prevDown);
    connect(m_btnNext, &QPushButton::clicked, this, &DQRenameWndCtl::nextDown);
    // idClicked follows the user's clicks only. delaySelect and awakeFromNib can therefore set a
    // button without running the permission prompt.
    connect(m_mtrixOption, &QButtonGroup::idClicked, this, [this] { mtrixOutPathDown(); });
    connect(m_btnBrowser, &QPushButton::clicked, this, &DQRenameWndCtl::browseDown);
    connect(m_btnRename, &QPushButton::clicked, this, &DQRenameWndCtl::renameDown);
    connect(cancel, &QPushButton::clicked, this, &DQRenameWndCtl::cancelDown);
    // Needs every widget above, as it fills them from the settings and puts the editor into its
    // place.
    awakeFromNib();
}

// Restores the last choices, adds the pattern editor and then corrects the choice if the selected
// file's folder cannot be written.
void DQRenameWndCtl::awakeFromNib()
{
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    // Any stored value other than OutputFolderOption, including none, means that files stay in
    // their own folders.
    const bool toFolder = defaults.integerForKey(kPathOptionKey) == OutputFolderOption;
    m_mtrixOption->button(toFolder ? OutputFolderOption : OwnFolderOption)->setChecked(true);
    const QString stored = defaults.stringForKey(kOutputPathKey);
    // A remembered folder is used only if it still exists and is writable. The check is silent
    // here, as the user has not asked for anything yet.
    m_lblOutput->setText(!stored.isEmpty() && checkFolderAvalable(stored, false) ? stored
                                                                                 : GlobalFun::defaultOutputFolder());
    m_renameViewCtl = new DQRenameViewCtl(this);
    m_editorView->layout()->addWidget(m_renameViewCtl->view());
    connect(m_renameViewCtl->tokenField(), &DQTokenField::textDidChange, this, &DQRenameWndCtl::validatePattern);
    m_bottomView->setBorderType(3);
    // Setting the button from code sends no idClicked, so the path field and its Browse button
    // have to be matched to it by hand.
    setOutputEnabled(toFolder);
    // Staying in place is not possible in a read-only folder, so the dialog starts on the output
    // folder instead, without a prompt.
    if (!toFolder && !selectedFolderWritable())
        delaySelect();
}

void DQRenameWndCtl::setOutputEnabled(bool enabled)
{
    m_lblOutput->setEnabled(enabled);
    m_btnBrowser->setEnabled(enabled);
}

// For "/music/a/song.mp3" this tests "/music/a". No selection counts as writable, so nobody is
// prompted without a file. The reverse matters to mtrixOutPathDown: false proves that both
// m_mainCtl and a selected item exist.
bool DQRenameWndCtl::selectedFolderWritable() const
{
    const ZORAudioFilePtr selected = m_mainCtl ? m_mainCtl->libViewCtl()->selectedItem() : nullptr;
    return !selected || QFileInfo(QFileInfo(selected->filePath()).absolutePath()).isWritable();
}

// Points the whole dialog at one file; it is called for the first file, after each step and after
// an authorization. The editor is filled before validatePattern, which judges the text now in the
// field.
void DQRenameWndCtl::flushWithAudioItem(const ZORAudioFilePtr& file)
{
    loadWindow();
    m_renameViewCtl->flushWithAudioFile(file);
    m_lblTitle->setText(file ? file->fileName() : QString());
    // With a single file in the library there is nowhere to step to.
    const bool several = m_mainCtl && m_mainCtl->libViewCtl()->aryItems().size() > 1;
    m_btnPrev->setEnabled(several);
    m_btnNext->setEnabled(several);
    validatePattern();
    m_renameViewCtl->tokenField()->editor()->setFocus();
}

// Runs on every edit and after each change of file, so Rename can be pressed only while the
// pattern has text.
void DQRenameWndCtl::validatePattern() { m_btnRename->setEnabled(!m_renameViewCtl->tokenField()->text().isEmpty()); }

// When no file comes back from the step, the dialog stays on the one it shows.
void DQRenameWndCtl::prevDown()
{
    if (const ZORAudioFilePtr selected = m_mainCtl ? m_mainCtl->stepSelection(false) : nullptr)
        flushWithAudioItem(selected);
}

void DQRenameWndCtl::nextDown()
{
    if (const ZORAudioFilePtr selected = m_mainCtl ? m_mainCtl->stepSelection(true) : nullptr)
        flushWithAudioItem(selected);
}

// Handles a click on either choice. The output folder only needs its controls enabled. Keeping
// files in place also needs a writable folder; if it is not, the user may authorize one, and
// refusing leads back to the output folder.
void DQRenameWndCtl::mtrixOutPathDown()
{
    loadWindow();
    if (m_mtrixOption->checkedId() == OutputFolderOption) {
        setOutputEnabled(true);
        return;
    }
    setOutputEnabled(false);
    if (selectedFolderWritable())
        return;
    // Used without a null check, because selectedFolderWritable returns true when there is no main
    // controller or no selection.
    const ZORAudioFilePtr selected = m_mainCtl->libViewCtl()->selectedItem();
    DQPromptRequest request;
    request.title = DQLocalizedString(QStringLiteral("Alert"));
    request.message = DQLocalizedString(QStringLiteral("rename_author_dennied_prompt"));
    request.buttons = {DQLocalizedString(QStringLiteral("Authorize")), DQLocalizedString(QStringLiteral("Cancel"))};
    // Buttons are numbered in the order of the list, so 0 is "Authorize"; reordering the list
    // would swap the meaning.
    if (DQPrompter::current().runAlert(request, m_window).button == 0) {
        const QString folder = QFileInfo(selected->filePath()).absolutePath();
        const QString prompt = DQLocalizedString(QStringLiteral("Authorize"));
        if (const std::optional<QString> chosen = DQPrompter::current().chooseFolder(prompt, folder)) {
            if (DQTrustedPathViewCtl* trusted = DQTrustedPathViewCtl::sharedInstance())
                trusted->addToBookmarkWithURL(QUrl::fromLocalFile(*chosen));
            flushWithAudioItem(selected);
            return;
        }
    }
    // Reached when the user declines or dismisses the folder chooser. The switch runs 0.1 s later,
    // by which time this object may be gone, hence the guarded pointer.
    QPointer<DQRenameWndCtl> self(this);
    platform::Dispatch::after(0.1, [self] {
        if (self)
            self->delaySelect();
    });
}

// Setting the button sends no idClicked, so the path controls are enabled here as well.
void DQRenameWndCtl::delaySelect()
{
    loadWindow();
    m_mtrixOption->button(OutputFolderOption)->setChecked(true);
    setOutputEnabled(true);
}

void DQRenameWndCtl::browseDown()
{
    // The accessor builds the window if needed, which is why m_lblOutput can be used directly
    // further down.
    const std::optional<QString> folder =
        DQPrompter::current().chooseFolder(DQLocalizedString(QStringLiteral("Choose")), lblOutput()->text());
    if (!folder)
        return;
    if (DQTrustedPathViewCtl* trusted = DQTrustedPathViewCtl::sharedInstance())
        trusted->addToBookmarkWithURL(QUrl::fromLocalFile(*folder));
    if (!checkFolderAvalable(*folder, true))
        return;
    GlobalFun::MakeSureFolderExsist(*folder);
    m_lblOutput->setText(*folder);
}

// With alert set, an unusable folder is reported to the user. An empty path fails without any
// message in either case.
bool DQRenameWndCtl::checkFolderAvalable(const QString& path, bool alert)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    if (info.exists() && info.isWritable())
        return true;
    if (alert) {
        DQPromptRequest request;
        request.message = DQLocalizedString(QStringLiteral("NotWritablePath"));
        request.buttons = {DQLocalizedString(QStringLiteral("OK"))};
        DQPrompter::current().runAlert(request, m_window);
    }
    return false;
}

void DQRenameWndCtl::saveDefaultsInfo()
{
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    // mtrixOption() builds the window if there is none yet, so the path field read on the next
    // line exists.
    defaults.setInteger(kPathOptionKey, mtrixOption()->checkedId());
    defaults.setString(kOutputPathKey, m_lblOutput->text());
}

// Also called by renameDown to close the dialog, so the choices are remembered whether the user
// renames or cancels.
void DQRenameWndCtl::cancelDown()
{
    if (m_window && m_window->isVisible())
        m_window->close();
    saveDefaultsInfo();
}

// Made for the first job and kept for later ones. Being serial, it finishes one batch before it
// starts the next, so two jobs never move files at once.
platform::SerialQueue& DQRenameWndCtl::dispatchQueue()
{
    if (!m_queue)
        m_queue = std::make_unique<platform::SerialQueue>(QStringLiteral("bgRename"));
    return *m_queue;
}

// Everything that can stop the rename is checked first, while the dialog is still open to be
// corrected. Only then is it closed, the progress shown, the files and names collected and the job
// queued.
void DQRenameWndCtl::renameDown()
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    loadWindow();
    const bool toFolder = m_mtrixOption->checkedId() == OutputFolderOption;
    // The default folder is the application's to make; one the user named must exist.
    if (toFolder && QDir::cleanPath(m_lblOutput->text()) == QDir::cleanPath(GlobalFun::defaultOutputFolder()))
        GlobalFun::MakeSureFolderExsist(m_lblOutput->text());
    if (toFolder && !checkFolderAvalable(m_lblOutput->text(), true))
        return;
    const QString pattern = m_renameViewCtl->tokenField()->text();
    if (pattern.isEmpty())
        return;
    auto batch = std::make_shared<Batch>();
    // An empty folder tells renameOne to keep each file beside its source.
    batch->outputFolder = toFolder ? m_lblOutput->text() : QString();
    cancelDown();
    if (m_mainCtl && m_mainCtl->loadWndCtl())
        m_mainCtl->loadWndCtl()->startLoading(QStringLiteral("Renaming"), m_mainCtl->sheetParentWindow());
    // Either every file of the filtered list or the one shown. If neither gives a file, the empty
    // batch still runs, so that finishRename takes down the progress started above.
    QList<ZORAudioFilePtr> files;
    if (m_chkApplyAll->isChecked() && m_mainCtl)
        files = m_mainCtl->libViewCtl()->filteredItems();
    else if (m_renameViewCtl->audioFile())
        files = {m_renameViewCtl->audioFile()};
    // Every name is built here, where the file objects live.
    const QString trackNumFmt = m_renameViewCtl->trackNumFmt();
    // A file that gets an empty name stays in the batch, to be counted among those that keep their
    // names.
    for (const ZORAudioFilePtr& file : std::as_const(files))
        batch->items << DQRenameJob::Item{
            file, file->filePath(), DQRenameNameBuilder::getDestNameWithTokenString(pattern, *file, trackNumFmt)};
    runRename(batch);
}

// Works through the batch on the queue, posting one outcome per file and one final call. The batch
// is shared by all these blocks, so it lives until the last has run, even if this object does not.
void DQRenameWndCtl::runRename(const std::shared_ptr<Batch>& batch)
{
    ++m_runningJobs;
    // The queue only copies this pointer; it is tested and used in the blocks that run on the main
    // thread, where the object is destroyed.
    QPointer<DQRenameWndCtl> self(this);
    dispatchQueue().async([self, batch] {
        for (qsizetype i = 0; i < batch->items.size(); ++i) {
            const DQRenameJob::Outcome outcome = DQRenameJob::renameOne(batch->items.at(i), batch->outputFolder);
            // A moved file is read again here, off the main thread, from its new path.
            const ZORAudioFilePtr reread
                = outcome.kind == DQRenameJob::Outcome::Moved ? DQLibraryRestorer::readAgain(outcome.target) : nullptr;
            // The post does not wait, so the loop may already be at the next file when this runs.
            // The index, outcome and re-read file are therefore captured by value.
            platform::Dispatch::mainAsync([self, batch, i, outcome, reread] {
                if (self)
                    self->applyOutcome(batch, i, outcome, reread);
            });
            QThread::usleep(kPauseAfterFileUs);
        }
        // Posted after every outcome; the summary is complete because the main thread runs these
        // blocks in the order they were posted.
        platform::Dispatch::mainAsync([self, batch] {
            if (self)
                self->finishRename(batch);
        });
    });
}

void DQRenameWndCtl::applyOutcome(const std::shared_ptr<Batch>& batch, qsizetype index,
                                  const DQRenameJob::Outcome& outcome, const ZORAudioFilePtr& reread)
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    const DQRenameJob::Item& item = batch->items.at(index);
    // Recorded whatever the kind, so a file that failed or did not need to move can still decide
    // which folder is opened.
    if (!outcome.folder.isEmpty())
        batch->lastFolder = outcome.folder;
    // An Unchanged outcome matches none of the branches and only advances the progress.
    if (outcome.kind == DQRenameJob::Outcome::Failed) {
        batch->errors.insert(QFileInfo(item.sourcePath).fileName(), outcome.error);
    } else if (outcome.kind == DQRenameJob::Outcome::Kept) {
        batch->kept << QFileInfo(item.sourcePath).fileName();
    } else if (outcome.kind == DQRenameJob::Outcome::Moved) {
        // Re-read from the new path: edits the user chose not to save are dropped.
        if (m_mainCtl)
            m_mainCtl->libViewCtl()->setFilePath(item.file, outcome.target);
        else
            item.file->setFilePath(outcome.target);
        // The file object gets its new path first and then takes over what was read from there, so
        // the library keeps the same object.
        DQLibraryRestorer::adopt({{item.file, reread}});
    }
    if (m_mainCtl && m_mainCtl->loadWndCtl())
        m_mainCtl->loadWndCtl()->updateProgress(double(index + 1) / double(batch->items.size()),
                                                QStringLiteral("Renaming %1").arg(item.file->fileName()));
}

// Runs once per batch, after its last outcome. The progress ends and the list and panels are
// refreshed before the alert, so the user reads it over an up-to-date library.
void DQRenameWndCtl::finishRename(const std::shared_ptr<Batch>& batch)
{
    --m_runningJobs;
    if (m_mainCtl && m_mainCtl->loadWndCtl())
        m_mainCtl->loadWndCtl()->endLoading();
    if (m_mainCtl)
        m_mainCtl->libViewCtl()->reloadData();
    // The panels show the files as they were re-read.
    platform::NotificationCenter::defaultCenter().post(DQTagsEditorViewCtlRefreshViewNotification, nullptr);
    // Stays empty when no name led to a folder, and then nothing is opened.
    if (!batch->lastFolder.isEmpty())
        platform::Workspace::openURL(QUrl::fromLocalFile(batch->lastFolder));
    promptForRenameError(batch->errors, batch->kept);
}

// Puts failures and kept names into one alert, failures first; a batch without either ends
// silently.
void DQRenameWndCtl::promptForRenameError(const QMap<QString, QString>& errors, const QStringList& kept)
{
    if (errors.isEmpty() && kept.isEmpty())
        return;
    DQPromptRequest request;
    // Files that merely kept their names are no error, so a warning is shown only if something
    // failed.
    request.style = errors.isEmpty() ? DQPromptRequest::Informational : DQPromptRequest::Warning;
    if (!errors.isEmpty()) {
        qCDebug(DQLog).noquote() << QStringLiteral("[RENAME] rename error:") << errors;
        request.message = DQRenameJob::renameErrorMessage(errors) + QStringLiteral("\n\n");
    }
    // keptNamesMessage gives "" when no file kept its name; trimming then removes the blank lines
    // left after the error text.
    request.message = (request.message + DQRenameJob::keptNamesMessage(kept)).trimmed();
    request.buttons = {QStringLiteral("OK")};
    // The rename dialog is closed by now, so the alert belongs to the window the progress was
    // shown on.
    DQPrompter::current().runAlert(request, m_mainCtl ? m_mainCtl->sheetParentWindow() : nullptr);
}

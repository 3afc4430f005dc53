#pragma once

#include "DQUIKit/DQCommand.h"
#include "engine/ZORAudioFile.h"

#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class DQLoadingWndCtl;
class QObject;
class QWidget;

// What a download job fetches, as bits.
enum DQDownloadType : qint64 { DQDownloadTypeAlbumCovers = 1, DQDownloadTypeLyrics = 2 };

// Names of files: the first ten, each on its own line, and how many there were.
struct DQNamedFiles {
    static constexpr qint64 NamedLimit = 10;
    QString names;
    qint64 count = 0;
    void add(const QString& name);
};

// The files a job got nothing for, by cause; or why nothing was asked at all.
struct DQDownloadFailures {
    // The service answered that it has nothing for these.
    DQNamedFiles notFound;
    // The service could not be reached for these; why, as the first of them failed.
    DQNamedFiles unreached;
    QString unreachedReason;
    // The service is not set up; then no file was asked for.
    std::optional<QString> reason;
    void addUnreached(const QString& name, const QString& why);
    bool isEmpty() const { return !notFound.count && !unreached.count && !reason; }
};

// The window's download in flight, one at a time.
struct DQDownloadRun {
    bool downloading = false;
    // Shared with the running job, which may end after the window.
    std::shared_ptr<std::atomic<bool>> canceled = std::make_shared<std::atomic<bool>>(false);
};

// What the download commands use of the window. Main thread.
class DQDownloadCommandsContext {
public:
    using Files = QList<ZORAudioFilePtr>;

    virtual ~DQDownloadCommandsContext() = default;

    // The object whose end leaves a running job without a window to report to.
    virtual QObject* jobOwner() = 0;
    virtual DQDownloadRun& downloadRun() = 0;
    // The job's progress sheet, over the window.
    virtual DQLoadingWndCtl* loadWndCtl() const = 0;
    virtual QWidget* sheetParentWindow() const = 0;
    virtual Files shownFiles() const = 0;
    virtual Files selectedFiles() const = 0;
    virtual ZORAudioFilePtr selectedFile() const = 0;
    virtual void flushEditPanelWithItem(const ZORAudioFilePtr& file) = 0;
    virtual void currentLyricChanged() = 0;
    // Shows the library's files again once the job has changed them.
    virtual void reloadLibrary() = 0;
    virtual void postBottomNotification(const QString& text) = 0;
    // Pops up the menu of the toolbar's downloads under its item.
    virtual void popUpDownloadMenu() = 0;
};

// The download commands: the job fetches covers and lyrics file by file on a worker thread and
// makes every change of a file on the main thread; the window's side shows its sheet and alerts.
class DQMainWndDownloadCommands {
public:
    DQMainWndDownloadCommands() = delete;

    // What the worker reads of one file, taken on the main thread before it starts.
    struct Entry {
        ZORAudioFilePtr file;
        QString name;
        QString artist; // the album artist when the artist is empty
        QString album;
        QString title;
        double fraction = 0; // the file's place in the shown list
    };
    struct Job {
        QList<Entry> entries;
        qint64 type = 0;
        std::shared_ptr<std::atomic<bool>> canceled;
    };
    // The window's side, each called on the main thread.
    struct Hooks {
        std::function<void(double fraction, const QString& detail)> progress;
        // After a downloaded cover was placed in the file.
        std::function<void(const ZORAudioFilePtr& file)> coverPlaced;
        // After the file's lyric was set.
        std::function<void(const ZORAudioFilePtr& file)> lyricSet;
        std::function<void(const DQDownloadFailures& covers, const DQDownloadFailures& lyrics)> ended;
    };

    // "Downloading Album coversLyrics ..." for both bits.
    static QString sheetTitle(qint64 type);
    // The alert that refuses the selected file, or none when it has the fields the type needs.
    static std::optional<QString> missingFieldsAlert(const ZORAudioFilePtr& file, qint64 type);
    // Main thread.
    static Job makeJob(const QList<ZORAudioFilePtr>& files, const QList<ZORAudioFilePtr>& shown, qint64 type,
                       std::shared_ptr<std::atomic<bool>> canceled);
    // Worker thread: runs the job to its end or to a cancel, then posts the end.
    static void run(const Job& job, const Hooks& hooks);
    // Worker thread: downloads the picture at the address and places it in the file by the
    // download setting; nothing when no picture arrived.
    static void setAlbumWithImgUrl(const QString& urlStr, const ZORAudioFilePtr& file,
                                   const std::atomic<bool>* canceled, const Hooks& hooks);

    // How long the job waits for one lyric: the lyric service asks up to three sites, each
    // bounded by the fetch's own deadline.
    static int lyricWaitLimitMs();

    // The rows of the Online menu's downloads and their toolbar items.
    static DQCommandTable commands(DQDownloadCommandsContext& window);
    // The window's side of a job: its progress sheet, the refresh of the selected file, the
    // alerts at its end. For the selected file, only when it has the fields the type needs.
    static void downloadForCurrent(DQDownloadCommandsContext& window, qint64 type);
    static void start(DQDownloadCommandsContext& window, bool all, qint64 type);

private:
    static void ended(DQDownloadCommandsContext& window, const DQDownloadFailures& covers,
                      const DQDownloadFailures& lyrics);
    // What one file's lyric request came to.
    struct LyricOutcome {
        std::optional<QString> lyric; // trimmed
        // Set when the service could not be reached.
        std::optional<QString> unreachedReason;
    };
    // Worker thread: the wait ends early on a cancel.
    static LyricOutcome fetchLyric(const Entry& entry, const std::atomic<bool>& canceled);
    // The alert's body and detail for one kind of download; none when nothing failed.
    static std::optional<std::pair<QString, QString>>
    failureTexts(const DQDownloadFailures& failures, const QString& notFoundKey, const QString& unreachedKey);
};

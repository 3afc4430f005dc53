/*
 * Downloads covers and lyrics for the shown or selected files on a worker, one file after another.
 * The command table leads to start, which copies the needed fields into a job on the main thread
 * and hands it to run. Changes to files and to the window are posted back to the main thread, and
 * the hooks first check that the window's owner still exists. A shared flag carries a cancel to
 * the loop, the cover download and the lyric wait. The job finishes in ended, which frees the
 * window for the next job and shows what failed.
 */
#include "app/DQMainWndDownloadCommands.h"

#include "app/core/ZORExtension.h"

#include "DQUIKit/DQLoadingWndCtl.h"
#include "DQUIKit/DQPrompter.h"
#include "online/DQCoverItemMaker.h"
#include "online/DQLyricRequestModel.h"
#include "online/OnlineAlbumImgLRCFetcher.h"
#include "platform/Http/HttpClient.h"
#include "platform/core/DQLocalizedString.h"
#include "platform/core/DQLog.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Workers.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QThread>
#include <QUrl>

#include <tuple>

using namespace Qt::Literals::StringLiterals;

using platform::Dispatch::mainAsync;

namespace {

// The lyric wait looks at its flags at this interval, so a cancel is noticed after about a tenth
// of a second.
constexpr int kWaitSliceMs = 100;
constexpr int kLyricSites = 3;
constexpr int kLyricWaitMarginMs = 10000;

} // namespace

void DQNamedFiles::add(const QString& name)
{
    // Names past the limit are left out of the text but still counted, so count is the true total
    // and names stays short enough for an alert.
    if (count < NamedLimit)
        names += name + QLatin1Char('\n');
    ++count;
}

void DQDownloadFailures::addUnreached(const QString& name, const QString& why)
{
    // The first reason stands for all files that follow. The test has to come before add, which
    // raises the count.
    if (!unreached.count)
        unreachedReason = why;
    unreached.add(name);
}

QString DQMainWndDownloadCommands::sheetTitle(qint64 type)
{
    QString title = QStringLiteral("Downloading ");
    if (type & DQDownloadTypeAlbumCovers)
        title += QStringLiteral("Album covers");
    if (type & DQDownloadTypeLyrics)
        title += QStringLiteral("Lyrics");
    return title + QStringLiteral(" ...");
}

std::optional<QString> DQMainWndDownloadCommands::missingFieldsAlert(const ZORAudioFilePtr& file, qint64 type)
{
    const auto empty = [](const std::optional<QString>& value) { return !value || value->isEmpty(); };
    // The cover bit is tested first, so a type with both bits set is held to the cover's fields
    // alone.
    if (type & DQDownloadTypeAlbumCovers) {
        if (empty(file->artist()) || empty(file->album()))
            return QStringLiteral("The \"Artist\" and \"Album\" Field is required for downloading artwork!");
    } else if (empty(file->artist()) || empty(file->title())) {
        return QStringLiteral("The \"Title\" and \"Artist\" Field is required for downloading lyric!");
    }
    return std::nullopt;
}

DQMainWndDownloadCommands::Job DQMainWndDownloadCommands::makeJob(const QList<ZORAudioFilePtr>& files,
                                                                const QList<ZORAudioFilePtr>& shown, qint64 type,
                                                                std::shared_ptr<std::atomic<bool>> canceled)
{
    Job job{{}, type, std::move(canceled)};
    for (const ZORAudioFilePtr& file : files) {
        const QString artist = file->artist().value_or(QString());
        // The fields are copied so that the worker need not read the file object, and the album
        // artist stands in for an empty artist. The fraction is the file's place among the shown
        // files, not within the job: the third of four gives 2 / 4 = 0.5. A file that is not shown
        // has index -1, which is raised to 0.
        job.entries.append({file, file->fileName(), artist.isEmpty() ? file->albumArtist().value_or(QString()) : artist,
                            file->album().value_or(QString()), file->title().value_or(QString()),
                            shown.isEmpty() ? 0 : double(std::max<qsizetype>(0, shown.indexOf(file))) / double(shown.size())});
    }
    return job;
}

int DQMainWndDownloadCommands::lyricWaitLimitMs()
{
    // Longer than three requests that each use up the default timeout. If that were 30000 ms, the
    // limit would be 3 * 30000 + 10000 = 100000 ms.
    return kLyricSites * platform::HttpClient::Options{}.timeoutMs + kLyricWaitMarginMs;
}

void DQMainWndDownloadCommands::run(const Job& job, const Hooks& hooks)
{
    // The loop blocks on requests and sleeps while it waits for lyrics, which would freeze the
    // window on the main thread.
    Q_ASSERT(!platform::Dispatch::isMainThread());
    DQDownloadFailures covers;
    DQDownloadFailures lyrics;
    qint64 type = job.type;
    // A service that is not set up is asked nothing, and the end says why.
    for (const auto& [bit, failures, reason] :
         {std::tuple{DQDownloadTypeAlbumCovers, &covers, OnlineAlbumImgLRCFetcher::unavailableReason()},
          std::tuple{DQDownloadTypeLyrics, &lyrics, DQLyricRequestModel::unavailableReason()}}) {
        if ((type & bit) && reason) {
            // Clearing the bit in the local copy makes the loop skip this kind for every file,
            // while the reason later takes precedence in failureTexts.
            failures->reason = reason;
            type &= ~qint64(bit);
        }
    }
    const std::atomic<bool>& canceled = *job.canceled;
    for (const Entry& entry : job.entries) {
        // Leaves the loop but not the function, so the end is still reported after a cancel.
        if (canceled)
            break;
        const QString detail = QStringLiteral("Downloading \"%1\"").arg(entry.name);
        // Everything is captured by value, because the post may run after this pass of the loop is
        // over.
        mainAsync([hooks, fraction = entry.fraction, detail] { hooks.progress(fraction, detail); });
        // A file without artist or album is passed over and not counted as a failure. This matters
        // for the commands on all shown files, which do not go through missingFieldsAlert.
        if ((type & DQDownloadTypeAlbumCovers) && !entry.artist.isEmpty() && !entry.album.isEmpty()) {
            DQError error;
            const std::optional<QString> url
                = OnlineAlbumImgLRCFetcher::fetchAlbumImgWithArtist(entry.artist, entry.album, &error);
            if (url && !url->isEmpty())
                setAlbumWithImgUrl(*url, entry.file, &canceled, hooks);
            else if (const std::optional<QString> why = platform::HttpClient::unreachableReason(error))
                covers.addUnreached(entry.name, *why);
            else
                covers.notFound.add(entry.name);
        }
        // The flag is read again because the cover step may have taken long since the check at the
        // top of the loop.
        if ((type & DQDownloadTypeLyrics) && !entry.artist.isEmpty() && !entry.title.isEmpty() && !canceled) {
            const LyricOutcome outcome = fetchLyric(entry, canceled);
            if (outcome.lyric) {
                // The file is changed on the main thread, where the window reads it too, and the
                // hook runs only after the new text is in place.
                mainAsync([hooks, file = entry.file, text = *outcome.lyric] {
                    file->setter(QStringLiteral("lyric"), text);
                    hooks.lyricSet(file);
                });
            } else if (!canceled && outcome.unreachedReason) {
                // fetchLyric returns the timed-out reason after a cancel as well, so the flag is
                // tested first; otherwise the file would be listed as unreached.
                lyrics.addUnreached(entry.name, *outcome.unreachedReason);
            } else if (!canceled) {
                lyrics.notFound.add(entry.name);
            }
        }
    }
    // Also reached when the job was canceled or had nothing to fetch. Without this post the
    // downloading flag would stay set and start would refuse every later job.
    mainAsync([hooks, covers, lyrics] { hooks.ended(covers, lyrics); });
}

void DQMainWndDownloadCommands::setAlbumWithImgUrl(const QString& urlStr, const ZORAudioFilePtr& file,
                                                   const std::atomic<bool>* canceled, const Hooks& hooks)
{
    qCDebug(DQLog).noquote() << "...setAlbumWithImgUrl : urlStr :" << urlStr;
    // A PNG cover is typed as PNG, never labelled JPEG.
    const ZORAudioAlbumImgItemPtr cover = DQCoverItemMaker::downloadFrontCover(QUrl(urlStr), canceled);
    if (!cover)
        return;
    // The picture is fetched on the worker, but attaching it changes the file and therefore waits
    // for the main thread.
    mainAsync([hooks, file, cover] {
        DQCoverItemMaker::saveAlbumImgItems({cover}, file);
        hooks.coverPlaced(file);
    });
}

// Turns the model's completion callback into a blocking call for the worker. The result holds a
// lyric, a reason the service was not reached, or neither, which run counts as not found.
DQMainWndDownloadCommands::LyricOutcome DQMainWndDownloadCommands::fetchLyric(const Entry& entry,
                                                                              const std::atomic<bool>& canceled)
{
    // The outcome is written before done is released and read only after done is seen.
    struct Answer {
        std::atomic<bool> done{false};
        LyricOutcome outcome;
    };
    // Shared with the completion, which may still run after this function has given up waiting; an
    // answer on the stack would be gone by then.
    auto answer = std::make_shared<Answer>();
    auto model = std::make_shared<DQLyricRequestModel>(
        QVariantMap{{QStringLiteral("artist"), entry.artist}, {QStringLiteral("track"), entry.title}});
    model->requestWithCompletion([answer](const DQError* error, const QString& text) {
        if (error) {
            answer->outcome.unreachedReason = platform::HttpClient::unreachableReason(*error);
        } else if (!text.isEmpty()) {
            // Text that trims to nothing sets neither a lyric nor a reason, so the file ends up
            // among those not found.
            const QString trimmed = ZORExtension::trimUselessInfoInLRC(text).value_or(QString());
            if (!trimmed.isEmpty())
                answer->outcome.lyric = trimmed;
        }
        answer->done.store(true, std::memory_order_release);
    });
    // Bounded, and a cancel ends the wait at once instead of after the request.
    QElapsedTimer waited;
    waited.start();
    const auto done = [&answer] { return answer->done.load(std::memory_order_acquire); };
    while (!done() && !canceled && waited.elapsed() < lyricWaitLimitMs())
        QThread::msleep(kWaitSliceMs);
    // Asked again instead of going by why the loop ended, so an answer that came during the last
    // sleep is still used.
    if (!done()) {
        // The capture keeps the model alive until the cancel has run on the main thread, even
        // though this function returns at once.
        mainAsync([model] { model->cancel(); });
        // The outcome is not read here, since the completion may be writing it at this moment.
        return {std::nullopt, platform::HttpClient::TimedOutDescription};
    }
    return answer->outcome;
}

DQCommandTable DQMainWndDownloadCommands::commands(DQDownloadCommandsContext& window)
{
    using Rule = DQCommandRule;
    // The rows capture this pointer, so the window has to outlive the table returned.
    DQDownloadCommandsContext* w = &window;
    const auto coversForAll = [w] { start(*w, true, DQDownloadTypeAlbumCovers); };
    const auto lyricsForAll = [w] { start(*w, true, DQDownloadTypeLyrics); };
    // One command a row.
    // clang-format off
    return {
        {{DQPlace::Toolbar}, u"actionsTbItem"_s, u"Actions"_s, u"system-run"_s, u"Download covers or lyrics of the shown files"_s, {},
         [w] { w->popUpDownloadMenu(); }, Rule::WithFile},
        {{DQPlace::Toolbar}, u"downloadArtworksForAll:"_s, u"Download Covers"_s, {}, {}, {}, coversForAll, Rule::Always},
        {{DQPlace::Toolbar}, u"downloadLyricsForAll:"_s, u"Download Lyrics"_s, {}, {}, {}, lyricsForAll, Rule::Always},

        {{DQPlace::OnlineDownload}, u"downloadArtworksForAll:"_s, u"Download Covers of Shown Files"_s, {}, {}, {}, coversForAll},
        {{DQPlace::OnlineDownload}, u"downloadLyricsForAll:"_s, u"Download Lyrics of Shown Files"_s, {}, {}, {}, lyricsForAll},
        {{DQPlace::OnlineDownload}, u"downloadArtworkForCurrent:"_s, u"Download Cover of Selected Files"_s, {}, {}, {},
         [w] { downloadForCurrent(*w, DQDownloadTypeAlbumCovers); }},
        {{DQPlace::OnlineDownload}, u"downloadLyricForCurrent:"_s, u"Download Lyric of Selected Files"_s, {}, {}, {},
         [w] { downloadForCurrent(*w, DQDownloadTypeLyrics); }},
    };
    // clang-format on
}

void DQMainWndDownloadCommands::downloadForCurrent(DQDownloadCommandsContext& window, qint64 downloadType)
{
    // Only this one file is checked for its fields, while start takes all selected files; others
    // that lack a field are passed over in run.
    const ZORAudioFilePtr file = window.selectedFile();
    if (!file)
        return;
    if (const std::optional<QString> alert = DQMainWndDownloadCommands::missingFieldsAlert(file, downloadType)) {
        DQPromptRequest request;
        request.message = *alert;
        request.buttons = {QStringLiteral("OK")};
        DQPrompter::current().runAlert(request, nullptr);
        return;
    }
    start(window, false, downloadType);
}

void DQMainWndDownloadCommands::start(DQDownloadCommandsContext& window, bool all, qint64 downloadType)
{
    const QList<ZORAudioFilePtr> shown = window.shownFiles();
    DQDownloadRun& run = window.downloadRun();
    // One job at a time: its sheet covers the window, but a key could still reach a command.
    if (shown.isEmpty() || run.downloading)
        return;
    // A fresh flag: a job that ends late still sees its own cancel.
    run.canceled = std::make_shared<std::atomic<bool>>(false);
    // Set before the worker starts and cleared in ended, both on the main thread, so the test
    // above needs no lock.
    run.downloading = true;
    // The shown files are passed even for a selection, because the progress fraction is measured
    // against them.
    const Job job = makeJob(all ? shown : window.selectedFiles(), shown, downloadType, run.canceled);
    window.loadWndCtl()->startLoading(sheetTitle(downloadType), window.sheetParentWindow());
    // Becomes null when the owner is destroyed. The hooks test it before they use the plain
    // pointer beside it, which would dangle by then.
    const QPointer<QObject> alive = window.jobOwner();
    DQDownloadCommandsContext* self = &window;
    const Hooks hooks{[alive, self](double fraction, const QString& detail) {
                          if (alive)
                              self->loadWndCtl()->updateProgress(fraction, detail);
                      },
                      [alive, self](const ZORAudioFilePtr& file) {
                          // The selection may have changed since the download began. For another
                          // file the panel is left alone, as the cover is already stored in the
                          // file itself.
                          if (alive && self->selectedFile() == file)
                              self->flushEditPanelWithItem(file);
                      },
                      [alive, self](const ZORAudioFilePtr& file) {
                          if (alive && self->selectedFile() == file)
                              self->currentLyricChanged();
                      },
                      [alive, self](const DQDownloadFailures& covers, const DQDownloadFailures& lyrics) {
                          if (alive)
                              ended(*self, covers, lyrics);
                      }};
    // Job and hooks are copied into the task, because start returns while the worker is still
    // running.
    platform::Workers::start([job, hooks] { DQMainWndDownloadCommands::run(job, hooks); }, run.canceled);
}

void DQMainWndDownloadCommands::ended(DQDownloadCommandsContext& window, const DQDownloadFailures& covers,
                                      const DQDownloadFailures& lyrics)
{
    // Stopped by the quit, a job asks nothing of a window that is closing.
    if (platform::Workers::isQuitting())
        return;
    // The flag and the loading sheet are dealt with before the alerts, so no alert appears over a
    // sheet that still shows progress.
    window.downloadRun().downloading = false;
    window.loadWndCtl()->endLoading();
    window.reloadLibrary();
    // Covers come before lyrics, and each kind with failures gets its own alert, so one job can
    // show two.
    for (const auto& [title, notFoundKey, unreachedKey, failures] :
         {std::tuple{QStringLiteral("Covers not downloaded"), QStringLiteral("FailedAlbumImg"),
                     QStringLiteral("UnreachedAlbumImg"), &covers},
          std::tuple{QStringLiteral("Lyrics not downloaded"), QStringLiteral("FailedGetLRC"),
                     QStringLiteral("UnreachedGetLRC"), &lyrics}}) {
        const std::optional<std::pair<QString, QString>> texts = failureTexts(*failures, notFoundKey, unreachedKey);
        if (!texts)
            continue;
        DQPromptRequest request;
        request.style = DQPromptRequest::Informational;
        request.title = DQLocalizedString(title);
        std::tie(request.message, request.informative) = *texts;
        request.buttons = {DQLocalizedString(QStringLiteral("OK"))};
        DQPrompter::current().runAlert(request, window.sheetParentWindow());
    }
    // The flag is checked too, because a job canceled early may have no failures and yet not be
    // done.
    if (covers.isEmpty() && lyrics.isEmpty() && !*window.downloadRun().canceled)
        window.postBottomNotification(DQLocalizedString(QStringLiteral("DownloadAllDone")));
}

std::optional<std::pair<QString, QString>> DQMainWndDownloadCommands::failureTexts(const DQDownloadFailures& failures,
                                                                                   const QString& notFoundKey,
                                                                                   const QString& unreachedKey)
{
    // A service that was not set up was asked for no file, so there are no names to list and its
    // reason is the whole message.
    if (failures.reason)
        return std::pair{*failures.reason, QString()};
    // The names and the reason are arguments, never part of the format.
    const QString notFound
        = failures.notFound.count ? DQLocalizedFormat(notFoundKey, {failures.notFound.names}) : QString();
    // With no unreached files, the not-found text is the message by itself, or there is no alert
    // at all when that count is zero too.
    if (!failures.unreached.count)
        return failures.notFound.count ? std::optional(std::pair{notFound, QString()}) : std::nullopt;
    QString detail = DQLocalizedFormat(QStringLiteral("UnreachedFiles"), {failures.unreached.names});
    if (failures.notFound.count)
        detail += QLatin1Char('\n') + notFound;
    // When files were unreached, their shared reason becomes the message and the names go below
    // it. With one unreached and two not found, the detail names the first and then adds the text
    // for the other two. The trim removes the line break that follows the last name.
    return std::pair{DQLocalizedFormat(unreachedKey, {failures.unreachedReason}), detail.trimmed()};
}

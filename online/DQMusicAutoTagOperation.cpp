/*
 * Identifies the cover, the lyric and the tags of one audio file, in that order, and saves what it
 * finds. main runs on a worker thread and hops to the main thread to read or change the file and
 * to start the lyric and tags requests. Those two answer through completions, so the worker sleeps
 * in waitForStep until m_stepDone is set or the operation is cancelled. cancel comes in on the
 * main thread, which orders it against the starting of requests and the calls to the observer.
 */
#include "online/DQMusicAutoTagOperation.h"

#include "app/core/DQAppNotifications.h"
#include "app/core/ZORExtension.h"
#include "online/DQCoverItemMaker.h"
#include "online/OnlineAlbumImgLRCFetcher.h"
#include "platform/core/Dispatch.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"

#include <QFileInfo>
#include <QThread>

// User default keys that switch the cover and lyric steps on. The tags step has no switch and runs
// unless the operation is cancelled.
const QString DQIdentifyAlbumCoverKey = QStringLiteral("IdentifyAlbumCoverKey");
const QString DQIdentifyLyricKey = QStringLiteral("IdentifyLyricKey");

using platform::Dispatch::mainAsync;
using platform::Dispatch::mainSync;

DQMusicAutoTagOperation::DQMusicAutoTagOperation(const ZORAudioFilePtr& audioFile, DQAutoTagOperationOberver* oberver)
    : m_audioFile(audioFile), m_observer(oberver)
{
}

bool DQMusicAutoTagOperation::identifyAlbumCover()
{
    return platform::UserDefaults::standard().boolForKey(DQIdentifyAlbumCoverKey);
}

bool DQMusicAutoTagOperation::identifyLyric()
{
    return platform::UserDefaults::standard().boolForKey(DQIdentifyLyricKey);
}

// Reads the file on the main thread and hands the worker its own copies, so the steps work with
// the values from before any of them saved something. Without a title the file name minus its last
// extension stands in: "01.Song.mp3" gives "01.Song".
DQMusicAutoTagOperation::Inputs DQMusicAutoTagOperation::readInputs() const
{
    Inputs inputs;
    mainSync([&] {
        inputs.artist = m_audioFile->artist().value_or(QString());
        inputs.album = m_audioFile->album().value_or(QString());
        const std::optional<QString> title = m_audioFile->title();
        inputs.title = title ? *title : QFileInfo(m_audioFile->fileName()).completeBaseName();
    });
    return inputs;
}

void DQMusicAutoTagOperation::main()
{
    // The steps block and use mainSync, so on the main thread they would freeze the interface and
    // keep the awaited completions from running.
    Q_ASSERT(!platform::Dispatch::isMainThread());
    const Inputs inputs = readInputs();
    bool coverFound = false;
    if (!isCancelled() && identifyAlbumCover())
        coverFound = runCoverStep(inputs);
    if (!isCancelled() && identifyLyric())
        runLyricStep(inputs);
    // The tags request asks for a picture only if covers are wanted and the cover step found no
    // address.
    if (!isCancelled())
        runTagsStep(inputs, !coverFound && identifyAlbumCover());
    tryPostRefreshNotification();
}

bool DQMusicAutoTagOperation::runCoverStep(const Inputs& inputs)
{
    notifyTaskStart(DQAutoTagSubTaskAlbumCover);
    // Both artist and album are needed for the search; if either is empty, no request is made and
    // the step is reported as failed.
    const std::optional<QString> address = inputs.artist.isEmpty() || inputs.album.isEmpty()
                                               ? std::nullopt
                                               : OnlineAlbumImgLRCFetcher::fetchAlbumImgWithArtist(inputs.artist, inputs.album);
    const bool found = address && !address->isEmpty();
    if (found)
        setAlbumWithImgUrl(*address, m_audioFile);
    notifyTaskFinished(DQAutoTagSubTaskAlbumCover, !found);
    return found;
}

void DQMusicAutoTagOperation::runLyricStep(const Inputs& inputs)
{
    notifyTaskStart(DQAutoTagSubTaskLyric);
    // Reset before the request starts, since a completion that has already set the flag must not
    // be overwritten.
    m_stepDone = false;
    std::weak_ptr<DQMusicAutoTagOperation> weak = weak_from_this();
    mainSync([&] {
        // cancel also runs on the main thread, so it comes either before this check, and no
        // request starts, or after this block, and then finds m_lycModel to cancel.
        if (isCancelled())
            return;
        m_lycModel = std::make_shared<DQLyricRequestModel>(
            QVariantMap{{QStringLiteral("artist"), inputs.artist}, {QStringLiteral("track"), inputs.title}});
        m_lycModel->requestWithCompletion([weak](const DQError* error, const QString& lyric) {
            const auto self = weak.lock();
            if (!self)
                return;
            // An empty lyric counts as a failure, so it never replaces the lyric the file already
            // has.
            const bool failed = error || lyric.isEmpty() || self->isCancelled();
            if (!failed)
                self->saveLyric(lyric);
            self->notifyTaskFinished(DQAutoTagSubTaskLyric, failed);
            self->m_stepDone = true;
        });
    });
    waitForStep();
}

void DQMusicAutoTagOperation::runTagsStep(const Inputs& inputs, bool requestImage)
{
    notifyTaskStart(DQAutoTagSubTaskTags);
    // The order matters most here: for empty input the completion runs before requestWithParams
    // returns. A reset after that would wipe the flag, and waitForStep would loop until a cancel.
    m_stepDone = false;
    // The operation owns m_tagsModel, which stores the completion; a shared pointer in there would
    // close a cycle and keep both alive.
    std::weak_ptr<DQMusicAutoTagOperation> weak = weak_from_this();
    mainSync([&] {
        if (isCancelled())
            return;
        m_tagsModel = std::make_shared<DQMBMusicTagsRequestModel>();
        m_tagsModel->requestWithParams({{QStringLiteral("album"), inputs.album},
                                        {QStringLiteral("artist"), inputs.artist},
                                        {QStringLiteral("track"), inputs.title},
                                        {QStringLiteral("Key_BOOL_RequestImage"), requestImage}},
                                       [weak](const DQError* error, const DQMBMusicTagsResponcePtr& response) {
                                           const auto self = weak.lock();
                                           if (!self)
                                               return;
                                           if (!error && !self->isCancelled())
                                               self->saveTagsResponse(response, self->m_audioFile);
                                           self->notifyTaskFinished(DQAutoTagSubTaskTags, error != nullptr);
                                           // Set last, since it lets the worker go on to the
                                           // refresh notification, which should find the tags
                                           // already saved.
                                           self->m_stepDone = true;
                                       });
    });
    waitForStep();
}

void DQMusicAutoTagOperation::waitForStep()
{
    // Checks ten times a second. The cancel test is needed because a cancelled request may never
    // call its completion.
    while (!m_stepDone.load() && !isCancelled())
        QThread::msleep(100);
}

// Clearing m_observer here is enough to silence notifications already queued, because they test it
// on the same thread when they run. The requests are created there too, so the two pointers need
// no lock.
void DQMusicAutoTagOperation::cancel()
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    m_cancelled = true;
    m_observer = nullptr;
    if (m_lycModel)
        m_lycModel->cancel();
    if (m_tagsModel)
        m_tagsModel->cancel();
}

void DQMusicAutoTagOperation::saveLyric(const QString& lyric)
{
    m_audioFile->setter(QStringLiteral("lyric"), ZORExtension::trimUselessInfoInLRC(lyric));
}

// Runs on the worker: the download may take its time there, and only the saving moves to the main
// thread. If no cover comes back, the file keeps what it has.
void DQMusicAutoTagOperation::setAlbumWithImgUrl(const QString& address, const ZORAudioFilePtr& file)
{
    // Typed from its bytes: a PNG cover is never labelled JPEG.
    const ZORAudioAlbumImgItemPtr cover = DQCoverItemMaker::downloadFrontCover(QUrl(address), nullptr);
    if (!cover)
        return;
    mainSync([&] { DQCoverItemMaker::saveAlbumImgItems({cover}, file); });
}

void DQMusicAutoTagOperation::saveTagsResponse(const DQMBMusicTagsResponcePtr& response, const ZORAudioFilePtr& file)
{
    // Without a track of the release matched, the release may be another work: nothing is written.
    if (!file || !response || !response->defaultTrack())
        return;
    DQCoverItemMaker::saveAlbumImgItems(response->albumImg(), file);
    // Collects the tags so that the file gets them in a single setValues call. A field the release
    // has no value for is absent from tags() and therefore not named in the changes.
    ZORValueChanges changes;
    for (auto it = response->tags().cbegin(); it != response->tags().cend(); ++it)
        changes.set(it.key(), it.value());
    file->setValues(changes);
}

void DQMusicAutoTagOperation::notifyTaskStart(DQAutoTagSubTask step)
{
    // The shared pointer keeps the operation alive until the main thread gets to the block. It
    // also requires the operation to be owned by a std::shared_ptr, as the manager does.
    const auto self = shared_from_this();
    mainAsync([self, step] {
        if (self->m_observer)
            self->m_observer->operationSubTaskStarted(self.get(), step);
    });
}

void DQMusicAutoTagOperation::notifyTaskFinished(DQAutoTagSubTask step, bool failed)
{
    const auto self = shared_from_this();
    mainAsync([self, step, failed] {
        if (self->m_observer)
            self->m_observer->operationSubTaskFinishedIsFailed(self.get(), step, failed);
    });
}

// Also reached after a cancel, because an earlier step may already have changed the file. The
// block captures nothing, so it does not depend on the operation's lifetime.
void DQMusicAutoTagOperation::tryPostRefreshNotification()
{
    mainAsync([] { platform::NotificationCenter::defaultCenter().post(DQTagsEditorViewCtlRefreshViewNotification); });
}

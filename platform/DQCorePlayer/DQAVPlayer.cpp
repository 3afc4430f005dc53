/*
 * Plays one item at a time through a QMediaPlayer, whose signals drive the rest. A status change
 * applies a waiting seek or announces the end, a playback change starts or stops the observers'
 * timers, and an error stops playback and is announced once per item. Loading an item does not
 * start it; play() does. The audio output is kept for the player's whole life, while the media
 * player may be replaced after a failure.
 */
#include "platform/DQCorePlayer/DQAVPlayer.h"

#include "platform/core/Dispatch.h"
#include "platform/core/NotificationCenter.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QTimer>

#include <cmath>
#include <utility>

const QString DQAVPlayerItemDidPlayToEndTimeNotification = QStringLiteral("DQAVPlayerItemDidPlayToEndTimeNotification");
const QString DQAVPlayerItemFailedToPlayNotification = QStringLiteral("DQAVPlayerItemFailedToPlayNotification");
const QString DQAVPlayerFailureReasonKey = QStringLiteral("reason");

DQAVPlayer::DQAVPlayer(QObject* parent)
    : QObject(parent), m_output(new QAudioOutput(this))
{
    makeMediaPlayer();
}

// Also runs after a failed item, so whatever a new media player needs connected or set belongs
// here.
void DQAVPlayer::makeMediaPlayer()
{
    m_player = new QMediaPlayer(this);
    m_player->setAudioOutput(m_output);
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, &DQAVPlayer::mediaStatusChanged);
    connect(m_player, &QMediaPlayer::playbackStateChanged, this, &DQAVPlayer::stateChanged);
    connect(m_player, &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error, const QString& reason) { failed(reason); });
}

DQAVPlayer::~DQAVPlayer()
{
    // A state change caused by this stop can still reach stateChanged(), whose members are alive
    // until this body ends.
    m_player->stop();
}

void DQAVPlayer::replaceCurrentItemWithPlayerItem(const DQAVPlayerItemPtr& item)
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    m_currentItem = item;
    // The state of the old item is cleared before setSource(), whose signals may arrive while it
    // runs: an error raised then must count for the new item.
    m_finished = false;
    m_failureReported = false;
    m_pendingSeekMs.reset();
    // After a failed item the backend fails every later source too ("Internal data stream
    // error"), so a failed player is replaced.
    if (m_player->error() != QMediaPlayer::NoError) {
        // The old player lives on until the event loop deletes it, so it is disconnected first and
        // can no longer change the new item's state. Deletion is deferred because this may be
        // running inside one of its own signals.
        m_player->disconnect(this);
        m_player->deleteLater();
        makeMediaPlayer();
    }
    m_player->setSource(item ? item->asset()->url() : QUrl());
}

void DQAVPlayer::play()
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    m_finished = false;
    m_player->play();
}

void DQAVPlayer::stop()
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    m_player->stop();
}

void DQAVPlayer::pause()
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    m_player->pause();
}

void DQAVPlayer::togglePlayPause()
{
    if (isPlaying())
        pause();
    else
        play();
}

qint64 DQAVPlayer::playbackState() const
{
    switch (m_player->playbackState()) {
    case QMediaPlayer::PlayingState:
        return 1;
    case QMediaPlayer::PausedState:
        return 2;
    case QMediaPlayer::StoppedState:
        break;
    }
    return 0;
}

void DQAVPlayer::seekto(double seconds)
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    m_finished = false;
    // Negative times become 0, and the rest is rounded to the nearest millisecond: 1.2346 s gives
    // 1235.
    const qint64 ms = std::llround(std::max(0.0, seconds) * 1000.0);
    const auto status = m_player->mediaStatus();
    if (status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia
        || status == QMediaPlayer::BufferingMedia || status == QMediaPlayer::StalledMedia
        || status == QMediaPlayer::EndOfMedia) {
        // Drops an older waiting seek, which would otherwise be applied later and undo this one.
        m_pendingSeekMs.reset();
        m_player->setPosition(ms);
    } else {
        // The stream accepts positions only once it is loaded.
        m_pendingSeekMs = ms;
    }
}

double DQAVPlayer::currentTime() const
{
    // A waiting seek already counts as the position, so a caller sees the time it asked for.
    return m_pendingSeekMs ? *m_pendingSeekMs / 1000.0 : m_player->position() / 1000.0;
}

double DQAVPlayer::duration() const
{
    if (m_player->duration() > 0)
        return m_player->duration() / 1000.0;
    // The asset's first answer probes the file on this thread, so this call can block for a while.
    return m_currentItem ? m_currentItem->asset()->audioDuration() : 0.0;
}

// Each observer has its own timer, which runs only while playing. Tokens count up from 1, so 0 is
// not handed out.
DQAVPlayer::ObserverToken DQAVPlayer::addPeriodicTimeObserverForInterval(double interval, TimeObserver observer)
{
    const ObserverToken token = m_nextToken++;
    auto* timer = new QTimer(this);
    // An interval of 0.0004 s would round to 0 ms, and a QTimer of 0 fires on every pass of the
    // event loop; hence at least 1 ms.
    timer->setInterval(std::max(1, static_cast<int>(std::lround(interval * 1000.0))));
    connect(timer, &QTimer::timeout, this, [this, observer = std::move(observer)] { observer(currentTime()); });
    m_observers.insert(token, timer);
    if (isPlaying())
        timer->start();
    return token;
}

void DQAVPlayer::removePeriodicTimeObserver(ObserverToken token)
{
    // take() gives null for an unknown or already removed token, so removing twice does nothing.
    if (QTimer* timer = m_observers.take(token))
        delete timer;
}

void DQAVPlayer::mediaStatusChanged()
{
    const auto status = m_player->mediaStatus();
    if (status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia)
        applyPendingSeek();
    if (status == QMediaPlayer::EndOfMedia) {
        // Set before the post, so that a handler finds isPlayFinished() true, and one that loads
        // the next item can clear it again.
        m_finished = true;
        platform::NotificationCenter::defaultCenter().post(DQAVPlayerItemDidPlayToEndTimeNotification, this);
    }
}

void DQAVPlayer::failed(const QString& reason)
{
    // Without this the backend may stay "playing" at 00:00 with nothing to hear.
    m_player->stop();
    // exchange() sets the flag and returns its old value: the first error passes, and later ones
    // end here until a new item clears the flag.
    if (std::exchange(m_failureReported, true))
        return;
    platform::NotificationCenter::defaultCenter().post(DQAVPlayerItemFailedToPlayNotification, this,
                                                       {{DQAVPlayerFailureReasonKey, reason}});
}

void DQAVPlayer::applyPendingSeek()
{
    if (!m_pendingSeekMs)
        return;
    const qint64 ms = *m_pendingSeekMs;
    // Cleared before the position is set, so that a signal raised by that call cannot apply the
    // seek again.
    m_pendingSeekMs.reset();
    m_player->setPosition(ms);
}

void DQAVPlayer::stateChanged()
{
    const bool playing = isPlaying();
    // A timer starts its interval afresh, so after a pause the first call comes one full interval
    // after playback resumes.
    for (QTimer* timer : std::as_const(m_observers)) {
        if (playing)
            timer->start();
        else
            timer->stop();
    }
    emit playbackStateChanged(playbackState());
}

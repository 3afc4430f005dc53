/*
 * Holds the one loaded file and drives the DQAVPlayer behind it. Given a file, setPlayingMusic()
 * only records it with its asset; play() makes a new player item from that asset, starts it and
 * posts the start notification, so a new file needs both calls in that order. stop() also unloads
 * the file, after which play() does nothing until another is set.
 */
#include "player/RVAudioPlayer.h"

#include "platform/core/Dispatch.h"
#include "platform/core/NotificationCenter.h"

#include <QMutexLocker>
#include <QUrl>

const QString RVAudioPlayerPlayStartNotify = QStringLiteral("com.rvp.RVAudioPlayerPlayStartNotify");
const QString kMusicInfo = QStringLiteral("kMusicInfo");
const QString kProgressInfo = QStringLiteral("kProgressInfo");

RVAudioPlayer& RVAudioPlayer::shareAudioPlayer()
{
    // Deliberately leaked: the media stack must outlive every static of the process.
    static RVAudioPlayer* const instance = new RVAudioPlayer();
    return *instance;
}

RVAudioPlayer::RVAudioPlayer() : m_player(new DQAVPlayer()) {}

void RVAudioPlayer::setPlayingMusic(const ZORAudioFilePtr& file)
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    // Null stops the player as well as unloading. A new file leaves the old item in the player
    // until play() stops and replaces it.
    if (!file) {
        m_player->stop();
        m_playingMusic.reset();
        return;
    }
    m_playingMusic = file;
    m_asset = DQAVURLAsset::assetWithUrl(QUrl::fromLocalFile(file->filePath()));
}

void RVAudioPlayer::play()
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    QMutexLocker locker(&m_lock);
    // Nothing loaded (never, or stopped since): there is nothing to play.
    if (!m_playingMusic || !m_asset)
        return;
    if (m_player->currentItem())
        m_player->stop();
    m_player->replaceCurrentItemWithPlayerItem(DQAVPlayerItem::playerItemWithAsset(m_asset));
    m_player->play();
    // A duration under one second is treated as not known yet, and the figures are taken from the
    // asset. This comes before the post because the mini player sets its slider length from
    // duration() when it hears of the start.
    if (m_playingMusic && m_playingMusic->duration() < 1.0) {
        m_playingMusic->setDuration(m_asset->audioDuration());
        m_playingMusic->setBitrate(static_cast<qint32>(m_asset->audioBitrate()));
        m_playingMusic->setSampleRate(static_cast<qint32>(m_asset->audioSamplerate()));
        m_playingMusic->setChannels(static_cast<qint32>(m_asset->audioChannels()));
    }
    const QVariantMap info{
        {kMusicInfo, QVariant::fromValue(m_playingMusic)},
        {kProgressInfo, 0.0},
    };
    platform::NotificationCenter::defaultCenter().post(RVAudioPlayerPlayStartNotify, this, info);
}

void RVAudioPlayer::lightPlay()
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    // The player is resumed by a toggle, which would pause it if it were already playing, so the
    // state is tested first.
    if (isPlaying())
        return;
    QMutexLocker locker(&m_lock);
    m_player->togglePlayPause();
}

void RVAudioPlayer::pause()
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    if (!isPlaying())
        return;
    QMutexLocker locker(&m_lock);
    m_player->togglePlayPause();
}

void RVAudioPlayer::togglePlayPause()
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    QMutexLocker locker(&m_lock);
    m_player->togglePlayPause();
}

void RVAudioPlayer::stop()
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    QMutexLocker locker(&m_lock);
    m_player->stop();
    // setPlayingMusic() does not take m_lock, so it can be called while the lock is held here.
    setPlayingMusic(nullptr);
}

bool RVAudioPlayer::isPlaying() const
{
    return m_player && m_player->playbackState() == 1;
}

void RVAudioPlayer::seek(double seconds)
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    m_player->seekto(seconds);
}

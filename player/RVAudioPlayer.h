#pragma once

#include "engine/ZORAudioFile.h"
#include "platform/DQCorePlayer/DQAVPlayer.h"

#include <QRecursiveMutex>
#include <QString>

// Posted each time the shared player starts a file; the object is the player, the user
// information holds the file (kMusicInfo, a ZORAudioFilePtr) and the start position
// (kProgressInfo, 0.0).
extern const QString RVAudioPlayerPlayStartNotify;
extern const QString kMusicInfo;
extern const QString kProgressInfo;

// The application's one audio player: it plays one file at a time. Every caller is on the
// main thread; the transport operations are serialised by the instance's re-entrant lock.
class RVAudioPlayer {
public:
    // The single instance, made on first use and never freed.
    static RVAudioPlayer& shareAudioPlayer();

    RVAudioPlayer(const RVAudioPlayer&) = delete;
    RVAudioPlayer& operator=(const RVAudioPlayer&) = delete;

    // Loads the file's asset without touching the player; none stops and unloads.
    void setPlayingMusic(const ZORAudioFilePtr& file);
    const ZORAudioFilePtr& playingMusic() const { return m_playingMusic; }

    // Plays the loaded file from its start and announces it; nothing when no file is loaded.
    void play();
    // Resumes when not playing.
    void lightPlay();
    // Pauses when playing.
    void pause();
    void togglePlayPause();
    // Stops and unloads the file.
    void stop();
    bool isPlaying() const;
    void seek(double seconds);

    DQAVPlayer* player() const { return m_player; }
    void setPlayer(DQAVPlayer* player) { m_player = player; }
    const DQAVURLAssetPtr& asset() const { return m_asset; }
    void setAsset(const DQAVURLAssetPtr& asset) { m_asset = asset; }

private:
    RVAudioPlayer();
    ~RVAudioPlayer() = delete;

    QRecursiveMutex m_lock;
    ZORAudioFilePtr m_playingMusic;
    DQAVPlayer* m_player;
    DQAVURLAssetPtr m_asset;
};

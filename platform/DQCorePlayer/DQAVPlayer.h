#pragma once

#include "platform/DQCorePlayer/DQAVPlayerItem.h"

#include <QMap>
#include <QObject>

#include <functional>
#include <optional>

class QAudioOutput;
class QMediaPlayer;
class QTimer;

// Posted on the main thread when the current item has played to its end; the object is the
// DQAVPlayer, no user information.
extern const QString DQAVPlayerItemDidPlayToEndTimeNotification;
// Posted on the main thread when the current item cannot be played (no decoder, a damaged
// stream); the player has stopped. The object is the DQAVPlayer, the user information holds
// the media stack's reason under DQAVPlayerFailureReasonKey.
extern const QString DQAVPlayerItemFailedToPlayNotification;
extern const QString DQAVPlayerFailureReasonKey;

// The audio player: one current item at a time, played through the system's media stack.
// Used on the main thread only.
class DQAVPlayer : public QObject {
    Q_OBJECT
    // 0 stopped, 1 playing, 2 paused.
    Q_PROPERTY(qint64 playbackState READ playbackState NOTIFY playbackStateChanged)

public:
    using TimeObserver = std::function<void(double seconds)>;
    using ObserverToken = quint64;

    explicit DQAVPlayer(QObject* parent = nullptr);
    ~DQAVPlayer() override;

    // Null until an item has been loaded.
    DQAVPlayerItemPtr currentItem() const { return m_currentItem; }
    // The item becomes the one play() plays, from its start.
    void replaceCurrentItemWithPlayerItem(const DQAVPlayerItemPtr& item);

    void play();
    void stop();
    void pause();
    // Playing becomes paused, anything else playing; the position is kept.
    void togglePlayPause();

    qint64 playbackState() const;
    bool isPlaying() const { return playbackState() == 1; }
    // True once the current item has played to its end, until a new item or a seek.
    bool isPlayFinished() const { return m_finished; }

    // Moves the play position, also while paused or before the item has loaded.
    void seekto(double seconds);
    // The current position in seconds.
    double currentTime() const;
    // Length of the current item in seconds; the asset's length until the stream reports one.
    double duration() const;

    // The observer is called on the main thread about every interval while playing.
    ObserverToken addPeriodicTimeObserverForInterval(double interval, TimeObserver observer);
    void removePeriodicTimeObserver(ObserverToken token);

signals:
    void playbackStateChanged(qint64 state);

private:
    void makeMediaPlayer();
    void mediaStatusChanged();
    void stateChanged();
    void failed(const QString& reason);
    void applyPendingSeek();

    QMediaPlayer* m_player = nullptr;
    QAudioOutput* m_output;
    DQAVPlayerItemPtr m_currentItem;
    bool m_finished = false;
    // The backend may give one broken source several errors; it is reported once.
    bool m_failureReported = false;
    std::optional<qint64> m_pendingSeekMs;
    QMap<ObserverToken, QTimer*> m_observers;
    ObserverToken m_nextToken = 1;
};
